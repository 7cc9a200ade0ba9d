#pragma once
// Delivers pointer input over a view to the scene's nodes under the pointer: a ray from the camera
// through the pointer finds them, nearest first, and each node hears the event once, at its nearest
// hit, with its ancestors after it, until a handler stops the propagation. A press remembers the
// nodes it reached; a release over one of them is also a click there.
//
// The input is a plain record, so the window system's events stay with the caller.
#include "engine/render/picking/PointerEvent.hpp"

#include <glm/vec2.hpp>

#include <memory>
#include <vector>

namespace render {

class Camera;
class Node;

enum class PointerPhase { Press, Release, Move };

struct PointerInput {
    glm::vec2 pixel{0.0f};  // in the view, logical pixels from the top-left corner
    glm::vec2 ndc{0.0f};    // the same point in normalised device coordinates
    int button = 0;         // 1 left, 2 middle, 3 right; 0 for moves
    PointerPhase phase = PointerPhase::Move;
};

class PointerDispatch {
public:
    // Casts through `input` from `camera` into `scene` (bringing their world matrices up to date)
    // and runs the handlers of the phase; a release runs the release handlers, then the clicks.
    void dispatch(const PointerInput& input, Node& scene, Camera& camera);

private:
    std::vector<std::weak_ptr<Node>> pressed_;
};

} // namespace render

#pragma once
// A pointer event delivered to a node under the pointer (see PointerHandlers in Node.hpp).
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace render {

class Node;
class Mesh;

struct PointerEvent {
    glm::vec2 pixel{0.0f};  // in the view, logical pixels from the top-left corner
    glm::vec2 ndc{0.0f};
    int button = 0;         // 1 left, 2 middle, 3 right; 0 for moves
    glm::vec3 point{0.0f};  // world point where the ray met `object`
    float distance = 0;
    Mesh* object = nullptr;        // the mesh that was hit
    Node* currentTarget = nullptr; // the node whose handler runs (the mesh or an ancestor)
    bool stopped = false;
    // Nodes farther along the ray and further ancestors do not get this event.
    void stopPropagation() { stopped = true; }
};

} // namespace render

/*
 * Turns one pointer input into handler calls on scene nodes. dispatch casts a single ray, then
 * deliver walks the hits and their ancestors once per step. pressed_ links calls: a press fills
 * it, a release reads it for clicks and empties it, and moves leave it alone.
 */
#include "engine/render/picking/PointerDispatch.hpp"

#include "engine/render/picking/Raycaster.hpp"

#include <algorithm>

namespace render {

void PointerDispatch::dispatch(const PointerInput& input, Node& scene, Camera& camera) {
    // World matrices must be current before the ray is cast.
    scene.updateMatrixWorld();
    // A camera outside the scene has no parent to bring its matrix up to date.
    if (!camera.parent()) camera.updateMatrixWorld();
    Raycaster caster;
    caster.setFromCamera(input.ndc, camera);
    const auto hits = caster.intersect(scene);
    PointerEvent ev;
    ev.pixel = input.pixel;
    ev.ndc = input.ndc;
    ev.button = input.phase == PointerPhase::Move ? 0 : input.button;
    // Weak pointers, so a node destroyed between press and release simply matches nothing.
    std::vector<std::weak_ptr<Node>> reached;
    enum class Step { Move, Down, Up, Click };
    auto deliver = [&](Step step) {
        std::vector<const Node*> handled;
        // Reset for each step, so stopping the release does not suppress the click.
        ev.stopped = false;
        for (const auto& hit : hits) {
            ev.point = hit.point;
            ev.distance = hit.distance;
            ev.object = hit.mesh;
            for (Node* n = hit.mesh; n && !ev.stopped; n = n->parent()) {
                // Two hit meshes under one group reach that group twice; only the nearer hit
                // counts.
                if (!n->pointer.any() || std::find(handled.begin(), handled.end(), n) != handled.end()) continue;
                handled.push_back(n);
                // Recorded before the handler runs, so a node that stops the press can still be
                // clicked.
                if (step == Step::Down) reached.push_back(n->weak_from_this());
                ev.currentTarget = n;
                auto& h = n->pointer;
                switch (step) {
                case Step::Move: if (h.onPointerMove) h.onPointerMove(ev); break;
                case Step::Down: if (h.onPointerDown) h.onPointerDown(ev); break;
                case Step::Up: if (h.onPointerUp) h.onPointerUp(ev); break;
                case Step::Click: {
                    const bool pressedHere = std::any_of(pressed_.begin(), pressed_.end(),
                                                         [n](const auto& w) { return w.lock().get() == n; });
                    if (pressedHere && h.onClick) h.onClick(ev);
                    break;
                }
                }
            }
            if (ev.stopped) break;
        }
    };
    switch (input.phase) {
    case PointerPhase::Move: deliver(Step::Move); break;
    case PointerPhase::Press:
        deliver(Step::Down);
        // Replaces the earlier list, even with an empty one when the press reached nothing.
        pressed_ = std::move(reached);
        break;
    case PointerPhase::Release:
        deliver(Step::Up);
        deliver(Step::Click);
        pressed_.clear();
        break;
    }
}

} // namespace render

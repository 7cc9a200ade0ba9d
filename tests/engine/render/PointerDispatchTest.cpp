// Pointer input reaching the nodes under the pointer: order, clicks and stopped propagation.
#include "engine/render/picking/PointerDispatch.hpp"
#include "engine/render/scene/Camera.hpp"
#include "engine/render/scene/Material.hpp"
#include "engine/render/scene/Mesh.hpp"
#include "engine/render/scene/Scene.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace render;

namespace {

// Seen from the front through an orthographic camera 20 units wide: box "a" (in group "g") at
// x = -5 with box "behind" farther along the same rays, and box "b" alone at x = 5.
struct Stage {
    std::shared_ptr<Scene> scene = std::make_shared<Scene>();
    // Both half extents are 10, so an ndc coordinate times 10 gives the world x or y under the
    // pointer.
    OrthographicCamera camera{{.left = -10, .right = 10, .top = 10, .bottom = -10}};
    // Handlers append here as they run, so comparing the whole vector checks the order of calls as
    // well as which ones happened.
    std::vector<std::string> seen;

    std::shared_ptr<Mesh> box(Node& parent, glm::vec3 at) {
        auto mesh = std::make_shared<Mesh>(makeBox(2, 2, 2), std::make_shared<BasicMaterial>());
        mesh->position = at;
        parent.add(mesh);
        return mesh;
    }
    // The handlers capture this, so a Stage must stay where it was built: a copied or moved one
    // would still log into the first. The stops flag acts on moves only; presses, releases and
    // clicks pass on.
    void log(Node& node, const std::string& name, bool stops = false) {
        auto& h = node.pointer;
        h.onPointerDown = [this, name](PointerEvent&) { seen.push_back(name + " down"); };
        h.onPointerUp = [this, name](PointerEvent&) { seen.push_back(name + " up"); };
        h.onClick = [this, name](PointerEvent&) { seen.push_back(name + " click"); };
        h.onPointerMove = [this, name, stops](PointerEvent& e) {
            seen.push_back(name + " move");
            if (stops) e.stopPropagation();
        };
    }
    // The group is added to the scene first and box "a" is its first child; the second test finds
    // both through children().front(), so keep this order.
    Stage() {
        camera.position = {0, 0, 10};
        auto group = std::make_shared<Node>();
        scene->add(group);
        log(*box(*group, {-5, 0, 0}), "a", /*stops=*/true);
        log(*group, "g");
        // Its front face lies at z = -3, beyond the back face of "a" at z = -1, so a ray down -Z
        // meets "a" first.
        log(*box(*scene, {-5, 0, -4}), "behind");
        log(*box(*scene, {5, 0, 0}), "b");
    }
};

// In world units these are x = -5, x = 5 and y = 9; the boxes reach only up to y = 1, so the last
// one misses them all.
constexpr glm::vec2 kOnA{-0.5f, 0}, kOnB{0.5f, 0}, kOnNothing{0, 0.9f};

PointerInput input(PointerPhase phase, glm::vec2 ndc) { return {.ndc = ndc, .button = 1, .phase = phase}; }

} // namespace

TEST(PointerDispatchTest, NodesUnderThePointerHearItNearestFirstAndParentsAfterChildren) {
    using P = PointerPhase;
    struct Case {
        const char* name;
        std::vector<PointerInput> inputs;
        std::vector<std::string> seen;
    };
    // In the first case all the ups come before the first click. In the third, the release over
    // nothing ends the press, so the later release on "a" gives ups without clicks.
    const Case cases[] = {
        {"press and release on a node click it, its parent and the node behind",
         {input(P::Press, kOnA), input(P::Release, kOnA)},
         {"a down", "g down", "behind down", "a up", "g up", "behind up", "a click", "g click", "behind click"}},
        {"a press on a node with its release elsewhere clicks nothing",
         {input(P::Press, kOnA), input(P::Release, kOnB)},
         {"a down", "g down", "behind down", "b up"}},
        {"a release over a node pressed before another release clicks nothing",
         {input(P::Press, kOnA), input(P::Release, kOnNothing), input(P::Release, kOnA)},
         {"a down", "g down", "behind down", "a up", "g up", "behind up"}},
        {"a stopped move reaches neither the parent nor the node behind",
         {input(P::Move, kOnA), input(P::Move, kOnB)},
         {"a move", "b move"}},
        {"nothing under the pointer hears nothing", {input(P::Press, kOnNothing), input(P::Move, kOnNothing)}, {}},
    };
    for (const Case& c : cases) {
        // A new stage and dispatcher for each case keep a press left open by one from turning into
        // a click in the next. Within a case the dispatcher is shared, since a click needs the
        // earlier press.
        Stage stage;
        PointerDispatch dispatch;
        for (const PointerInput& in : c.inputs) dispatch.dispatch(in, *stage.scene, stage.camera);
        EXPECT_EQ(stage.seen, c.seen) << c.name;
    }
}

TEST(PointerDispatchTest, TheEventCarriesTheHitAndTheNodeWhoseHandlerRuns) {
    Stage stage;
    std::vector<std::pair<const Node*, const Mesh*>> targets;
    glm::vec3 point(0.0f);
    int button = -1;
    auto& a = *stage.scene->children().front()->children().front();
    auto& g = *stage.scene->children().front();
    // This replaces the logging handler that Stage installed, so "a down" no longer reaches seen.
    a.pointer.onPointerDown = [&](PointerEvent& e) {
        targets.emplace_back(e.currentTarget, e.object);
        point = e.point;
        button = e.button;
    };
    g.pointer.onPointerDown = [&](PointerEvent& e) {
        targets.emplace_back(e.currentTarget, e.object);
        e.stopPropagation();
    };
    PointerDispatch dispatch;
    dispatch.dispatch({.pixel = {10, 20}, .ndc = kOnA, .button = 3, .phase = PointerPhase::Press}, *stage.scene,
                      stage.camera);
    // An assertion that ends the test, because the lines below index both entries.
    ASSERT_EQ(targets.size(), 2u);
    EXPECT_EQ(targets[0].first, &a);
    EXPECT_EQ(targets[1].first, &g);
    EXPECT_EQ(targets[1].second, &a) << "the parent hears of the mesh that was hit";
    EXPECT_NEAR(point.x, -5, 1e-4f);
    // The box is 2 deep and centred on z = 0, so the face toward the camera at z = 10 is at z = 1.
    EXPECT_NEAR(point.z, 1, 1e-4f) << "the front face of the nearer box";
    EXPECT_EQ(button, 3);
}

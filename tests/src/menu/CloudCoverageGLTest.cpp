// A cloud bank draws one quad with the puffs' combined coverage; the picture must be the one its
// twenty textured puffs give when blended back to front.
#include "src/menu/backdrop/CloudVolume.hpp"
#include "src/menu/backdrop/MainMenuEnvironment.hpp"
#include "src/view/cameras/RTSCamera.hpp"
#include "src/view/environment/Sun.hpp"

#include "engine/render/headless/HeadlessContext.hpp"
#include "engine/render/scene/Color.hpp"
#include "engine/render/scene/Geometry.hpp"
#include "state/Stores.hpp"
#include "tests/support/FreshProcess.hpp"
#include "tests/support/ImageMatch.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

using namespace game;

namespace {

constexpr int kW = 320, kH = 180;

// Draws given numbers in turn, so both pictures hold the same puffs.
std::function<double()> fixedDraws() {
    // The counter belongs to the returned function, so each bank starts the same sequence afresh:
    // 0.618, 0.236, 0.854 and so on, within 0 to 1.
    return [i = 0]() mutable { return std::fmod(0.6180339887 * ++i, 1.0); };
}

render::Image frame(render::HeadlessContext& context, SceneView& view) {
    context.bindScreen();
    view.frame(1.0 / 60, {kW, kH, 1});
    return context.read();
}

// The puffs as separate camera-facing quads, blended farthest first: what the bank stands for.
void addPuffQuads(render::Node& scene, const CloudVolume& bank, const render::Camera& camera) {
    // The quads copy the puffs' offsets, sizes, rolls and opacities as they stand at this call and
    // do not follow the bank afterwards.
    const CloudPuffs& motion = bank.motion();
    const glm::vec3 center = motion.params().position;
    const glm::vec3 eye = camera.worldPosition();
    const glm::mat3 facing(camera.worldMatrix());
    auto texture = makePuffTexture();
    const auto order = motion.backToFront(center, eye);
    // rank is the place in the blending order, while order[rank] is the puff's index in the bank;
    // mixing them up would blend the wrong puff first.
    for (std::size_t rank = 0; rank < order.size(); ++rank) {
        const CloudPuff& p = motion.puffs()[order[rank]];
        auto m = std::make_shared<render::BasicMaterial>();
        m->map = texture;
        // Taking the colour from the bank's own quad keeps lighting out of the comparison, which
        // leaves coverage as the thing under test.
        m->color = std::static_pointer_cast<render::BasicMaterial>(bank.quad().material)->color;
        m->opacity = p.opacity;
        m->transparent = true;
        // Without depth writes, no puff can hide another through the depth test where they
        // overlap.
        m->depthWrite = false;
        m->side = render::Side::Double;
        auto quad = std::make_shared<render::Mesh>(render::makePlane(1, 1), m);
        quad->frustumCulled = false;
        // Offsets and sizes are in the bank's own units, so both are multiplied by its scale
        // before the centre is added.
        quad->position = center + p.offset * motion.params().scale;
        quad->scale = glm::vec3(p.size * motion.params().scale, p.size * motion.params().scale, 1);
        // The roll is applied inside the camera's rotation, so it turns the puff about the viewing
        // axis and leaves it facing the camera.
        quad->rotation = render::eulerFromMatrix(glm::mat4(glm::rotate(glm::mat4(facing), p.roll, glm::vec3(0, 0, 1))),
                                                 render::EulerOrder::XYZ);
        // The explicit render order keeps the farthest-first sequence, since the blended result
        // depends on it.
        quad->renderOrder = int(rank);
        scene.add(quad);
    }
}

} // namespace

TEST(CloudCoverageGLTest, OneCoverageQuadLooksLikeItsPuffsBlendedBackToFront) {
    render::HeadlessContext context(kW, kH);
    struct Case { const char* name; CloudVolumeParams params; double seconds; } cases[] = {
        {"the far bank, still", MainMenuEnvironment::farClouds(), 0},
        {"the near bank, after turning and swelling", MainMenuEnvironment::nearClouds(), 7},
        {"a thick bank, so the coverage saturates", {.position = {0, 8, -40}, .scale = 1, .opacity = 0.5f,
                                                     .color = render::hexColor(0xd6c098), .speed = 0.3f}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::resetProcessState();
        // Antialiasing is a filter over the finished picture and could alter the two drawings
        // differently.
        state::stores().settings.setSmaa(false);
        SceneView view;
        RTSCamera camera(view, RTSCameraParams{.position = glm::vec3(0, 8, 24), .rotation = glm::vec3(0.0f), .zoom = 30});
        Sun sun(view, SunParams{.position = glm::vec3(0, 1024, -512), .intensity = 1.4f, .color = render::hexColor(0xfff1e8)});
        // Something behind the clouds to blend over.
        auto wall = std::make_shared<render::Mesh>(render::makePlane(400, 400), std::make_shared<render::BasicMaterial>());
        std::static_pointer_cast<render::BasicMaterial>(wall->material)->color = render::hexColor(0x5a3040);
        wall->position = {0, 0, -400};
        view.scene().add(wall);
        auto bank = std::make_unique<CloudVolume>(view, view.scene(), c.params, fixedDraws());
        // The puffs are moved on before the first picture, so the turned and swollen states are
        // compared too and not just the starting layout.
        view.runFrameUpdates(c.seconds);
        const render::Image coverage = frame(context, view);

        // The order matters here: the quads join the scene only after the first picture is read,
        // and the bank is hidden before the second, so neither picture shows the clouds twice. The
        // bank is hidden rather than destroyed.
        addPuffQuads(view.scene(), *bank, view.camera());
        const_cast<render::Node&>(bank->group()).visible = false;
        const render::Image puffs = frame(context, view);

        // Pictures are written only when the variable names a directory. c is a reference into
        // cases, so the pointer difference gives the case's index for the file name.
        if (const char* dir = std::getenv("VELLORIAN_TEST_IMAGES")) {
            render::writePng(std::string(dir) + "/clouds-" + std::to_string(&c - cases) + "-quad.png", coverage);
            render::writePng(std::string(dir) + "/clouds-" + std::to_string(&c - cases) + "-puffs.png", puffs);
        }
        EXPECT_TRUE(testsupport::imagesMatch(coverage, puffs, {.max = 10, .mean = 1.0}));
        // Not two empty pictures: the clouds lighten the dark wall.
        const render::ImageDifference fromWall = render::compareImages(puffs, [&] {
            // Hiding everything but the wall leaves the background alone. The wall's material is
            // unlit, so its colour does not depend on the lights hidden with the rest.
            for (auto& n : view.scene().children()) n->visible = n == wall;
            return frame(context, view);
        }());
        // This bound lies above the 10 allowed between the two pictures, so a picture without
        // clouds could not pass for one with them.
        EXPECT_GT(fromWall.max, 12) << "the clouds show";
    }
}

// The cloud puffs are drawn unlit with a colour lit on the CPU; the picture must match the lit
// standard material it replaces.
#include "src/menu/backdrop/CloudVolume.hpp"

#include "engine/render/Renderer.hpp"
#include "engine/render/headless/HeadlessContext.hpp"
#include "engine/render/scene/Color.hpp"
#include "engine/render/scene/Light.hpp"

#include <gtest/gtest.h>

using namespace render;

TEST(CloudLightingGLTest, CpuLitUnlitPuffMatchesTheLitStandardMaterial) {
    HeadlessContext context(64, 64, 0);
    Renderer renderer;
    struct Case { const char* name; glm::vec3 sunPosition; glm::vec3 camRotation; } cases[] = {
        {"sun behind the puffs, as in the menu", {0, 1024, -512}, {0, 0, 0}},
        {"sun over the camera's shoulder", {300, 400, 600}, {0, 0, 0}},
        {"camera turned", {300, 400, 600}, {-0.4f, 0.7f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The index is the value of unlit: shots[0] holds the standard material and shots[1] the
        // one lit on the CPU.
        Image shots[2];
        for (int unlit = 0; unlit < 2; ++unlit) {
            Scene scene;
            auto sun = std::make_shared<DirectionalLight>();
            sun->position = c.sunPosition;
            sun->color = hexColor(0xfff1e8);
            sun->intensity = 2.5f;
            scene.add(sun);
            auto hemi = std::make_shared<HemisphereLight>();
            hemi->color = hexColor(0xbfd4ff);
            hemi->groundColor = hexColor(0x806040);
            hemi->intensity = 1.4f;
            scene.add(hemi);
            // Camera and puff both stay at the origin, so the near plane has to lie behind the
            // camera for the puff to be drawn. The view is 64 units across 64 pixels, so the
            // 60-unit puff leaves a narrow border.
            auto cam = std::make_shared<OrthographicCamera>(OrthographicCameraDesc{-32, 32, 32, -32, -100, 100, 1});
            cam->rotation = c.camRotation;
            // litFacingColor reads the camera's world matrix below, before anything is rendered,
            // so the rotation has to be worked into it now.
            cam->updateMatrixWorld();
            const glm::vec3 base = hexColor(0xa7b7d1);
            std::shared_ptr<Material> material;
            if (unlit) {
                auto m = std::make_shared<BasicMaterial>();
                // Both lights are already in the scene at this point; one added later would be
                // missing from this colour. A single colour is enough because the puff is flat and
                // its lights are directional or hemispheric.
                m->color = game::litFacingColor(scene, glm::mat3(cam->worldMatrix()), base);
                m->map = game::makePuffTexture(64);
                material = m;
            } else {
                auto m = std::make_shared<StandardMaterial>();
                m->color = base;
                // Full roughness and no metalness keep highlights faint, which a single flat
                // colour could not reproduce.
                m->roughness = 1;
                m->metalness = 0;
                m->map = game::makePuffTexture(64);
                material = m;
            }
            material->transparent = true;
            material->depthWrite = false;
            material->opacity = 0.6f;
            auto puff = std::make_shared<Mesh>(makePlane(60, 60), material);
            puff->rotation = c.camRotation;  // facing the camera
            scene.add(puff);
            context.bindScreen();
            renderer.render(scene, *cam, 64, 64);
            shots[unlit] = context.read();
        }
        int worst = 0;
        double sum = 0;
        // The loop compares every byte, alpha included: 64 × 64 × 4 = 16384 values, so the mean
        // limit of 0.5 allows a total difference below 8192.
        for (std::size_t i = 0; i < shots[0].rgba.size(); ++i) {
            const int d = std::abs(int(shots[0].rgba[i]) - int(shots[1].rgba[i]));
            worst = std::max(worst, d);
            sum += d;
        }
        EXPECT_LE(worst, 2);
        EXPECT_LT(sum / double(shots[0].rgba.size()), 0.5);
        // Two blank pictures would match perfectly, so the middle pixel must also show some red.
        EXPECT_GT(shots[0].at(32, 32, 0), 20) << "the puff is drawn at all";
    }
}

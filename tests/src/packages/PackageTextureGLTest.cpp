// What a player sees of a package texture: opaque black until its entry has decoded, then the image.
#include "engine/core/Clock.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/headless/HeadlessContext.hpp"
#include "engine/render/scene/Mesh.hpp"
#include "host/app/HostServices.hpp"
#include "src/packages/PackageServices.hpp"
#include "src/packages/PackageTexture.hpp"
#include "tests/support/ZipFixture.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Draws a plane textured with a package entry into an off-screen context and reads back its centre
// pixel, before and after the entry has loaded. A package holding one image is written to a folder
// named after the process id, and the texture is asked for it again after each turn of the event
// loop. Whatever texture is reported ready goes on the material, so the pixel shows what a scene
// would show at that moment.
TEST(PackageTextureGLTest, SamplesOpaqueBlackUntilLoaded) {
    render::HeadlessContext context(32, 32);
    const fs::path root = fs::temp_directory_path() / ("vellorian-pkg-gl-" + std::to_string(::getpid()));
    fs::create_directories(root / "bin");
    fs::create_directories(root / "packages");
    // One flat red, so the centre pixel comes out the same whichever texel is sampled and however
    // it is filtered.
    ziptest::writeZip(root / "packages" / "terrain_1024.vell",
                      {{"DefaultMaterial_Albedo.jpg", ziptest::solidPng(4, 4, 255, 0, 0)}});

    core::ManualClock clock;
    core::EventLoop loop(clock);
    host::HostServices host(loop, root / "bin");
    game::PackageServices services(loop, host);
    game::PackageTexture albedo(services.context(), "DefaultMaterial_Albedo.jpg");

    render::Renderer renderer;
    render::Scene scene;
    auto material = std::make_shared<render::BasicMaterial>();
    material->toneMapped = false;  // the texel comes out as it is stored
    scene.add(std::make_shared<render::Mesh>(render::makePlane(100, 100), material));
    // 32 units across 32 pixels makes one unit one pixel, and the 100 by 100 plane overhangs the
    // view on every side, so pixel (16, 16) is covered.
    auto camera = std::make_shared<render::OrthographicCamera>(
        render::OrthographicCameraDesc{-16, 16, 16, -16, 0.1f, 100, 1});
    camera->position = {0, 0, 10};
    auto centre = [&] {
        context.bindScreen();
        renderer.render(scene, *camera, context.width(), context.height());
        const render::Image img = context.read();
        return glm::ivec4(img.at(16, 16, 0), img.at(16, 16, 1), img.at(16, 16, 2), img.at(16, 16, 3));
    };

    auto got = albedo.get();
    // Ready is already true here, with the black texture, so ready alone does not mean the image
    // has arrived; the loop below also compares against emptyTexture().
    ASSERT_TRUE(got.ready);
    material->map = got.texture;
    EXPECT_EQ(centre(), glm::ivec4(0, 0, 0, 255)) << "package not read yet";

    // Turn the loop until the entry's texture is ready, asking again on every change as a scene would.
    for (int round = 0; round < 100 && !(got.ready && got.texture != albedo.emptyTexture()); ++round) {
        host.waitForReads();
        services.waitForWorkers();
        loop.runDue();
        got = albedo.get();
        if (got.ready) material->map = got.texture;
        else EXPECT_EQ(centre(), glm::ivec4(0, 0, 0, 255)) << "decoding: still the black texture";
    }
    ASSERT_NE(got.texture, albedo.emptyTexture());
    EXPECT_EQ(centre(), glm::ivec4(255, 0, 0, 255));
    fs::remove_all(root);
}

} // namespace

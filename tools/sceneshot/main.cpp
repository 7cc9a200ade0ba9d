// sceneshot: draws a scene of the 3D view off-screen (SDL's offscreen driver, no display needed)
// and writes it as a PNG.
//
//   sceneshot <scene> <out.png> [--size WxH] [--frames N] [--smaa 0|1] [--resolution R] [--time S]
//             [--region ID] [--debug 0|1] [--wait S]
//
// Scenes: loading (the loading cube), sky (sky, environment sun and a few shapes), daycycle (the
// day-cycle sun at game time --time), materials (metal and rough spheres under a point light), and
// campaign:<id> (a campaign of the game stage's registry, drawn once its assets have loaded, e.g.
// campaign:closeup_terrain_test; --region opens that region of a campaign that has regions), and
// menu (the main menu's backdrop). Single units, each under the environment sun: world-terrain (from
// the world map's camera), region-terrain (the regions' grass from the region camera),
// closeup-terrain (the blended close-up terrain at zoom 80) and cypress (one tree, close). --wait runs
// the view that many more seconds of wall-clock time before the shot, so timers such as the debug
// labels' refresh have ticked.
#include "engine/assets/AssetLoader.hpp"
#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "engine/render/headless/HeadlessContext.hpp"
#include "engine/render/scene/Color.hpp"
#include "engine/render/scene/Mesh.hpp"
#include "host/app/HostServices.hpp"
#include "host/assettable/AssetTable.hpp"
#include "src/campaigns/closeup/CloseUpCampaign.hpp"
#include "src/clock/GameClock.hpp"
#include "src/loading/CanvasLoading.hpp"
#include "src/main/Campaigns.hpp"
#include "src/menu/backdrop/MainMenuScene.hpp"
#include "src/models/cypresstreeA/CypressTreeA.hpp"
#include "src/packages/PackageServices.hpp"
#include "src/terrains/MeshTerrain.hpp"
#include "src/terrains/RegionTerrain.hpp"
#include "src/terrains/WorldTerrain.hpp"
#include "src/view/SceneView.hpp"
#include "src/view/cameras/CameraFocus.hpp"
#include "src/view/cameras/RTSCamera.hpp"
#include "src/view/controls/RTSControls.hpp"
#include "src/view/environment/DayCycleSun.hpp"
#include "src/view/environment/Sky.hpp"
#include "src/view/environment/Sun.hpp"
#include "state/Stores.hpp"

#include <thread>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string scene, out;
    int width = 960, height = 540, frames = 3;
    bool smaa = true;
    double resolution = 1, time = 0, wait = 0;
    std::string region;
    bool debug = false;
};

int usage() {
    std::fprintf(stderr, "usage: sceneshot <loading|sky|daycycle|materials|menu|world-terrain|region-terrain|closeup-terrain|cypress|campaign:ID> <out.png> "
                         "[--size WxH] [--frames N] [--smaa 0|1] [--resolution R] [--time S] [--region ID] [--debug 0|1] [--wait S]\n");
    return 2;
}

bool parse(int argc, char** argv, Options& o) {
    if (argc < 3) return false;
    o.scene = argv[1];
    o.out = argv[2];
    for (int i = 3; i + 1 < argc; i += 2) {
        const std::string k = argv[i], v = argv[i + 1];
        if (k == "--size") {
            if (std::sscanf(v.c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width <= 0 || o.height <= 0) return false;
        } else if (k == "--frames") {
            o.frames = std::max(1, std::atoi(v.c_str()));
        } else if (k == "--smaa") {
            o.smaa = v != "0";
        } else if (k == "--resolution") {
            o.resolution = std::atof(v.c_str());
        } else if (k == "--time") {
            o.time = std::atof(v.c_str());
        } else if (k == "--region") {
            o.region = v;
        } else if (k == "--debug") {
            o.debug = v != "0";
        } else if (k == "--wait") {
            o.wait = std::atof(v.c_str());
        } else {
            return false;
        }
    }
    return true;
}

std::shared_ptr<render::Mesh> shape(std::shared_ptr<render::Geometry> g, glm::vec3 color, glm::vec3 at, float metal = 0,
                                    float rough = 1) {
    auto m = std::make_shared<render::StandardMaterial>();
    m->color = color;
    m->metalness = metal;
    m->roughness = rough;
    auto mesh = std::make_shared<render::Mesh>(std::move(g), m);
    mesh->position = at;
    mesh->castShadow = mesh->receiveShadow = true;
    return mesh;
}

// Ground and a few shapes that cast shadows on it.
void addShapes(render::Scene& scene) {
    auto ground = shape(render::makePlane(16, 16), render::hexColor(0x7a8c5a), {0, 0, 0});
    ground->rotation.x = -1.5707963f;
    scene.add(ground);
    scene.add(shape(render::makeBox(2, 2, 2), render::hexColor(0xb04a3a), {-3, 1, 0}));
    scene.add(shape(render::makeSphere(1.2f, 32, 16), render::hexColor(0xd8c8a0), {2, 1.2f, 2}));
    scene.add(shape(render::makeBox(1, 4, 1), render::hexColor(0x5a6a9a), {1, 2, -3}));
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) return usage();
    state::stores().settings.setDebug(o.debug);
    state::stores().region.setRegionId(o.region);
    state::stores().settings.setSmaa(o.smaa);
    state::stores().settings.setRenderResolution(o.resolution);
    std::unique_ptr<render::HeadlessContext> context;
    try {
        context = std::make_unique<render::HeadlessContext>(o.width, o.height);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sceneshot: no GL context: %s\n", e.what());
        return 1;
    }
    game::GameClock::configurate(o.time, 24, 60, 60, 1);
    game::GameClock::updateTod();
    game::SceneView view;
    std::vector<std::shared_ptr<void>> units;
    core::SteadyClock clock;
    core::EventLoop loop{clock};
    assets::AssetLoader loader{host::AssetTable::instance(), loop};
    game::CampaignRegistry registry;
    game::registerCampaigns(registry);
    // Packages are read from the build tree's layout: packages/ beside bin/.
    host::HostServices hostServices{loop, VELLORIAN_BIN_DIR};
    game::PackageServices packages{loop, hostServices, &host::AssetTable::instance()};
    game::CampaignContext campaignContext{&view, &host::AssetTable::instance(), &loader, &packages.context()};
    std::unique_ptr<game::CampaignScene> campaign;
    std::unique_ptr<game::MainMenuScene> menu;
    // Lets a unit's models and textures decode on the loader's workers and land through the loop.
    auto settle = [&](const auto& ready) {
        for (int i = 0; i < 600 && !ready(); ++i) {
            loader.waitForWorkers();
            hostServices.waitForReads();
            packages.waitForWorkers();
            loop.runDue();
            view.runFrameUpdates(1.0 / 60);
            if (!ready()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (ready()) return true;
        std::fprintf(stderr, "sceneshot: %s did not become ready\n", o.scene.c_str());
        return false;
    };
    if (o.scene == "world-terrain") {
        units.push_back(std::make_shared<game::RTSCamera>(view, game::RTSCameraParams{.position = glm::vec3(128, 128, -128), .zoom = 10, .near = -2048}));
        units.push_back(std::make_shared<game::Sun>(view));
        auto terrain = std::make_shared<game::WorldTerrain>(view.scene(), loader);
        units.push_back(terrain);
        if (!settle([&] { return terrain->ready(); })) return 1;
    } else if (o.scene == "region-terrain") {
        units.push_back(std::make_shared<game::RTSCamera>(view, game::RTSCameraParams{.position = glm::vec3(90, 100, 90), .zoom = 100}));
        units.push_back(std::make_shared<game::RTSControls>(view, game::RTSControlsParams{.enableRotate = false, .minZoom = 50, .maxZoom = 200}));
        units.push_back(std::make_shared<game::Sun>(view));
        auto terrain = std::make_shared<game::RegionTerrain>(view.scene(), loader, 256);
        units.push_back(terrain);
        if (!settle([&] { return terrain->ready(); })) return 1;
    } else if (o.scene == "closeup-terrain") {
        game::CameraZoom::setZoom(80);
        units.push_back(std::make_shared<game::RTSCamera>(view, game::RTSCameraParams{.position = glm::vec3(-73, 125, 73)}));
        units.push_back(std::make_shared<game::Sun>(view));
        auto terrain = std::make_shared<game::MeshTerrain>(
            view, loader, game::MeshTerrainParams{.size = 1024, .packageTexture = game::packageTextures(&packages.context())});
        units.push_back(terrain);
        if (!settle([&] { return terrain->ready(); })) return 1;
        // The far maps come from a package a few turns after the terrain is drawable.
        int turns = 0;
        settle([&] { return ++turns > 40; });
    } else if (o.scene == "cypress") {
        units.push_back(std::make_shared<game::RTSCamera>(view, game::RTSCameraParams{.position = glm::vec3(8, 6, 8), .zoom = 70}));
        units.push_back(std::make_shared<game::RTSControls>(view));
        units.push_back(std::make_shared<game::Sun>(view));
        // Lowered by half its height, so that the camera's focus (the origin) is its middle.
        auto stand = std::make_shared<render::Node>();
        stand->position.y = -2.35f;
        view.scene().add(stand);
        auto tree = std::make_shared<game::CypressTreeA>(*stand, loader);
        units.push_back(tree);
        if (!settle([&] { return tree->ready(); })) return 1;
    } else if (o.scene == "menu") {
        menu = std::make_unique<game::MainMenuScene>(view, loader);
        if (!settle([&] { return menu->ready(); })) return 1;
    } else if (o.scene.rfind("campaign:", 0) == 0) {
        campaign = registry.build(o.scene.substr(9), campaignContext);
        if (!campaign) return usage();
        // Models and textures decode on the loader's workers; their results arrive through the loop.
        for (int i = 0; i < 600 && !campaign->ready(); ++i) {
            loader.waitForWorkers();
            hostServices.waitForReads();
            packages.waitForWorkers();
            loop.runDue();
            view.runFrameUpdates(1.0 / 60);
            if (!campaign->ready()) std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        // Package readings answer a few turns later still: let them land (the far maps of the
        // close-up terrain), then wait for what they started.
        for (int i = 0; i < 20 || (i < 600 && !campaign->ready()); ++i) {
            hostServices.waitForReads();
            packages.waitForWorkers();
            loader.waitForWorkers();
            loop.runDue();
            view.runFrameUpdates(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        if (!campaign->ready()) {
            std::fprintf(stderr, "sceneshot: %s did not become ready\n", o.scene.c_str());
            return 1;
        }
    } else if (o.scene == "loading") {
        units.push_back(std::make_shared<game::CanvasLoading>(view));
    } else if (o.scene == "sky") {
        units.push_back(std::make_shared<game::Sky>(view));
        units.push_back(std::make_shared<game::Sun>(view));
        units.push_back(std::make_shared<game::RTSCamera>(view, game::RTSCameraParams{.position = glm::vec3(10, 10, -10), .zoom = 30}));
        units.push_back(std::make_shared<game::RTSControls>(view, game::RTSControlsParams{.maxPolarAngle = 10.0}));
        addShapes(view.scene());
    } else if (o.scene == "daycycle") {
        units.push_back(std::make_shared<game::DayCycleSun>(view));
        units.push_back(std::make_shared<game::RTSCamera>(view, game::RTSCameraParams{.position = glm::vec3(10, 10, -10), .zoom = 40}));
        units.push_back(std::make_shared<game::RTSControls>(view));
        addShapes(view.scene());
    } else if (o.scene == "materials") {
        units.push_back(std::make_shared<game::RTSCamera>(view, game::RTSCameraParams{.position = glm::vec3(0, 6, 10), .zoom = 90}));
        units.push_back(std::make_shared<game::RTSControls>(view));
        auto light = std::make_shared<render::PointLight>();
        light->position = {2, 4, 4};
        light->intensity = 40;
        view.scene().add(light);
        auto hemi = std::make_shared<render::HemisphereLight>();
        hemi->intensity = 0.6f;
        view.scene().add(hemi);
        for (int i = 0; i < 4; ++i) {
            view.scene().add(shape(render::makeSphere(0.8f, 48, 24), render::hexColor(0xc8a050), {-3.6f + 2.4f * i, 1, 0}, 1, 0.15f + 0.28f * i));
            view.scene().add(shape(render::makeSphere(0.8f, 48, 24), render::hexColor(0x3070c0), {-3.6f + 2.4f * i, 1, -2.5f}, 0, 0.15f + 0.28f * i));
        }
    } else {
        return usage();
    }
    for (const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(o.wait);
         std::chrono::steady_clock::now() < until;) {
        loop.runDue();
        view.runFrameUpdates(1.0 / 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    render::Image image;
    for (int i = 0; i < o.frames; ++i) {
        context->bindScreen();
        view.frame(1.0 / 60, {o.width, o.height, 1});
    }
    image = context->read();
    if (!render::writePng(o.out, image)) return 1;
    std::printf("%s: %dx%d, drawing buffer %dx%d\n", o.out.c_str(), image.width, image.height, view.bufferSize().x,
                view.bufferSize().y);
    return 0;
}

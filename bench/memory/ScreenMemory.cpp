// Where the memory goes, per screen: the menu over its backdrop, the world map, and region "dev",
// each built as the game builds it (both views alive, as in the game, where the menu's backdrop
// stays for the run), on the software renderer at 1280 x 720. For each screen it prints the
// process's resident memory beside the bytes the GPU objects must hold, by kind:
//   textures     every live texture as the GPU keeps it: RGBA8, with its mipmap chain when sampled so
//   buffers      the vertex and index data of every geometry in the two scenes
//   shadow maps  the depth maps of the lights that cast shadows (4 bytes a texel)
//   trees        the ray-cast trees, as measured by the resident growth of building one again
//   targets      the views' drawing buffers (4 samples of colour and depth, plus the resolve)
// and beside them what the CPU keeps of the same data (decoded images held by textures, their own
// pixel arrays, the geometries' arrays), so a copy held twice shows. On llvmpipe the "GPU" is this
// process's memory too: resident memory over the GPU-held bytes is the ratio to bring down.
//   build/bench/memory/bench_screen_memory
#include "engine/core/Clock.hpp"
#include "engine/core/EventLoop.hpp"
#include "engine/render/Renderer.hpp"
#include "engine/render/headless/HeadlessContext.hpp"
#include "engine/render/picking/MeshBvh.hpp"
#include "engine/render/scene/Light.hpp"
#include "engine/render/scene/Mesh.hpp"
#include "engine/render/textures/Texture.hpp"
#include "host/assettable/AssetTable.hpp"
#include "src/campaigns/original/OriginalCampaign.hpp"
#include "src/menu/backdrop/MainMenuScene.hpp"
#include "state/Stores.hpp"

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <set>
#include <thread>

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr double kMiB = 1024.0 * 1024.0;

double residentBytes() {
    std::ifstream statm("/proc/self/statm");
    double pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * double(sysconf(_SC_PAGESIZE));
}

struct Account {
    double textures = 0, buffers = 0, shadows = 0, trees = 0, targets = 0;
    double decodedImages = 0, ownPixels = 0, geometryArrays = 0;
    double gpu() const { return textures + buffers + shadows + trees + targets; }
};

double geometryBytes(const render::Geometry& g) {
    return double(g.positions.size() * 12 + g.normals.size() * 12 + g.uvs.size() * 8 + g.colors.size() * 12 +
                  g.indices.size() * 4);
}

// Trees are measured once per geometry (building one over 2 M triangles takes a while).
double treeBytes(const render::Geometry& g) {
    static std::map<const render::Geometry*, double> measured;
    if (auto it = measured.find(&g); it != measured.end()) return it->second;
    const double before = residentBytes();
    auto tree = g.makeBvh();
    const double bytes = std::max(0.0, residentBytes() - before);
    tree.reset();
    return measured[&g] = bytes;
}

Account account(const std::vector<game::SceneView*>& views) {
    Account a;
    std::set<const void*> images;
    render::Texture::forEachLive([&](const render::Texture& t) {
        const auto& d = t.desc();
        const double texels = double(d.width) * double(d.height);
        a.textures += texels * 4 * (d.minFilter == render::Filter::LinearMipmapLinear ? 4.0 / 3.0 : 1.0);
        if (d.shared && images.insert(d.shared.get()).second) a.decodedImages += texels * d.channels;
        a.ownPixels += double(d.rgba.size());
    });
    std::set<const render::Geometry*> geometries;
    for (game::SceneView* view : views) {
        view->scene().traverse([&](render::Node& n) {
            if (n.kind() == render::NodeKind::Mesh) {
                const auto& g = static_cast<render::Mesh&>(n).geometry;
                if (g && geometries.insert(g.get()).second) {
                    a.buffers += geometryBytes(*g);
                    a.geometryArrays += geometryBytes(*g);
                    if (g->hasBvh()) a.trees += treeBytes(*g);
                }
            } else if (n.kind() == render::NodeKind::DirectionalLight && n.castShadow) {
                const auto& s = static_cast<render::DirectionalLight&>(n).shadow;
                a.shadows += double(s.mapWidth) * s.mapHeight * 4;
            }
        });
        const glm::ivec2 b = view->bufferSize();
        a.targets += double(b.x) * b.y * (4 * 8 + 4);
    }
    return a;
}

void print(const char* screen, const Account& a) {
    const double rss = residentBytes();
    // What the heap keeps of memory already freed (decode buffers, replaced arrays): given back,
    // the rest is what the process really holds.
    malloc_trim(0);
    const double trimmed = residentBytes();
    std::printf("%-10s resident %7.0f MiB | GPU-held %7.0f MiB: textures %6.0f, buffers %5.0f, shadow maps %4.0f, "
                "trees %4.0f, targets %3.0f | resident / GPU-held %.2f\n",
                screen, rss / kMiB, a.gpu() / kMiB, a.textures / kMiB, a.buffers / kMiB, a.shadows / kMiB, a.trees / kMiB,
                a.targets / kMiB, rss / a.gpu());
    std::printf("%-10s CPU copies beside them: decoded images held by textures %6.0f MiB, textures' own pixels %5.0f MiB, "
                "geometry arrays %5.0f MiB\n",
                "", a.decodedImages / kMiB, a.ownPixels / kMiB, a.geometryArrays / kMiB);
    std::printf("%-10s resident once the heap gives back what was freed: %.0f MiB (%.2f x GPU-held)\n", "",
                trimmed / kMiB, trimmed / a.gpu());
    std::fflush(stdout);
}

struct Game {
    render::HeadlessContext context{kWidth, kHeight};
    core::SteadyClock clock;
    core::EventLoop loop{clock};
    assets::AssetLoader loader{host::AssetTable::instance(), loop};
    game::SceneView menuView, gameView;

    void frame(game::SceneView& view) {
        loader.waitForWorkers();
        loop.runDue();
        context.bindScreen();
        view.frame(1.0 / 60, {kWidth, kHeight, 1});
        context.finish();
    }
    template <class Ready> void settle(game::SceneView& view, Ready ready) {
        for (int i = 0; i < 3000 && !ready(); ++i) {
            frame(view);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        for (int i = 0; i < 5; ++i) frame(view);  // uploads, the first shadow map
    }
};

} // namespace

int main() {
    state::resetStores();
    auto& s = state::stores();
    s.settings.setDebug(false);
    s.settings.setDebugUnits(4);
    s.init.setInitialized(true);
    s.menu.setInMainMenu(true);
    Game g;
    std::printf("start      resident %7.0f MiB\n", residentBytes() / kMiB);

    for (int i = 0; i < 3000 && !game::MainMenuScene::assetsSettled(g.loader); ++i) {
        g.loader.waitForWorkers();
        g.loop.runDue();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    game::MainMenuScene backdrop(g.menuView, g.loader);
    g.settle(g.menuView, [&] { return backdrop.ready(); });
    print("menu", account({&g.menuView}));

    s.campaign.setCampaignId("original");
    s.menu.setInMainMenu(false);
    game::OriginalCampaign campaign(game::OriginalCampaignDesc{.view = &g.gameView, .loader = &g.loader});
    g.settle(g.gameView, [&] { return campaign.ready(); });
    print("world map", account({&g.menuView, &g.gameView}));

    s.region.setRegionId("dev");
    g.settle(g.gameView, [&] { return campaign.ready(); });
    print("region dev", account({&g.menuView, &g.gameView}));
    return 0;
}

#include "src/main/App.hpp"

#include "engine/render/passes/FramebufferScope.hpp"
#include "engine/ui/Widgets.hpp"
#include "src/loading/MainLoading.hpp"
#include "src/main/Campaigns.hpp"
#include "src/main/KeyNames.hpp"
#include "src/saves/JourneySaver.hpp"
#include "state/Stores.hpp"

#include <spdlog/spdlog.h>

namespace game {
namespace {

// The interface font from the asset table; without it the interface still works in ImGui's own font.
std::vector<std::uint8_t> interfaceFont(const assets::AssetSource& source) {
    if (auto file = source.read(App::kFontKey)) return std::move(file->bytes);
    spdlog::error("Asset not found: {}", App::kFontKey);
    return {};
}

ui::OverlayDesc overlayDesc(HostContext& c) {
    return {
        .window = c.window.sdl(),
        .glContext = c.window.glContext(),
        .fontData = interfaceFont(c.assets),
        // 1rem, 1.5rem, 2rem, 4rem, the loading heading, the pulsing call block at its largest and
        // the statistics panel's small print; 4vh for the navigator.
        .fontSizes = {9, 16, 17.6f, 18.72f, 24, 32, 35.2f, 64},
        .fontSizesVh = {4},
    };
}

} // namespace

// The three big models start decoding at once, so the menu backdrop and the world map find them ready.
constexpr std::string_view kPreloadedModels[] = {
    "/assets/maincliff-Bnq6fqMR.gltf",
    "/assets/world_01b-DwRYGxcn.gltf",
    "/assets/cypresstree_00c-DTT0QiDb.gltf",
};

App::App(HostContext& context)
    : context_(context), loader_(context.assets, context.loop),
      packages_(context.loop, context.host, &context.assets), sounds_(context.assets), overlay_(overlayDesc(context)) {
    loader_.preloadModels(kPreloadedModels);
    // The menu's distant world: its lighter copy takes a worker a few seconds to make.
    MainMenuEnvironment::assetsSettled(loader_);
    // The menu's loops decode beside the splash, so the menu's first show does not wait for them.
    sounds_.preload({MenuStage::kMenuLoop, MenuStage::kRegionTheme});
    registerCampaigns(registry_);
    // The saved journey beside the settings; the play screen offers it once it has been checked.
    journeys().attach(context.dataFolder);
    overlay_.onKey([this](const SDL_Event& e, bool fieldHadKeyboard) {
        if (menu_) handleMenuKey(e, fieldHadKeyboard);
    });
}

App::~App() {
    marbleId_ = nullptr;
    // Units go before the sounds' device and the interface they draw with.
    splash_.reset();
    menu_.reset();
    game_.reset();
    views_.reset();
}

void App::beforeExit() {
    if (game_) game_->beforeExit();
}

void App::buildStages() {
    // The backdrop replaces the menu's loading scene once its models and maps have loaded.
    views_ = std::make_unique<StageViews>(&loader_);
    game_ = std::make_unique<GameStage>(
        registry_, CampaignContext{&views_->gameView(), &context_.assets, &loader_, &packages_.context(), &marbleId_, &sounds_});
    marble_ = loader_.texture(kMarbleKey);
    menu_ = std::make_unique<MenuStage>(sounds_, [this](int code) { context_.host.exit(code); });
    if (!state::stores().init->initialized) splash_ = std::make_unique<SplashStage>();
}

ui::Rect App::windowRect() const { return {0, 0, overlay_.width(), overlay_.height()}; }

void App::handleEvent(const SDL_Event& e) {
    overlay_.processEvent(e);
    // The interface takes queued input a run per frame: make sure the frames come to take it.
    if (overlay_.inputPending()) context_.loop.requestFrame();
    if (!menu_) return;
    if (views_) views_->handleEvent(e, ImGui::GetIO().WantCaptureMouse);
    switch (e.type) {
    case SDL_KEYDOWN:
        if (splash_) splash_->dismiss();
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (splash_ && e.button.button == SDL_BUTTON_LEFT) splash_->dismiss();
        break;
    default: break;
    }
}

void App::drawFrame(const core::FrameTiming& timing) {
    const double dt = timing.deltaSeconds;
    stats_.stats().frameStart(context_.loop.nowMs());
    // The first frame shows the loading text while the stages are made; the next ones show them.
    if (firstFrameShown_ && !menu_) buildStages();
    if (splash_ && state::stores().init->initialized) splash_.reset();

    // The splash covers the whole window with its opaque gradient: nothing beneath it is drawn, and
    // the gradient itself takes the place of the clear (on a software rasteriser every full-window
    // pass costs a noticeable share of a core at the display rate).
    if (splash_) {
        render::setViewport(context_.window.drawableWidth(), context_.window.drawableHeight());
        splash_->drawBackground();
    } else {
        render::clearViewport(context_.window.drawableWidth(), context_.window.drawableHeight(), {0, 0, 0, 1});
    }
    if (views_ && !splash_) {
        views_->draw(timing, {context_.window.width(), context_.window.height(), context_.window.pixelRatio()}, *game_);
        render::setViewport(context_.window.drawableWidth(), context_.window.drawableHeight());
    }

    if (!marbleImage_ && marble_ && marble_->ready()) {
        const auto& img = *marble_->value()->image;
        marbleImage_ = std::make_unique<render::OverlayImage>(img.width, img.height, img.channels, img.pixels.data());
        marbleId_ = marbleImage_->id();
    }
    overlay_.beginFrame(dt);
    const ui::Rect window = windowRect();
    if (!menu_) {
        MainLoading::draw(window);
    } else {
        // Under the opaque splash the stages draw nothing: their pixels would all be covered.
        if (splash_) {
            splash_->draw(window);
        } else {
            game_->drawInterface(window);
            menu_->draw(window);
        }
        if (state::stores().settings->debug) stats_.draw();
    }
    overlay_.endFrame();
    firstFrameShown_ = true;
    wantsBeforeExit = game_ && game_->scene();
    // The interface animates (fades, pulse, hovers), so every frame asks for the next.
    context_.loop.requestFrame();
    stats_.stats().frameEnd(context_.loop.nowMs());
}

std::unique_ptr<GameRoot> createGameRoot(HostContext& context) { return std::make_unique<App>(context); }

} // namespace game

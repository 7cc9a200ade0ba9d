/*
 * Runs one ImGui context for the interface, on an SDL window or headless, with or without OpenGL
 * drawing. Input events wait in a feed until beginFrame hands ImGui as many as one frame can show,
 * after refreshing the size and, if needed, the fonts. Widgets are drawn between beginFrame and
 * endFrame. endFrame renders them and then passes the frame's key events to the key handler, if
 * there is one.
 */
#include "engine/ui/Overlay.hpp"

#include <imgui_freetype.h>
#include <imgui_internal.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace ui {
namespace {

// Latin-1, the dashes, quotes and ellipsis of General Punctuation (the texts use "—", "’" and "..."),
// and the accented letters of French.
constexpr ImWchar kGlyphRanges[] = {0x0020, 0x00FF, 0x0152, 0x0153, 0x2010, 0x2027, 0};

} // namespace

Overlay::Overlay(OverlayDesc desc) : desc_(std::move(desc)) {
    IMGUI_CHECKVERSION();
    context_ = ImGui::CreateContext();
    ImGui::SetCurrentContext(context_);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;  // window placement is ours; never write imgui.ini next to the game
    io.LogFilename = nullptr;
    // current() finds the overlay through this pointer, so the object must stay at this address
    // while the context lives.
    io.UserData = this;
    InputFeed::mapKeys(io);
    io.Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    io.Fonts->FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
    ImGui::StyleColorsLight();
    ImGuiStyle& style = ImGui::GetStyle();
    style.WindowBorderSize = 0;
    style.WindowPadding = ImVec2(0, 0);
    style.ItemSpacing = ImVec2(0, 0);
    style.FrameBorderSize = 0;
    style.Colors[ImGuiCol_NavHighlight] = ImVec4(0, 0, 0, 0);

    if (desc_.window) {
        if (!ImGui_ImplSDL2_InitForOpenGL(desc_.window, desc_.glContext) ||
            !ImGui_ImplOpenGL3_Init(desc_.glslVersion)) {
            ImGui::DestroyContext(context_);
            throw std::runtime_error("Cannot start the interface layer on this window");
        }
        backends_ = true;
    } else {
        width_ = desc_.headlessWidth;
        height_ = desc_.headlessHeight;
        if (desc_.headlessDraws && !ImGui_ImplOpenGL3_Init(desc_.glslVersion)) {
            // A constructor that throws gets no destructor call, so the context is released here.
            ImGui::DestroyContext(context_);
            throw std::runtime_error("Cannot start the interface layer's drawing on this context");
        }
    }
    // Both steps below depend on what is set before them: rebuildFonts() reads glDraws_ to decide
    // whether to upload a texture, and height_ from measure() to size the fonts given in vh.
    glDraws_ = backends_ || desc_.headlessDraws;
    measure();
    rebuildFonts();
}

Overlay::~Overlay() {
    ImGui::SetCurrentContext(context_);
    // The back ends keep their state in the current ImGui context, so they shut down before it is
    // destroyed.
    if (glDraws_) ImGui_ImplOpenGL3_Shutdown();
    if (backends_) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(context_);
}

// Answers for whichever ImGui context is current, so with several overlays it returns the one made
// current last, for example by beginFrame.
Overlay& Overlay::current() {
    auto* self = static_cast<Overlay*>(ImGui::GetIO().UserData);
    IM_ASSERT(self && "ui::Overlay::current(): create a ui::Overlay before drawing the interface");
    return *self;
}

namespace {
// One line per input event for the debug log, to see which frame handed which event to ImGui.
std::string describe(const SDL_Event& e) {
    switch (e.type) {
    case SDL_KEYDOWN: case SDL_KEYUP:
        return fmt::format("{} {} mod={:#x}{}", e.type == SDL_KEYDOWN ? "key-down" : "key-up",
                           SDL_GetScancodeName(e.key.keysym.scancode), e.key.keysym.mod, e.key.repeat ? " repeat" : "");
    case SDL_TEXTINPUT: return fmt::format("text \"{}\"", e.text.text);
    case SDL_MOUSEBUTTONDOWN: case SDL_MOUSEBUTTONUP:
        return fmt::format("{} {} at {},{}", e.type == SDL_MOUSEBUTTONDOWN ? "button-down" : "button-up",
                           e.button.button, e.button.x, e.button.y);
    case SDL_MOUSEMOTION: return fmt::format("motion {},{}", e.motion.x, e.motion.y);
    case SDL_MOUSEWHEEL: return fmt::format("wheel {},{}", e.wheel.x, e.wheel.y);
    default: return fmt::format("event {:#x}", e.type);
    }
}
} // namespace

void Overlay::processEvent(const SDL_Event& event) {
    ImGui::SetCurrentContext(context_);
    // Events the feed accepts must not also reach the SDL back end, or ImGui would get them twice:
    // text typed double, wheel turns counted double.
    if (input_.push(event)) {
        // The level is checked first because describe() would otherwise format a string for each
        // event even with debug logging off.
        if (spdlog::should_log(spdlog::level::debug))
            spdlog::debug("input: queued {} (frame {}, {} waiting)", describe(event), frameNumber_, input_.pending());
        return;
    }
    // Window events (focus, size) carry no per-frame state; the back end takes them as they come.
    if (backends_) ImGui_ImplSDL2_ProcessEvent(&event);
}

void Overlay::measure() {
    if (!desc_.window) return;
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(desc_.window, &w, &h);
    SDL_GL_GetDrawableSize(desc_.window, &dw, &dh);
    width_ = static_cast<float>(w);
    height_ = static_cast<float>(h);
    // Drawable pixels per logical unit: 2560 over 1280 gives 2. A window with no width or no
    // drawable area falls back to 1, since rebuildFonts() divides by this ratio.
    ratio_ = w > 0 ? static_cast<float>(dw) / static_cast<float>(w) : 1.0f;
    if (!(ratio_ > 0)) ratio_ = 1;
}

// Takes effect at the next beginFrame, which rebuilds the fonts if needed. With a window,
// measure() overwrites these values.
void Overlay::setHeadlessSize(float w, float h, float pixelRatio) {
    width_ = w;
    height_ = h;
    ratio_ = pixelRatio;
}

void Overlay::rebuildFonts() {
    ImGuiIO& io = ImGui::GetIO();
    // Clearing the atlas destroys its fonts, so pointers obtained from font() earlier must not be
    // used after a rebuild.
    io.Fonts->Clear();
    fonts_.clear();
    std::vector<float> sizes = desc_.fontSizes;
    // Sizes in vh are percentages of the height: 2.5 gives 27 at 1080 and 18 at 720.
    for (float v : desc_.fontSizesVh) sizes.push_back(std::max(1.0f, std::round(v * height_ / 100.0f)));
    std::sort(sizes.begin(), sizes.end());
    // Unique drops only neighbouring duplicates, hence the sort; each size is then rasterised
    // once.
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    for (float px : sizes) {
        ImFontConfig config;
        // At ratio 2, a 16 pixel font is rasterised at 32 and drawn with a scale of 0.5.
        config.SizePixels = px * ratio_;
        config.OversampleH = config.OversampleV = 1;
        ImFont* font = nullptr;
        if (!desc_.fontData.empty()) {
            // The atlas reads the bytes in place; they live in desc_ as long as the overlay.
            config.FontDataOwnedByAtlas = false;
            font = io.Fonts->AddFontFromMemoryTTF(desc_.fontData.data(), static_cast<int>(desc_.fontData.size()),
                                                  px * ratio_, &config, kGlyphRanges);
        } else {
            font = io.Fonts->AddFontDefault(&config);
        }
        if (!font) continue;
        // Drawn at logical size: glyphs rasterised at device density, scaled back by the ratio.
        font->Scale = 1.0f / ratio_;
        fonts_.emplace_back(px, font);
    }
    if (!io.Fonts->Build()) {
        spdlog::error("Cannot build the interface font atlas; falling back to the built-in font");
        io.Fonts->Clear();
        fonts_.clear();
        ImFont* font = io.Fonts->AddFontDefault();
        // As the only entry, this font is what font() returns for whatever size is asked.
        fonts_.emplace_back(13.0f, font);
        io.Fonts->Build();
    }
    if (!fonts_.empty()) io.FontDefault = font(desc_.defaultFontSize);
    if (glDraws_) {
        // The rebuilt atlas has a new glyph layout, so the old texture cannot be kept.
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    } else {
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Without a renderer the pixels are generated but not uploaded; the id only has to be
        // nonzero, as endFrame draws nothing in this mode.
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(1)));
    }
    builtWidth_ = width_;
    builtHeight_ = height_;
    builtRatio_ = ratio_;
    ++rebuilds_;
}

void Overlay::beginFrame(double deltaSeconds) {
    ImGui::SetCurrentContext(context_);
    measure();
    const bool vhSizes = !desc_.fontSizesVh.empty();
    // Must happen before NewFrame, because ImGui locks the atlas during a frame. A change of width
    // alone rebuilds nothing, and height matters only when some sizes are in vh.
    if (ratio_ != builtRatio_ || (vhSizes && height_ != builtHeight_)) rebuildFonts();
    ImGuiIO& io = ImGui::GetIO();
    if (backends_) {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
    } else {
        if (glDraws_) ImGui_ImplOpenGL3_NewFrame();
        io.DisplaySize = ImVec2(width_, height_);
        io.DisplayFramebufferScale = ImVec2(ratio_, ratio_);
        // ImGui asserts that time advances between frames, so a zero or negative step becomes a
        // sixtieth of a second.
        io.DeltaTime = static_cast<float>(deltaSeconds > 0 ? deltaSeconds : 1.0 / 60.0);
    }
    // After the back end, which reads the pointer as it is now; the feed's is as of its events.
    ++frameNumber_;
    // Without a key handler endFrame leaves this list as it is, so clearing it here keeps it from
    // growing.
    fedKeys_.clear();
    const bool trace = spdlog::should_log(spdlog::level::debug);
    for (const SDL_Event& e : input_.feedFrame(io)) {
        if (trace) spdlog::debug("input: frame {} feeds {}", frameNumber_, describe(e));
        if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) fedKeys_.push_back(e);
    }
    ImGui::NewFrame();
}

void Overlay::endFrame() {
    ImGui::SetCurrentContext(context_);
    // A text field that has the keyboard asks for typing during the frame; the flag is reset only
    // when the next frame starts, so here it tells about this frame's keys.
    const bool fieldHadKeyboard = GImGui->WantTextInputNextFrame == 1;
    ImGui::Render();
    if (glDraws_) ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
    // The list is moved out before the loop, so a handler that causes fedKeys_ to change does not
    // disturb the iteration.
    if (keyHandler_)
        for (const SDL_Event& e : std::exchange(fedKeys_, {})) keyHandler_(e, fieldHadKeyboard);
}

// Picks the nearest built size. The list is ascending and the comparison strict, so a tie goes to
// the smaller: with 14 and 18 built, asking for 16 gives 14. With no fonts built, ImGui's current
// font is returned.
ImFont* Overlay::font(float px) const {
    ImFont* best = nullptr;
    float bestDiff = 1e30f;
    for (const auto& [size, f] : fonts_) {
        const float d = std::fabs(size - px);
        if (d < bestDiff) { bestDiff = d; best = f; }
    }
    return best ? best : ImGui::GetFont();
}

} // namespace ui

#pragma once
// The campaigns the game stage can run, by campaign id. A campaign's scene is built when its id is
// chosen and torn down when another (or none) is chosen; an id with no entry gives an empty view.
#include "engine/assets/AssetSource.hpp"
#include "engine/ui/Layout.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace assets { class AssetLoader; }

namespace game {

class SceneView;
class SoundBank;
struct PackageContext;

// What a campaign's scene is built with: the game stage's 3D view (null where nothing is drawn,
// as in tests) and the embedded assets.
struct CampaignContext {
    SceneView* view = nullptr;
    const assets::AssetSource* assets = nullptr;
    // Decodes models and textures off the game thread and keeps them cached by key for the run.
    assets::AssetLoader* loader = nullptr;
    // Asset packages beside the program and the texture cache by URL (see PackageTexture).
    PackageContext* packages = nullptr;
    // The tiled image behind the campaign bars, as the overlay draws it (null: plain black).
    void* const* barTexture = nullptr;
    // Sounds decoded once for the run (null: silent).
    SoundBank* sounds = nullptr;
};

// A campaign's scene: it adds its nodes and per-frame updates to the view when built and removes
// them when destroyed.
class CampaignScene {
public:
    virtual ~CampaignScene() = default;
    // False while models or textures it needs are still loading: the loading scene stands in.
    virtual bool ready() const { return true; }
    // The interface over the view, drawn with ImGui while the menu is hidden.
    virtual void drawInterface(const ui::Rect& window) { (void)window; }
    // The game is about to end: hand what must outlive it to its writer (the exit waits for that).
    virtual void beforeExit() {}
};

class CampaignRegistry {
public:
    using Factory = std::function<std::unique_ptr<CampaignScene>(CampaignContext&)>;

    void add(std::string id, Factory factory) { factories_[std::move(id)] = std::move(factory); }
    bool has(std::string_view id) const { return factories_.find(id) != factories_.end(); }
    // Nothing for an unknown id.
    std::unique_ptr<CampaignScene> build(std::string_view id, CampaignContext& context) const;
    std::vector<std::string> ids() const;

private:
    std::map<std::string, Factory, std::less<>> factories_;
};

} // namespace game

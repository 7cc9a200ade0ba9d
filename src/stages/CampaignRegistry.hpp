#pragma once
// The campaigns the game stage can run, by campaign id. A campaign is a scene built when its id is
// chosen and torn down when another (or none) is chosen; an id with no entry gives an empty view.
#include "engine/ui/Layout.hpp"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace game {

// What a campaign puts in the game stage: its per-frame work, its 3D picture and its interface.
class CampaignScene {
public:
    virtual ~CampaignScene() = default;
    // Runs the scene's per-frame updates and draws its view into the bound framebuffer over `view`
    // (logical pixels). Called only while the stage's view runs ("always").
    virtual void frame(double deltaSeconds, const ui::Rect& view) = 0;
    // Draws the last picture again without updating (a stopped view keeps its image).
    virtual void redraw(const ui::Rect& view) { (void)view; }
    // The interface over the view, drawn with ImGui while the menu is hidden.
    virtual void drawInterface(const ui::Rect& window) { (void)window; }
};

class CampaignRegistry {
public:
    using Factory = std::function<std::unique_ptr<CampaignScene>()>;

    void add(std::string id, Factory factory) { factories_[std::move(id)] = std::move(factory); }
    bool has(std::string_view id) const { return factories_.find(id) != factories_.end(); }
    // Nothing for an unknown id.
    std::unique_ptr<CampaignScene> build(std::string_view id) const;
    std::vector<std::string> ids() const;

private:
    std::map<std::string, Factory, std::less<>> factories_;
};

} // namespace game

#pragma once
// The appearances of resources, dwellings and workshops, in the region view and on the world map
// (empty regionId). Each unit has a root node tested for visibility every displayed frame and
// hidden on its first frame. Buildings draw a new wall colour at each build: when they enter or
// leave the view and when the region changes.
#include "engine/render/scene/Light.hpp"
#include "engine/render/text/Text.hpp"
#include "src/entities/EntityView.hpp"
#include "src/entities/dwelling/DwellingEntity.hpp"
#include "src/entities/resource/ResourceEntity.hpp"
#include "src/entities/workshop/WorkshopEntity.hpp"
#include "src/models/cypresstreeA/CypressTreeA.hpp"

#include <memory>
#include <optional>
#include <string>

namespace game {

// A resource: a cypress at `_position`, turned by `_rotation`, scaled by `_scale`; the same form
// in both views.
class Resource {
public:
    Resource(EntityView& view, std::shared_ptr<ResourceEntity> entity);
    ~Resource();
    render::Node& root() { return *root_; }

private:
    EntityView& view_;
    std::shared_ptr<render::Node> root_;
    std::optional<CypressTreeA> tree_;
    FrustumVisibility visibility_;
    core::Connection update_;
};

// Walls, parapets and door in the region view; on the world map the walls alone at half size
// with a warm point light.
class DwellingAppearance {
public:
    DwellingAppearance(render::Node& parent, bool worldMap);
    ~DwellingAppearance();
    render::Node& node() { return *group_; }
    glm::vec3 wallColor() const { return wall_; }
    const render::PointLight* light() const { return light_.get(); }

private:
    std::shared_ptr<render::Node> group_;
    std::shared_ptr<render::PointLight> light_;
    glm::vec3 wall_;
};

// A dwelling at `_position` turned by `_rotation` (its `_scale` is not drawn).
class Dwelling {
public:
    Dwelling(EntityView& view, std::shared_ptr<DwellingEntity> entity, const std::string& regionId);
    ~Dwelling();
    render::Node& root() { return *root_; }
    DwellingAppearance& appearance() { return *appearance_; }

private:
    void rebuild();
    EntityView& view_;
    bool worldMap_;
    std::shared_ptr<render::Node> root_;
    std::unique_ptr<DwellingAppearance> appearance_;
    FrustumVisibility visibility_;
    core::Connection update_;
};

// A workshop: in the region view its building at `position` with its effects label above the roof;
// on the world map the walls alone at `position` x WORLDSCALE, at half size.
class WorkshopAppearance final {
public:
    static constexpr float kLabelHeight = 4;

    WorkshopAppearance(EntityView& view, std::shared_ptr<WorkshopEntity> entity, const std::string& regionId);
    ~WorkshopAppearance();
    WorkshopAppearance(const WorkshopAppearance&) = delete;
    WorkshopAppearance& operator=(const WorkshopAppearance&) = delete;
    render::Node& root() { return *root_; }
    // The effects text, set once at build ("" on the world map, which shows no label).
    const std::string& labelText() const { return labelText_; }
    // The label's text node (null on the world map).
    const render::Text* label() const { return labelTextNode_.get(); }
    glm::vec3 wallColor() const { return wall_; }

private:
    void build();
    EntityView& view_;
    std::shared_ptr<WorkshopEntity> entity_;
    bool worldMap_;
    std::shared_ptr<render::Node> root_;
    std::string labelText_;
    std::shared_ptr<render::Node> label_;
    std::shared_ptr<render::Text> labelTextNode_;
    glm::vec3 wall_{1.0f};
    FrustumVisibility visibility_;
    core::Connection update_;
};

class Workshop {
public:
    Workshop(EntityView& view, std::shared_ptr<WorkshopEntity> entity, const std::string& regionId)
        : appearance_(view, std::move(entity), regionId) {}
    WorkshopAppearance& appearance() { return appearance_; }

private:
    WorkshopAppearance appearance_;
};

} // namespace game

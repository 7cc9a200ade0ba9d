/*
 * Builds the scene nodes for resources, dwellings and workshops and shows or hides them frame by
 * frame. Each entity class owns a root node, attaches it to the view's root, and registers an
 * update that tests the root's position against the widened view. Resources only switch their
 * visible flag, while dwellings and workshops also rebuild their contents whenever it changes, in
 * either direction. An empty region id selects the world map form of a dwelling or workshop.
 */
#include "src/entities/SiteAppearances.hpp"

#include "engine/render/scene/Color.hpp"
#include "src/entities/BuildingParts.hpp"
#include "src/entities/LabelTexts.hpp"
#include "src/models/Units.hpp"
#include "src/models/fonts/Fonts.hpp"

namespace game {
namespace {

glm::vec3 toVec(const Vec3& v) { return {float(v.x), float(v.y), float(v.z)}; }

// Shows or hides `root` from this frame's visibility test; true when it changed.
bool testVisibility(EntityView& view, FrustumVisibility& visibility, render::Node& root) {
    // The node's flag is written only on a change, so it has to start out equal to the test's own
    // flag. That is why the constructors below set `visible` to false.
    if (!visibility.update(view.widened(), root.position)) return false;
    root.visible = visibility.visible();
    return true;
}

} // namespace

// The transform is copied once; later changes to the record do not move this node.
Resource::Resource(EntityView& view, std::shared_ptr<ResourceEntity> entity)
    : view_(view), root_(std::make_shared<render::Node>()) {
    root_->name = "Resource";
    root_->position = toVec(entity->_position);
    root_->rotation = toVec(entity->_rotation);
    root_->scale = glm::vec3(float(entity->_scale));
    root_->visible = false;
    // Without a loader the root stays in the scene as an empty node.
    if (view_.loader()) tree_.emplace(*root_, *view_.loader());
    view_.root().add(root_);
    update_ = view_.view().onUpdate([this](double) { testVisibility(view_, visibility_, *root_); });
}

Resource::~Resource() { root_->removeFromParent(); }

// Everything built here, the light included, hangs under `group_`, so the destructor detaches it
// all by removing that one node.
DwellingAppearance::DwellingAppearance(render::Node& parent, bool worldMap) : wall_(drawWallColor()) {
    if (worldMap) {
        group_ = std::make_shared<render::Node>();
        // Only the group is scaled down for the world map; the dwelling's root keeps the record's
        // position as given.
        group_->scale = glm::vec3(float(Units::WORLDSCALE));
        group_->add(litBox({3, 1.5f, 3}, {0, 0.75f, 0}, wall_, 0, false, true));
        light_ = std::make_shared<render::PointLight>();
        light_->intensity = 6;
        light_->color = render::hexColor(0xfabe96);
        light_->distance = 0;
        light_->position = {1.5f, 3, 1};
        group_->add(light_);
    } else {
        group_ = buildingWithParapets(1.5f, wall_);
    }
    group_->name = "DwellingAppearance";
    parent.add(group_);
}

DwellingAppearance::~DwellingAppearance() { group_->removeFromParent(); }

Dwelling::Dwelling(EntityView& view, std::shared_ptr<DwellingEntity> entity, const std::string& regionId)
    : view_(view), worldMap_(regionId.empty()), root_(std::make_shared<render::Node>()) {
    root_->name = "Dwelling";
    root_->position = toVec(entity->_position);
    root_->rotation = toVec(entity->_rotation);
    root_->visible = false;
    // Contents exist from the start, though hidden. The first time the dwelling comes into view
    // they are replaced, because that too is a change of visibility.
    rebuild();
    view_.root().add(root_);
    update_ = view_.view().onUpdate([this](double) {
        if (testVisibility(view_, visibility_, *root_)) rebuild();
    });
}

Dwelling::~Dwelling() { root_->removeFromParent(); }

void Dwelling::rebuild() {
    // The old appearance is destroyed first so that its group has left the root before the new one
    // is attached. Assigning directly would construct the new one while the old was still there.
    // Each rebuild draws the wall colour again.
    appearance_.reset();
    appearance_ = std::make_unique<DwellingAppearance>(*root_, worldMap_);
}

// The record is kept, unlike in the other two classes, because every build reads its transform and
// effects again.
WorkshopAppearance::WorkshopAppearance(EntityView& view, std::shared_ptr<WorkshopEntity> entity,
                                       const std::string& regionId)
    : view_(view), entity_(std::move(entity)), worldMap_(regionId.empty()), root_(std::make_shared<render::Node>()) {
    root_->name = "Workshop";
    root_->visible = false;
    build();
    view_.root().add(root_);
    update_ = view_.view().onUpdate([this](double) {
        // A workshop that moved, or whose effects changed, shows this only after its visibility
        // next flips. The test uses the root position set by the last build.
        if (testVisibility(view_, visibility_, *root_)) build();
    });
}

WorkshopAppearance::~WorkshopAppearance() { root_->removeFromParent(); }

// Starts from an emptied root, so it can run any number of times without piling up children.
void WorkshopAppearance::build() {
    const auto old = root_->children();  // a copy: removing changes the list
    for (const auto& child : old) root_->remove(*child);
    wall_ = drawWallColor();
    const glm::vec3 position = toVec(entity_->position);
    root_->rotation = toVec(entity_->rotation);
    if (worldMap_) {
        // The position is scaled along with the size, so distances between workshops shrink in the
        // same proportion as the buildings.
        root_->position = position * float(Units::WORLDSCALE);
        root_->scale = glm::vec3(float(Units::WORLDSCALE));
        root_->add(litBox({3, 3, 3}, {0, 1.5f, 0}, wall_, 0, false, true));
        // Drops what an earlier build may have left, since the world map form has no label.
        labelText_.clear();
        label_.reset();
        labelTextNode_.reset();
    } else {
        root_->position = position;
        root_->scale = glm::vec3(1.0f);
        root_->add(buildingWithParapets(3, wall_));
        // Set once per build, never refreshed; above the roof, in the workshop's own frame.
        labelText_ = effectsText(entity_->effects);
        label_ = std::make_shared<render::Node>();
        label_->position = {0, kLabelHeight, 0};
        // Flat in the workshop's own frame, readable from its front; hidden by what stands before it.
        labelTextNode_ = std::make_shared<render::Text>(labelFont(), labelText_, 1.0f);
        labelTextNode_->scale = glm::vec3(0.5f);
        labelTextNode_->textMaterial().color = render::hexColor(0xffffff);
        label_->add(labelTextNode_);
        root_->add(label_);
    }
}

} // namespace game

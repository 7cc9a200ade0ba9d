/*
 * Chooses the records a site list shows for a region and keeps a list built on them in step with
 * the region store. The constructor sets a watch on regionId that runs follow(), then runs it once
 * itself. When the region differs, follow() replaces the EntityList with one over the new region's
 * source, and that list's callback makes the units through buildChild.
 */
#include "src/entities/SiteLists.hpp"

#include "src/entities/EntityRegion.hpp"
#include "src/entities/Worlds.hpp"
#include "state/Stores.hpp"

namespace game {

EntityBucket& resourceSource(const std::string& regionId) {
    if (regionId.empty()) return SiteWorld().with({"resource"});
    return SiteWorld().with({"resource", "region"}).where(regionEquals(regionId));
}

EntityBucket& dwellingSource(const std::string& regionId) {
    if (regionId.empty()) return SiteWorld().with({"dwelling"});
    return SiteWorld().with({"dwelling", "region"}).where(regionEquals(regionId));
}

EntityBucket& workshopSource(const std::string& regionId) {
    // On the world map: the workshops of no region (the factory's empty text).
    return WorkshopWorld().with({"region"}).where(regionEquals(regionId));
}

namespace {

template <class Child>
std::unique_ptr<Child> buildChild(EntityView& view, const EntityPtr& e, const std::string& regionId);

template <>
std::unique_ptr<Resource> buildChild(EntityView& view, const EntityPtr& e, const std::string&) {
    // A record that is not a ResourceEntity gives a null child instead of a unit; the two builders
    // below do the same for their kinds.
    auto r = entityAs<ResourceEntity>(e);
    return r ? std::make_unique<Resource>(view, std::move(r)) : nullptr;
}
template <>
std::unique_ptr<Dwelling> buildChild(EntityView& view, const EntityPtr& e, const std::string& regionId) {
    auto d = entityAs<DwellingEntity>(e);
    return d ? std::make_unique<Dwelling>(view, std::move(d), regionId) : nullptr;
}
template <>
std::unique_ptr<Workshop> buildChild(EntityView& view, const EntityPtr& e, const std::string& regionId) {
    auto w = entityAs<WorkshopEntity>(e);
    return w ? std::make_unique<Workshop>(view, std::move(w), regionId) : nullptr;
}

} // namespace

template <class Child>
SiteList<Child>::SiteList(EntityView& view, Source source) : view_(view), source_(source) {
    auto& region = state::stores().region;
    regionWatch_ = state::watch({&region}, [&region] { return region->regionId; }, [this] { follow(); });
    // Fills list_ before the constructor returns, since list() and rebuild() dereference it
    // without a test.
    follow();
}

template <class Child>
void SiteList<Child>::follow() {
    const std::string& regionId = state::stores().region->regionId;
    // regionId_ starts empty, which equals the world map's regionId, so without the list_ test a
    // start on the world map would build no list.
    if (list_ && regionId == regionId_) return;
    regionId_ = regionId;
    // Every member is built anew: its form depends on the view.
    list_.reset();
    // The callback reads regionId_ when it runs, so the member has to hold the new region before
    // this line.
    list_ = std::make_unique<EntityList<Child>>(source_(regionId_), [this](const EntityPtr& e) {
        return buildChild<Child>(view_, e, regionId_);
    });
}

// The member templates are defined in this file alone, so a list of another type needs its own
// line here to link.
template class SiteList<Resource>;
template class SiteList<Dwelling>;
template class SiteList<Workshop>;

} // namespace game

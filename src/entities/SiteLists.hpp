#pragma once
// The lists that show the sites of the current region, following the region store's regionId:
//
// | list          | regionId set                                   | regionId empty (world map)        |
// |---------------|------------------------------------------------|-----------------------------------|
// | ResourceList  | SiteWorld: resource, region, region == regionId | SiteWorld: every resource         |
// | DwellingList  | SiteWorld: dwelling, region, region == regionId | SiteWorld: every dwelling         |
// | WorkshopList  | WorkshopWorld: region, region == regionId       | WorkshopWorld: region == ""       |
//
// A change of regionId builds every member anew in the form of the new view.
#include "src/entities/EntityList.hpp"
#include "src/entities/SiteAppearances.hpp"
#include "state/Store.hpp"

#include <memory>
#include <string>

namespace game {

// The source a list takes for `regionId` (one query per region value).
EntityBucket& resourceSource(const std::string& regionId);
EntityBucket& dwellingSource(const std::string& regionId);
EntityBucket& workshopSource(const std::string& regionId);

template <class Child>
class SiteList {
public:
    using Source = EntityBucket& (*)(const std::string&);
    SiteList(EntityView& view, Source source);
    SiteList(const SiteList&) = delete;
    SiteList& operator=(const SiteList&) = delete;

    const EntityList<Child>& list() const { return *list_; }
    void rebuild() { list_->rebuild(); }

private:
    void follow();
    EntityView& view_;
    Source source_;
    std::string regionId_;
    std::unique_ptr<EntityList<Child>> list_;
    core::Connection regionWatch_;
};

using ResourceList = SiteList<Resource>;
using DwellingList = SiteList<Dwelling>;
using WorkshopList = SiteList<Workshop>;


} // namespace game

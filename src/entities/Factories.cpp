#include "src/entities/Factories.hpp"

#include "engine/core/Random.hpp"
#include "src/entities/Formulas.hpp"
#include "src/entities/Names.hpp"
#include "src/entities/Worlds.hpp"

#include <spdlog/spdlog.h>

namespace game {
namespace {

template <class T>
void copyIf(T& field, const std::optional<T>& given) {
    if (given) field = *given;
}

// Further fields go through the record's by-name access, so a name of a typed field must carry a
// value of that field's form; one that does not is left out with a message rather than stored in
// a form the simulation cannot read.
void copyFurther(Entity& record, const Fields& further, std::string_view factory) {
    for (const auto& [name, value] : further)
        if (!record.set(name, value)) spdlog::error("{}: ignored field '{}': wrong form {}", factory, name, value.dump());
}

// `record` with `further` copied over it field by field, each replacing a whole entry. Further
// fields that do not fit leave the record as it was, with a message.
template <class T>
T mergedOver(const T& record, const Fields& further, std::string_view factory) {
    if (further.empty()) return record;
    Value merged = record;
    for (const auto& [name, value] : further) merged[name] = value;
    try {
        return merged.get<T>();
    } catch (const Value::exception& e) {
        spdlog::error("{}: ignored further fields: {}", factory, e.what());
        return record;
    }
}

// Sites (resources and dwellings) take their region and transform from the creator as given.
template <class Site, class Desc>
void placeSite(Site& site, const Desc& p) {
    site.region = p.region;
    site._position = p._position;
    site._rotation = p._rotation;
    site._velocity = p._velocity;
    site._scale = p._scale;
}

} // namespace

std::shared_ptr<NPCEntity> createNPC(const NPCParams& p) {
    auto npc = std::make_shared<NPCEntity>();
    npc->region = p.region;
    // Draws in record order: gender, name, age, the needs, the desires.
    npc->male = core::random() > 0.5;
    npc->name = randomRomanName(npc->male);
    npc->position = p.position;
    npc->rotation = p.rotation;
    npc->age.current = 0.2 + core::random() * 0.1;
    for (auto& s : npc->needs.stats) s = Stat{0.001, randomFixed(0.01, 0.2, 2)};
    for (auto& s : npc->desires.stats) s = Stat{0.0001, randomFixed(0.1, 0.5, 2)};
    copyIf(npc->name, p.name);
    copyIf(npc->male, p.male);
    copyIf(npc->health, p.health);
    copyIf(npc->satisfaction, p.satisfaction);
    copyIf(npc->age, p.age);
    copyIf(npc->needs, p.needs);
    copyIf(npc->desires, p.desires);
    copyIf(npc->skills, p.skills);
    copyIf(npc->money, p.money);
    if (p.decision) npc->decision = p.decision;
    if (p.action) npc->action = p.action;
    copyFurther(*npc, p.further, "createNPC");
    NPCWorld().add(npc);
    return npc;
}

std::shared_ptr<ResourceEntity> createResource(const ResourceDesc& p) {
    auto r = std::make_shared<ResourceEntity>();
    placeSite(*r, p);
    copyIf(r->resource.resources, p.resource.resources);
    r->resource = mergedOver(r->resource, p.resource.further, "createResource");
    SiteWorld().add(r);
    return r;
}

std::shared_ptr<DwellingEntity> createDwelling(const DwellingDesc& p) {
    auto d = std::make_shared<DwellingEntity>();
    placeSite(*d, p);
    copyIf(d->dwelling.health, p.dwelling.health);
    copyIf(d->dwelling.occupies, p.dwelling.occupies);
    copyIf(d->dwelling.cost, p.dwelling.cost);
    d->dwelling = mergedOver(d->dwelling, p.dwelling.further, "createDwelling");
    SiteWorld().add(d);
    return d;
}

std::shared_ptr<WorkshopEntity> createWorkshop(const WorkshopParams& p) {
    auto w = std::make_shared<WorkshopEntity>();
    w->region = p.region;
    w->position = p.position;
    w->rotation = p.rotation;
    copyIf(w->occupies, p.occupies);
    copyIf(w->effects, p.effects);
    copyFurther(*w, p.further, "createWorkshop");
    WorkshopWorld().add(w);
    return w;
}

} // namespace game

#pragma once
// The four factories: each makes a record with fresh defaults, adds it to its world and returns
// it. Parameters are named (designated initialisers) and all optional:
//   createWorkshop({.region = "dev", .position = {8, 0, 8}, .effects = Effects{{"hunger", -0.01}}});
// NPCs and workshops take further fields, copied over the record last (a further `name` replaces
// the generated one; unknown names become further fields of the record). Resources and dwellings
// take only their six named parameters.
#include "src/entities/dwelling/DwellingEntity.hpp"
#include "src/entities/npc/NPCEntity.hpp"
#include "src/entities/resource/ResourceEntity.hpp"
#include "src/entities/workshop/WorkshopEntity.hpp"

namespace game {

struct NPCParams {
    std::optional<std::string> region;
    Vec3 position;
    Vec3 rotation;
    // Further fields of the record's own kinds; each given one replaces the generated value.
    std::optional<std::string> name;
    std::optional<bool> male;
    std::optional<Stat> health, satisfaction, age;
    std::optional<Needs> needs;
    std::optional<Desires> desires;
    std::optional<Skills> skills;
    std::optional<double> money;
    std::optional<Decision> decision;
    std::optional<Action> action;
    // Any further fields, by name, copied last.
    Fields further;
};

// The fields of a resource's `resource` record to copy over the default stocks; a given
// `resources` replaces all four stocks.
struct ResourceParams {
    std::optional<ResourceStocks> resources;
    Fields further;
};

struct DwellingParams {
    std::optional<Range> health;
    std::optional<double> occupies;
    std::optional<double> cost;
    Fields further;
};

struct ResourceDesc {
    std::optional<std::string> region;
    Vec3 _position;
    Vec3 _rotation;
    Vec3 _velocity;
    double _scale = 1;
    ResourceParams resource;
};

struct DwellingDesc {
    std::optional<std::string> region;
    Vec3 _position;
    Vec3 _rotation;
    Vec3 _velocity;
    double _scale = 1;
    DwellingParams dwelling;
};

struct WorkshopParams {
    std::string region;
    Vec3 position;
    Vec3 rotation;
    std::optional<Occupies> occupies;  // replaces the default whole
    std::optional<Effects> effects;    // replaces the default whole
    Fields further;
};

std::shared_ptr<NPCEntity> createNPC(const NPCParams& params = {});
std::shared_ptr<ResourceEntity> createResource(const ResourceDesc& params = {});
std::shared_ptr<DwellingEntity> createDwelling(const DwellingDesc& params = {});
std::shared_ptr<WorkshopEntity> createWorkshop(const WorkshopParams& params = {});

} // namespace game

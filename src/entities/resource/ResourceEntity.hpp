#pragma once
// A resource site (drawn as a cypress tree) with its stocks. Lives in SiteWorld, marked by its
// `resource` component. Nothing in the game changes the stocks after creation.
#include "src/entities/Entity.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace game {

struct ResourceStock {
    double min = 0;
    double max = 100;
    double current = 100;
    double critical = 0;
    double priority = 0;
    bool operator==(const ResourceStock&) const = default;
};
GAME_VALUE_FIELDS(ResourceStock, min, max, current, critical, priority)

using ResourceStocks = std::vector<std::pair<std::string, ResourceStock>>;

struct ResourceInfo {
    ResourceStocks resources{{"prestige", {}}, {"sesterii", {}}, {"wood", {}}, {"food", {}}};
    Fields extra;  // further fields a creator passed
    bool operator==(const ResourceInfo&) const = default;
};
void to_json(Value& j, const ResourceInfo& r);
void from_json(const Value& j, ResourceInfo& r);

class ResourceEntity final : public EntityOf<ResourceEntity> {
public:
    static constexpr EntityKind kKind = EntityKind::Resource;
    static std::span<const FieldAccess> fieldTable();

    std::optional<std::string> region;
    Vec3 _position;
    Vec3 _rotation;
    Vec3 _velocity;
    double _scale = 1;
    ResourceInfo resource;
};

} // namespace game

#pragma once
// A dwelling (a house). Lives in SiteWorld, marked by its `dwelling` component. Nothing reads the
// `dwelling` record after creation, and dwellings are never targets of NPC decisions.
#include "src/entities/Entity.hpp"

#include <optional>
#include <string>

namespace game {

struct Range {
    double min = 0;
    double max = 1;
    double current = 1;
    bool operator==(const Range&) const = default;
};
GAME_VALUE_FIELDS(Range, min, max, current)

struct DwellingInfo {
    Range health;
    double occupies = 1;  // a plain number, unlike a workshop's
    double cost = 4000;
    Fields extra;  // further fields a creator passed
    bool operator==(const DwellingInfo&) const = default;
};
void to_json(Value& j, const DwellingInfo& d);
void from_json(const Value& j, DwellingInfo& d);

class DwellingEntity final : public EntityOf<DwellingEntity> {
public:
    static constexpr EntityKind kKind = EntityKind::Dwelling;
    static std::span<const FieldAccess> fieldTable();

    std::optional<std::string> region;
    Vec3 _position;
    Vec3 _rotation;
    Vec3 _velocity;
    double _scale = 1;  // stored; dwellings are drawn at full size
    DwellingInfo dwelling;
};

} // namespace game

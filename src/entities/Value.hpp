#pragma once
// Loose values for the open part of entity records: the further fields a creator passes and the
// generic by-name access to every field. Insertion-ordered, like the records they come from.
#include <nlohmann/json.hpp>

#include <map>
#include <string>

// to_json / from_json for a plain struct and the listed members, in the Value flavour of JSON
// (nlohmann's own macro only serves its default flavour).
#define GAME_VALUE_FIELDS(Type, ...)                                                                  \
    inline void to_json(::game::Value& nlohmann_json_j, const Type& nlohmann_json_t) {               \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_TO, __VA_ARGS__))                     \
    }                                                                                                \
    inline void from_json(const ::game::Value& nlohmann_json_j, Type& nlohmann_json_t) {             \
        NLOHMANN_JSON_EXPAND(NLOHMANN_JSON_PASTE(NLOHMANN_JSON_FROM, __VA_ARGS__))                   \
    }

namespace game {

using Value = nlohmann::ordered_json;
// Further fields of a record, by name.
using Fields = std::map<std::string, Value, std::less<>>;

struct Vec3 {
    double x = 0, y = 0, z = 0;
    bool operator==(const Vec3&) const = default;
};

void to_json(Value& j, const Vec3& v);
void from_json(const Value& j, Vec3& v);

} // namespace game

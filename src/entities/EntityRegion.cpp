/*
 * Reads a record's region by its concrete type where that is known, and through its loosely typed
 * extra fields otherwise. The results are views into text the record owns, so they hold only while
 * the record lives and its region is unchanged. The cached tests call the same lookup each time
 * they run, so they follow later changes of the field.
 */
#include "src/entities/EntityRegion.hpp"

#include "src/entities/dwelling/DwellingEntity.hpp"
#include "src/entities/npc/NPCEntity.hpp"
#include "src/entities/resource/ResourceEntity.hpp"
#include "src/entities/workshop/WorkshopEntity.hpp"

#include <map>
#include <string>

namespace game {
namespace {

std::optional<std::string_view> optionalText(const std::optional<std::string>& s) {
    return s ? std::optional<std::string_view>(*s) : std::nullopt;
}

} // namespace

std::optional<std::string_view> regionOf(const Entity& e) {
    if (!e.has("region")) return std::nullopt;
    if (const auto* n = entityAs<NPCEntity>(&e)) return optionalText(n->region);
    if (const auto* r = entityAs<ResourceEntity>(&e)) return optionalText(r->region);
    if (const auto* d = entityAs<DwellingEntity>(&e)) return optionalText(d->region);
    if (const auto* w = entityAs<WorkshopEntity>(&e)) return std::string_view(w->region);
    const auto& extra = e.extra();
    auto it = extra.find("region");
    if (it == extra.end() || !it->second.is_string()) return std::nullopt;
    return std::string_view(it->second.get_ref<const std::string&>());
}

} // namespace game

namespace game {

const EntityTestRef& regionEquals(std::string_view region) {
    static std::map<std::string, EntityTestRef, std::less<>> tests;
    auto it = tests.find(region);
    if (it == tests.end()) {
        // The lambda takes its own copy of the text before the string is moved into the map key,
        // so the order of these two steps matters. A record without a region never matches, not
        // even for an empty `region`.
        std::string text(region);
        auto test = makeTest([text](const Entity& e) { return regionOf(e) == std::string_view(text); });
        it = tests.emplace(std::move(text), std::move(test)).first;
    }
    // Map nodes do not move on insertion, so references returned earlier stay valid.
    return it->second;
}

} // namespace game

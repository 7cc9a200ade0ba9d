#pragma once
// The `region` of any record, read without going through loose values: the region lists test it
// on every add and reindex.
#include "src/entities/Entity.hpp"
#include "src/entities/EntityQuery.hpp"

#include <optional>
#include <string_view>

namespace game {

// The record's region text, or nothing when it has no `region` (or a non-text one).
std::optional<std::string_view> regionOf(const Entity& e);

// The test "`region` equals `region`", one object per region text for the whole run, so that a
// list asking again for the same region gets the same query (a world keeps every query it makes).
const EntityTestRef& regionEquals(std::string_view region);

} // namespace game

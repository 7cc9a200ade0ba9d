#pragma once
// The `region` of any record, read without going through loose values: the region lists test it
// on every add and reindex.
#include "src/game/entities/Entity.hpp"

#include <optional>
#include <string_view>

namespace game {

// The record's region text, or nothing when it has no `region` (or a non-text one).
std::optional<std::string_view> regionOf(const Entity& e);

} // namespace game

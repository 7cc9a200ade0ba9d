/*
 * Hands out bit numbers from one process-wide table that only grows, so a name keeps its bit for
 * the whole run.
 */
#include "src/entities/ComponentRegistry.hpp"

#include <unordered_map>

namespace game {
namespace {

struct Registry {
    std::unordered_map<std::string, int> bits;
    int next = 0;
};

Registry& registry() {
    static Registry r;
    return r;
}

} // namespace

int componentBit(std::string_view name) {
    auto& r = registry();
    if (auto it = r.bits.find(std::string(name)); it != r.bits.end()) return it->second;
    // Tested before the count moves: the 64th name gets bit 63, and a later one is not stored.
    if (r.next >= 64) return kNoComponentBit;
    const int bit = r.next++;
    r.bits.emplace(std::string(name), bit);
    return bit;
}

int findComponentBit(std::string_view name) {
    auto& r = registry();
    auto it = r.bits.find(std::string(name));
    return it == r.bits.end() ? kNoComponentBit : it->second;
}

} // namespace game

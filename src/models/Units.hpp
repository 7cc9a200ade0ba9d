#pragma once
// World-scale constants shared by the terrains and the entity appearances.
namespace game {

struct Units {
    // World units per metre of a modelled size (a 1.8 m figure is 0.9 units tall).
    static constexpr double METER = 0.5;
    // Scale of models placed on the world map.
    static constexpr double WORLDSCALE = 0.5;
};

} // namespace game

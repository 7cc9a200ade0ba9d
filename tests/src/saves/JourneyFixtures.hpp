/*
 * Builds a journey by filling its records directly, for tests to encode, save and compare. The
 * same count of citizens gives the same values on every call, so a test can rebuild the journey it
 * expects from that number alone.
 */
#pragma once
// A small journey with every kind of record and every optional field, built without the worlds.
#include "src/saves/JourneyData.hpp"

namespace game::testing {

inline JourneyData smallJourney(std::size_t citizens = 3) {
    JourneyData j;
    j.clock = {51234.5, 24, 60, 60, 1};
    j.speed = 32;
    j.regionId = "dev";
    j.camera = JourneyCamera{{95, 100, 88}, {5, 0, -2}, 120};
    j.randomState = "1 2 3";
    auto w = std::make_shared<WorkshopEntity>();
    w->region = "dev";
    w->position = {8, 0, 8};
    w->effects = Effects{{"hunger", -0.01}, {"wealth", -0.02}};
    j.workshops.push_back(w);
    auto r = std::make_shared<ResourceEntity>();
    r->region = "dev";
    r->_position = {1, 0, 0};
    j.sites.push_back(r);
    auto d = std::make_shared<DwellingEntity>();
    d->_rotation = {0, 7.853981633974483, 0};  // no region: erased nothing, left absent
    j.sites.push_back(d);
    for (std::size_t i = 0; i < citizens; ++i) {
        auto n = std::make_shared<NPCEntity>();
        n->region = "dev";
        n->name = "Gaius Julius " + std::to_string(i);
        n->male = i % 2 == 0;
        n->position = {0.25 * double(i), 0, -3.5};
        n->age.current = 0.27;
        n->needs[Needs::hunger] = {0.001, 0.81};
        n->desires[Desires::wealth] = {0.0001, 0.33};
        n->health.current = 0.5;
        if (i == 0) n->action = Action{{{"hunger", -0.02}}};
        if (i == 1) n->decision = makeDecision("hunger", true, nullptr, 0.75);
        // Runs parallel to npcs: an index into workshops, or -1 for a citizen with no decision.
        // With fewer than two citizens nobody has one.
        j.decisionTargets.push_back(i == 1 ? 0 : -1);
        j.npcs.push_back(n);
        // Backwards on purpose: three citizens give 2, 1, 0, which differs from the order of the
        // list.
        j.tickOrder.push_back(citizens - 1 - i);
    }
    return j;
}

} // namespace game::testing

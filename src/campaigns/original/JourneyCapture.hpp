#pragma once
// The original campaign's state to and from a journey (src/saves): what is taken when the journey
// is saved and what is put back when it is resumed.
#include "src/entities/npc/TickScheduler.hpp"
#include "src/saves/JourneyData.hpp"

#include <optional>

namespace game {

// Copies everything that decides what the campaign does next, in the worlds' order: the records,
// the order their tickers run in, the clock, the speed, the open region, `camera` and the random
// source. Game thread; plain copies only, so that a worker can encode them meanwhile.
JourneyData captureJourney(const TickScheduler& scheduler, const std::optional<JourneyCamera>& camera);

// Puts a decoded journey's records into the worlds (in its order, with their further fields), and
// sets the clock, the speed, the region and the random source. The NPC units built afterwards
// start their tickers in the worlds' order: `restoreTickOrder` then puts them back in the saved one.
void restoreJourney(JourneyData& journey);
void restoreTickOrder(TickScheduler& scheduler, const JourneyData& journey);

} // namespace game

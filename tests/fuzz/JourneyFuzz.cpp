// The saved journey is a file in the player's folder that a crash, a full disk, another program or
// the player may have changed: whatever it holds, reading it must not crash or hang, a journey it
// accepts must keep every limit, and writing that journey again must read back to the same journey.
#include "tests/fuzz/FuzzTarget.hpp"

#include "src/saves/JourneyCodec.hpp"

#include <spdlog/spdlog.h>

#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] { spdlog::set_level(spdlog::level::off); return true; }();
    (void)quiet;
    using game::JourneyLimits;
    const auto decoded = game::decodeJourney(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!decoded.journey) {
        FUZZ_CHECK(!decoded.error.empty());
        return 0;
    }
    const game::JourneyData& j = *decoded.journey;
    FUZZ_CHECK(j.npcs.size() <= JourneyLimits::kMaxCitizens && j.sites.size() <= JourneyLimits::kMaxSites &&
               j.workshops.size() <= JourneyLimits::kMaxWorkshops);
    FUZZ_CHECK(j.tickOrder.size() == j.npcs.size() && j.decisionTargets.size() == j.npcs.size());
    FUZZ_CHECK(j.speed >= 0 && j.speed <= 1000 && j.clock.hoursInDay >= 1);
    for (std::size_t i = 0; i < j.npcs.size(); ++i) {
        const auto& n = *j.npcs[i];
        FUZZ_CHECK(n.health.current >= 0 && n.health.current <= 1);
        FUZZ_CHECK(n.satisfaction.current >= 0 && n.satisfaction.current <= 1);
        for (std::size_t k = 0; k < 4; ++k) {
            FUZZ_CHECK(n.needs[k].current >= 0 && n.needs[k].current <= 1);
            FUZZ_CHECK(n.desires[k].current >= 0 && n.desires[k].current <= 1);
        }
        if (n.decision) {
            FUZZ_CHECK(j.decisionTargets[i] >= 0 && std::size_t(j.decisionTargets[i]) < j.workshops.size());
            FUZZ_CHECK(n.decision->target == j.workshops[std::size_t(j.decisionTargets[i])]);
        }
    }
    // Written again, it reads back to the same document.
    const std::string document = game::journeyDocument(j);
    const auto again = game::decodeJourney(game::journeyFileAround(document, JourneyLimits::kFormatVersion, 1));
    FUZZ_CHECK(again.journey);
    FUZZ_CHECK(game::journeyDocument(*again.journey) == document);
    return 0;
}

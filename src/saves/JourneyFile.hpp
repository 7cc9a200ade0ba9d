#pragma once
// The saved journey's file in the per-user data folder, beside the settings. A file that cannot
// be read is never trusted and never deleted: the reason is logged ("The saved journey could not
// be read: ...") and the file is kept aside under a new name, so the player (or a bug report) still
// has it and the game starts as if there were none.
#include "src/saves/JourneyCodec.hpp"

#include <filesystem>

namespace game {

inline constexpr const char* kJourneyFileName = "journey.sav";

struct JourneyRead {
    enum class Status { None, Read, Refused } status = Status::None;
    std::optional<JourneyData> journey;
    std::string error;                   // Refused: why
    std::filesystem::path keptAs;        // Refused: where the file went
};

// Reads and checks `file`. A refused file is logged and kept aside.
JourneyRead readJourneyFile(const std::filesystem::path& file);

// Moves `file` to a free name beside it ("journey.sav.unreadable-<time>[-n]") and returns it;
// empty when it could not be moved (it then stays where it is).
std::filesystem::path keepJourneyAside(const std::filesystem::path& file);

} // namespace game

// A child process saves the settings as fast as it can and is killed with SIGKILL at a random moment,
// hundreds of times over. After every kill the stored record must be whole (the one before the kill
// or one the child finished writing, never torn or empty), and a fresh start must read it back.
#include "engine/platform/KeyValueStore.hpp"
#include "state/Stores.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// The record the settings store writes for `debugUnits` over the defaults, the only field changed here.
std::string recordWith(int debugUnits) {
    state::resetStores();
    state::stores().settings.setDebugUnits(debugUnits);
    return state::stores().settings.recordText();
}

// The child: starts as the game does (attach, which reads the record and writes it back), then
// counts debugUnits up from the stored value, one save per step, until it is killed.
[[noreturn]] void saveUntilKilled(const std::filesystem::path& folder, int readyPipe) {
    state::resetStores();
    platform::FileKeyValueStore storage(folder);
    auto& settings = state::stores().settings;
    settings.attachStorage(&storage);
    const char ready = 1;
    if (::write(readyPipe, &ready, 1) != 1) std::_Exit(2);
    for (int units = settings->debugUnits;;) {
        units = units % state::kMaxDebugUnits + 1;
        settings.setDebugUnits(units);
    }
}

} // namespace

TEST(SettingsCrash, AKillAtAnyMomentLeavesAWholeRecordThatTheNextStartReads) {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vellorian-settings-crash-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    const std::filesystem::path record = folder / state::SettingsStore::kStorageKey;
    std::mt19937 random(20261214);
    std::uniform_int_distribution<int> killAfterUs(0, 3000);
    constexpr int kKills = 500;
    int changed = 0;
    for (int round = 0; round < kKills; ++round) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            saveUntilKilled(folder, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        char ready = 0;
        const bool started = ::read(pipeEnds[0], &ready, 1) == 1;
        ::close(pipeEnds[0]);
        // The kill lands anywhere: before, inside or between writes, renames and syncs.
        std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(started) << "round " << round << ": the child did not start";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;

        // Whole: exactly the text the store writes for some count, nothing torn, nothing empty.
        platform::FileKeyValueStore reader(folder);
        const auto text = reader.get(state::SettingsStore::kStorageKey);
        ASSERT_TRUE(text.has_value()) << "round " << round << ": the record is gone";
        const auto json = nlohmann::json::parse(*text, nullptr, false);
        ASSERT_FALSE(json.is_discarded()) << "round " << round << ": torn record: " << *text;
        const int units = json["state"]["debugUnits"].get<int>();
        ASSERT_EQ(*text, recordWith(units)) << "round " << round;

        // The next start reads that very record.
        state::resetStores();
        platform::FileKeyValueStore storage(folder);
        state::stores().settings.attachStorage(&storage);
        ASSERT_EQ(state::stores().settings->debugUnits, units) << "round " << round;
        state::resetStores();
        changed += units != 4;
    }
    EXPECT_GT(changed, 0) << "the children never got a save done: the test killed them too early";
    std::filesystem::remove_all(folder);
}

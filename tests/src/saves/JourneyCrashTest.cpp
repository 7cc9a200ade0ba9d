// A child process saves journeys as fast as it can and is killed with SIGKILL at a random moment,
// hundreds of times over. After every kill the journey's file must be whole -- the one before the
// kill or one the child finished writing, never torn -- and must read back as a journey.
#include "JourneyFixtures.hpp"

#include "src/saves/JourneySaver.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <random>
#include <thread>

#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

[[noreturn]] void saveUntilKilled(const fs::path& file, int readyPipe) {
    game::JourneySaver saver(file);
    const char ready = 1;
    if (::write(readyPipe, &ready, 1) != 1) std::_Exit(2);
    for (std::size_t n = 1;; n = n % 40 + 1) {
        saver.save(game::testing::smallJourney(n));
        saver.flush();
    }
}

} // namespace

TEST(JourneyCrash, AKillAtAnyMomentLeavesAWholeJourney) {
    const fs::path folder = fs::temp_directory_path() / ("vellorian-journey-crash-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path file = folder / game::kJourneyFileName;
    {
        game::JourneySaver first(file);
        first.save(game::testing::smallJourney(41));  // a count the children never write
    }
    std::mt19937 random(20261215);
    std::uniform_int_distribution<int> killAfterUs(0, 6000);
    constexpr int kKills = 500;
    int replaced = 0;
    for (int round = 0; round < kKills; ++round) {
        int pipeEnds[2];
        ASSERT_EQ(::pipe(pipeEnds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeEnds[0]);
            saveUntilKilled(file, pipeEnds[1]);
        }
        ::close(pipeEnds[1]);
        char ready = 0;
        const bool started = ::read(pipeEnds[0], &ready, 1) == 1;
        ::close(pipeEnds[0]);
        // The kill lands anywhere: while encoding, writing, syncing, renaming, or between saves.
        std::this_thread::sleep_for(std::chrono::microseconds(killAfterUs(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(started) << "round " << round;
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round;

        std::ifstream in(file, std::ios::binary);
        ASSERT_TRUE(in) << "round " << round << ": the journey is gone";
        const std::string bytes{std::istreambuf_iterator<char>(in), {}};
        const auto r = game::decodeJourney(bytes);
        ASSERT_TRUE(r.journey) << "round " << round << ": torn journey: " << r.error;
        const std::size_t n = r.journey->npcs.size();
        ASSERT_TRUE(n >= 1 && n <= 41) << "round " << round;
        EXPECT_EQ(bytes, game::encodeJourney(game::testing::smallJourney(n))) << "round " << round;
        replaced += n != 41;
    }
    EXPECT_GT(replaced, 0) << "the children never finished a save: the test killed them too early";
    fs::remove_all(folder);
}

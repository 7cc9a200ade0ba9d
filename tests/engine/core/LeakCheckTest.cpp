// The leak check before a fast exit: in a build with the leak checker, a child that lost a block
// and then ends with std::_Exit must still be reported and fail; one that lost nothing ends cleanly.
#include "engine/core/LeakCheck.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <sys/wait.h>

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kLeakChecker = true;
#elif defined(__has_feature)
constexpr bool kLeakChecker = __has_feature(address_sanitizer);
#else
constexpr bool kLeakChecker = false;
#endif

// Out of line, so no register or stack slot of the caller still holds the block's address.
[[gnu::noinline]] void loseBlock(std::size_t bytes) {
    void* volatile block = std::malloc(bytes);
    static_cast<void>(block);
    block = nullptr;
}

struct FastExitCase {
    const char* name;
    std::size_t lostBytes; // 0: nothing is lost
};

void PrintTo(const FastExitCase& c, std::ostream* out) { *out << c.name; }

class LeakCheckBeforeFastExit : public testing::TestWithParam<FastExitCase> {};

TEST_P(LeakCheckBeforeFastExit, ReportsWhatWasLost) {
    if (!kLeakChecker) GTEST_SKIP() << "built without the leak checker";
    testing::FLAGS_gtest_death_test_style = "threadsafe";
    const FastExitCase c = GetParam();
    auto child = [&] {
        if (c.lostBytes > 0) loseBlock(c.lostBytes);
        core::checkLeaksBeforeFastExit();
        std::_Exit(0);
    };
    if (c.lostBytes > 0) {
        // The checker's exit code, or an abort when the checker is told to abort on errors.
        auto failed = [](int status) { return !(WIFEXITED(status) && WEXITSTATUS(status) == 0); };
        EXPECT_EXIT(child(), failed, "LeakSanitizer: detected memory leaks");
    } else {
        EXPECT_EXIT(child(), testing::ExitedWithCode(0), "");
    }
}

INSTANTIATE_TEST_SUITE_P(Children, LeakCheckBeforeFastExit,
                         testing::Values(FastExitCase{"LostABlock", 4096}, FastExitCase{"LostNothing", 0}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace

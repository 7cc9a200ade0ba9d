/*
 * Checks the file reads, path joining and exit that the host offers, and the fixed application
 * identity. Each test gets a small folder tree on disk with files inside and outside the readable
 * folders, and links that cross between them. Answers never arrive inside the call: a read is
 * finished with waitForReads, then runDue on the event loop delivers its callback. Path joining
 * needs only runDue.
 */
#include "host/app/AppConfig.hpp"
#include "host/app/HostServices.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// <root>/bin is the resource directory, <root>/packages the folder beside it, <root>/data the
// player's data folder with its own packages/, <root>/secret outside all of them.
struct HostFixture : ::testing::Test {
    // The process id keeps test processes that run side by side out of each other's folders.
    fs::path root = fs::temp_directory_path() / ("vellorian-host-" + std::to_string(::getpid()));
    core::ManualClock clock;
    core::EventLoop loop{clock};
    // Declared after the loop it refers to, so it is destroyed before it.
    std::unique_ptr<host::HostServices> host;

    void SetUp() override {
        // A run that was killed may have left a folder under the same process id.
        fs::remove_all(root);
        fs::create_directories(root / "bin" / "sub");
        fs::create_directories(root / "packages");
        fs::create_directories(root / "secret");
        fs::create_directories(root / "data" / "packages");
        write(root / "data" / "packages" / "mine.vell", "PK mine");
        write(root / "data" / "settingsStore", "{}");
        // The length is given because the bytes start with a zero, where a plain C string would
        // end.
        write(root / "bin" / "sub" / "data.bin", std::string("\x00\x01\xff", 3));
        write(root / "bin" / "empty", "");
        write(root / "packages" / "terrain_1024.vell", "PK");
        write(root / "secret" / "key", "s3cret");
        // The two links test opposite directions: link-out lies in bin but leads to a file
        // outside, link-in lies outside but leads to a file in bin.
        fs::create_symlink(root / "secret" / "key", root / "bin" / "link-out");
        fs::create_symlink(root / "bin" / "sub" / "data.bin", root / "secret" / "link-in");
        host = std::make_unique<host::HostServices>(loop, root / "bin", root / "data");
    }
    void TearDown() override { fs::remove_all(root); }

    static void write(const fs::path& p, const std::string& bytes) {
        // The temporary stream is closed at the end of the statement, so the bytes are on file
        // before the next step.
        std::ofstream(p, std::ios::binary) << bytes;
    }

    // Both fields start empty, so a missing answer can be told from an empty file, which sets
    // bytes to a vector of length 0.
    struct Answer {
        std::optional<std::vector<std::uint8_t>> bytes;
        std::optional<std::string> error;
    };
    // Turns the asynchronous read into a plain call. The callbacks write to a local variable by
    // reference, so the answer has to be delivered before this returns; that is what the wait and
    // runDue below are for.
    Answer read(const fs::path& p) {
        Answer a;
        host->readFile(p.string(), [&](std::vector<std::uint8_t> b) { a.bytes = std::move(b); },
                       [&](const std::string& why) { a.error = why; });
        EXPECT_FALSE(a.bytes || a.error) << "answered inside the call";
        // The order matters: the read must be finished before runDue, or there may be no answer
        // due yet.
        host->waitForReads();
        loop.runDue();
        EXPECT_NE(a.bytes.has_value(), a.error.has_value()) << "exactly one answer";
        return a;
    }
};

TEST_F(HostFixture, ReadsEveryByteOfFilesInScope) {
    EXPECT_EQ(read(root / "bin" / "sub" / "data.bin").bytes, (std::vector<std::uint8_t>{0, 1, 255}));
    EXPECT_EQ(read(root / "bin" / "empty").bytes, std::vector<std::uint8_t>{});
    EXPECT_EQ(read(root / "packages" / "terrain_1024.vell").bytes, (std::vector<std::uint8_t>{'P', 'K'}));
    // A link inside the scope to a file inside the scope is fine wherever the link itself lies.
    EXPECT_EQ(read(root / "secret" / "link-in").bytes, (std::vector<std::uint8_t>{0, 1, 255}));
    // The package loader's own form of the path: "../packages/..." joined to the resource directory.
    EXPECT_TRUE(read(root / "bin" / ".." / "packages" / "terrain_1024.vell").bytes);
    // The player's own packages, and only those of their data folder.
    EXPECT_EQ(read(root / "data" / "packages" / "mine.vell").bytes, (std::vector<std::uint8_t>{'P', 'K', ' ', 'm', 'i', 'n', 'e'}));
}

TEST_F(HostFixture, RefusesEverythingElseWithAReason) {
    struct Case { fs::path path; const char* reason; };
    // A path is judged by where it leads, not by how it starts: bin/../secret/key and bin/link-out
    // both begin in bin and end in secret. The data folder itself is closed as well; only its
    // packages folder is open, and going back out of that with ".." is refused. Each reason is
    // only a part of the full message.
    const Case cases[] = {
        {root / "bin" / ".." / "secret" / "key", "not allowed"},
        {root / "bin" / "link-out", "not allowed"},
        {root / "bin" / "missing", "not found"},
        {root / "bin" / "sub", "not a regular file"},
        {"bin/empty", "not absolute"},
        {"/etc/passwd", "not allowed"},
        {root / "data" / "settingsStore", "not allowed"},
        {root / "data" / "packages" / ".." / "settingsStore", "not allowed"},
    };
    for (const auto& c : cases) {
        const auto a = read(c.path);
        ASSERT_TRUE(a.error) << c.path;
        EXPECT_NE(a.error->find(c.reason), std::string::npos) << c.path << ": " << *a.error;
    }
}

TEST_F(HostFixture, LimitedReadRefusesALargerFileAndReadsOneAtTheLimit) {
    write(root / "packages" / "big.vell", std::string(100, 'x'));
    struct Case { std::uint64_t limit; bool read; };
    // The limit is inclusive: the file of 100 bytes is refused at 99 and read at 100.
    for (const Case c : {Case{99, false}, Case{100, true}}) {
        // Stays empty when the read is refused, which is how the two outcomes are told apart.
        std::optional<std::size_t> size;
        std::string error;
        host->readFileLimited((root / "packages" / "big.vell").string(), c.limit,
                              [&](std::vector<std::uint8_t> b) { size = b.size(); }, [&](const std::string& e) { error = e; });
        host->waitForReads();
        loop.runDue();
        EXPECT_EQ(size.has_value(), c.read) << c.limit;
        if (!c.read) {
            EXPECT_NE(error.find("larger than 99"), std::string::npos) << error;
        }
    }
}

TEST_F(HostFixture, ResolvePathJoinsWithoutCheckingAndExitStopsTheLoop) {
    // The callbacks of several calls share these two strings, so each check must come before the
    // next call that could overwrite them.
    std::string result, error;
    host->resolvePath("../packages/terrain_1024.vell", core::HostCommands::kResourceDirectory,
                      [&](std::string r) { result = std::move(r); }, [&](const std::string& e) { error = e; });
    // 3 is not a directory the host accepts here, and the error has to name the number.
    host->resolvePath("x", 3, [&](std::string r) { result = std::move(r); }, [&](const std::string& e) { error = e; });
    // Even a join that reads no file answers only once the loop runs.
    EXPECT_TRUE(result.empty());
    loop.runDue();
    // Paths compare by their parts, without looking at the disk, so this also shows that ".." is
    // kept and not resolved. Whether the file may be read is decided later, by readFile.
    EXPECT_EQ(fs::path(result), root / "bin" / ".." / "packages" / "terrain_1024.vell");
    EXPECT_NE(error.find("3"), std::string::npos);
    host->resolvePath("packages/mine.vell", core::HostCommands::kUserDataDirectory,
                      [&](std::string r) { result = std::move(r); }, [&](const std::string& e) { error = e; });
    loop.runDue();
    EXPECT_EQ(fs::path(result), root / "data" / "packages" / "mine.vell");
    // Without a data folder there is nothing to join to.
    host::HostServices homeless(loop, root / "bin");
    // Clears the message left by directory 3, so that the check below can only see the new one.
    error.clear();
    homeless.resolvePath("packages/mine.vell", core::HostCommands::kUserDataDirectory, [](std::string) {},
                         [&](const std::string& e) { error = e; });
    loop.runDue();
    EXPECT_NE(error.find("no per-user data folder"), std::string::npos) << error;

    // Exit does not end the process here; it leaves a quit request and the exit code on the loop.
    host->exit(0);
    EXPECT_TRUE(loop.quitRequested());
    EXPECT_EQ(loop.exitCode(), 0);
}

// The expected values are written out again, so a change to the configuration fails here until
// both agree.
TEST(AppConfig, IdentityAndWindowAreFixed) {
    const auto& c = host::kAppConfig;
    EXPECT_EQ(c.window.title, "Vellorian Alpha");
    EXPECT_EQ(c.window.label, "main");
    EXPECT_TRUE(c.identifier.ends_with(".vellorian"));
    EXPECT_EQ(c.version, (host::SemanticVersion{0, 0, 1}));
    EXPECT_EQ(host::windowIcon().size(), 1024u);
}

} // namespace

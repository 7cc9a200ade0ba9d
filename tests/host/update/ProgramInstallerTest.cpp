/*
 * Runs the installer on a small prefix built in the temporary folder and compares the files before
 * and after. A test writes an archive, calls install, and then checks either the swapped-in folder
 * or that the old program and its neighbours are as they were. install returns nothing on success
 * and a reason as text on refusal, and the tests look for a part of that reason. The tree lives on
 * disk and is shared by the cases within a test, so loops that change it call SetUp again to start
 * from the old program.
 */
#include "host/update/ProgramInstaller.hpp"
#include "tests/host/update/ZipFixture.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using update_test::readFile;
using update_test::writeZip;
using update_test::ZipEntry;

// A new program that starts: it answers the version check as the real one does.
const std::string kNewProgram = "#!/bin/sh\n[ \"$1\" = --version ] && echo 'Vellorian 0.2.0'\nexit 0\n";

// A prefix as `cmake --install` lays it out, shared with other programs:
//   <root>/bin/other-program               another program's (never the game's to touch)
//   <root>/lib/other.so                    another program's
//   <root>/lib/vellorian/bin/vellorian     the game's program folder, with its manifest
//   <root>/lib/vellorian/packages/terrain.pkg
class ProgramInstallerTest : public ::testing::Test {
protected:
    // Clears the tree before building it, so it can be called again in the middle of a test.
    void SetUp() override {
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
        // Also creates lib and the game's own folder on the way. The files below need them, as
        // opening a stream does not create folders.
        fs::create_directories(folder_);
        fs::create_directories(game_ / "packages");
        std::ofstream(root_ / "bin" / "other-program") << "another program";
        std::ofstream(root_ / "lib" / "other.so") << "another library";
        std::ofstream(folder_ / "vellorian") << "old program";
        std::ofstream(folder_ / "old-only.txt") << "old";
        std::ofstream(game_ / "packages" / "terrain.pkg") << "player data";
        // Lists the two old files as the game's own. Without this list the installer refuses the
        // folder.
        host::ProgramInstaller::writeManifest(folder_, {"vellorian", "old-only.txt"});
    }
    void TearDown() override {
        // Gives the write permission back first. Without it the entries of this folder could not
        // be deleted.
        fs::permissions(game_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root_);
    }

    void expectOthersUntouched() {
        EXPECT_EQ(readFile(root_ / "bin" / "other-program"), "another program");
        EXPECT_EQ(readFile(root_ / "lib" / "other.so"), "another library");
        EXPECT_EQ(readFile(game_ / "packages" / "terrain.pkg"), "player data");
    }
    // Besides the old files, neither working folder may remain: bin.incoming and bin.previous
    // stand next to the program folder, and a refused install must leave no trace of them.
    void expectOldProgramUntouched() {
        EXPECT_EQ(readFile(folder_ / "vellorian"), "old program");
        EXPECT_TRUE(fs::exists(folder_ / "old-only.txt"));
        EXPECT_FALSE(fs::exists(game_ / "bin.incoming"));
        EXPECT_FALSE(fs::exists(game_ / "bin.previous"));
        expectOthersUntouched();
    }
    bool executable(const fs::path& file) {
        return (fs::status(file).permissions() & fs::perms::owner_exec) != fs::perms::none;
    }

    // The process number keeps two runs at the same time out of each other's tree. The paths below
    // are built from this one, so it has to come first.
    fs::path root_ = fs::temp_directory_path() / ("installer-test-" + std::to_string(::getpid()));
    fs::path game_ = root_ / "lib" / "vellorian";
    fs::path folder_ = game_ / "bin";
    host::ProgramInstaller installer_{folder_, "vellorian"};
};

TEST_F(ProgramInstallerTest, SwapsInTheNewFolderAndKeepsTheOldUntilTheNextStart) {
    writeZip(root_ / "p.zip", {{"vellorian", kNewProgram, 0755}, {"data/", "", 0755}, {"data/readme.txt", "hello"}});
    // An empty result means success. The version given has to agree with what the new program
    // prints, here "Vellorian 0.2.0".
    ASSERT_EQ(installer_.install(root_ / "p.zip", {}, "0.2.0"), std::nullopt);

    EXPECT_EQ(readFile(folder_ / "vellorian"), kNewProgram);
    EXPECT_EQ(readFile(folder_ / "data" / "readme.txt"), "hello");
    EXPECT_FALSE(fs::exists(folder_ / "old-only.txt"));  // the old program's own file
    EXPECT_TRUE(executable(folder_ / "vellorian"));
    EXPECT_FALSE(executable(folder_ / "data" / "readme.txt"));
    // The old program is set aside whole under another name, not deleted, until removePreviousCopy
    // is called below.
    EXPECT_EQ(readFile(game_ / "bin.previous" / "vellorian"), "old program");
    // The new folder is the game's as a whole: a later update accepts it.
    EXPECT_EQ(installer_.checkFolder(), std::nullopt);
    expectOthersUntouched();

    installer_.removePreviousCopy();  // the new program has started
    EXPECT_FALSE(fs::exists(game_ / "bin.previous"));
    EXPECT_EQ(readFile(folder_ / "vellorian"), kNewProgram);
}

// Archives made by Windows tools record no Unix mode: the program must still start.
TEST_F(ProgramInstallerTest, AProgramStoredWithoutModeBitsIsMadeExecutable) {
    ZipEntry program{"vellorian", kNewProgram};
    program.unixMode = false;
    // Two ways to arrive without the execute bit: no mode recorded at all, and a recorded mode of
    // 0644.
    for (const auto& entry : {program, ZipEntry{"vellorian", kNewProgram, 0644}}) {
        // The first round has replaced the old program, so the tree is rebuilt before the second.
        SetUp();
        writeZip(root_ / "p.zip", {entry, {"notes.txt", "x", 0644}});
        ASSERT_EQ(installer_.install(root_ / "p.zip", {}, "0.2.0"), std::nullopt);
        ASSERT_TRUE(executable(folder_ / "vellorian"));
        // Only the program gains the bit. Other files keep the mode they were stored with.
        EXPECT_FALSE(executable(folder_ / "notes.txt"));
        // Started without an argument, the script skips its version line and exits with 0, so this
        // shows that the file really runs.
        EXPECT_EQ(std::system((folder_ / "vellorian").string().c_str()), 0);
    }
}

// The program folder is the game's only while it holds nothing else and the player may write it.
TEST_F(ProgramInstallerTest, AFolderThatIsNotWhollyTheGamesIsLeftAlone) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string reason;
        const char* kept;  // the foreign entry, still there afterwards
    };
    // Each row spoils the folder in one way. For the subfolder the expected reason stops at
    // "lib/", so it matches whatever may follow. The last row adds nothing and removes the list
    // instead.
    const Case cases[] = {
        {"a foreign file", [&] { std::ofstream(folder_ / "other-program") << "not the game's"; },
         "holds files the game did not install: other-program", "other-program"},
        {"a foreign file in a subfolder",
         [&] { fs::create_directories(folder_ / "lib"); std::ofstream(folder_ / "lib" / "x.so") << "x"; },
         "holds files the game did not install: lib/", "lib/x.so"},
        {"a foreign link", [&] { fs::create_symlink("/etc/passwd", folder_ / "passwd"); },
         "holds files the game did not install: passwd", "passwd"},
        {"no manifest", [&] { fs::remove(folder_ / host::ProgramInstaller::kManifestName); },
         "has no list of installed files", "vellorian"},
    };
    for (const auto& c : cases) {
        // Must come before arrange, because it deletes the tree and would take the foreign entry
        // with it.
        SetUp();
        c.arrange();
        writeZip(root_ / "p.zip", {{"vellorian", kNewProgram, 0755}});
        const auto error = installer_.install(root_ / "p.zip", {}, "0.2.0");
        ASSERT_TRUE(error) << c.name;
        EXPECT_NE(error->find(c.reason), std::string::npos) << c.name << ": " << *error;
        expectOldProgramUntouched();
        // symlink_status looks at the link itself, so the check is about the link and not about
        // the file it points to.
        EXPECT_TRUE(fs::exists(fs::symlink_status(folder_ / c.kept))) << c.name;
    }
}

// Root writes every folder, so there the attempt runs in a child process as the user "nobody";
// otherwise the folder's write bit is taken away.
TEST_F(ProgramInstallerTest, AFolderThePlayerCannotWriteIsLeftAlone) {
    writeZip(root_ / "p.zip", {{"vellorian", kNewProgram, 0755}});
    std::string error;
    if (::geteuid() == 0) {
        int out[2];
        ASSERT_EQ(::pipe(out), 0);
        // Giving up root cannot be undone, so only a child does it. The parent keeps its rights
        // and can still clean up the tree.
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(out[0]);
            // The group is changed first, because after setuid the process would no longer be
            // allowed to. Exit code 2 tells the parent that the switch failed.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
            const auto refusal = installer_.install(root_ / "p.zip", {}, "0.2.0");
            // An install that went through sends an empty text, and the search for the reason at
            // the end then fails.
            const std::string text = refusal ? *refusal : std::string();
            (void)!::write(out[1], text.data(), text.size());
            ::_exit(0);
        }
        ::close(out[1]);
        char buffer[512];
        // Reads until the end of the pipe, which comes only once each writing end is closed, the
        // parent's own included. Reading before waitpid also means the child cannot get stuck on a
        // full pipe.
        for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) error.append(buffer, static_cast<std::size_t>(n));
        ::close(out[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child could not become \"nobody\"";
    } else {
        // The bit is taken from the folder that holds the program folder, because the swap creates
        // and renames entries there.
        fs::permissions(game_, fs::perms::owner_write, fs::perm_options::remove);
        const auto refusal = installer_.install(root_ / "p.zip", {}, "0.2.0");
        // Put back before anything is checked, so the tree can be removed whatever the outcome.
        fs::permissions(game_, fs::perms::owner_write, fs::perm_options::add);
        if (refusal) error = *refusal;
    }
    EXPECT_NE(error.find("is not writable"), std::string::npos) << error;
    expectOldProgramUntouched();
}

TEST_F(ProgramInstallerTest, ANewProgramThatDoesNotStartIsNeverSwappedIn) {
    struct Case {
        const char* name;
        std::string program;
        std::string reason;
    };
    // Exit code 3, a file that cannot be executed, version 0.1.9 instead of 0.2.0, and no answer
    // at all must end in the same refusal. The "\x7f" is a string of its own because the E after
    // it would otherwise be read as part of the number. exec makes the sleep replace the shell, so
    // no second process is left behind it.
    const Case cases[] = {
        {"exits at once", "#!/bin/sh\nexit 3\n", "the new program failed its version check"},
        {"not a program", "\x7f" "ELF garbage", "the new program failed its version check"},
        {"another version", "#!/bin/sh\necho 'Vellorian 0.1.9'\n", "the new program failed its version check"},
        {"never answers", "#!/bin/sh\nexec sleep 60\n", "the new program failed its version check"},
    };
    for (const auto& c : cases) {
        SetUp();
        writeZip(root_ / "p.zip", {{"vellorian", c.program, 0755}});
        // Half a second instead of the default limit, so the program that sleeps for a minute does
        // not hold up the test.
        const auto error = installer_.install(root_ / "p.zip", {.versionCheckTimeout = std::chrono::milliseconds(500)},
                                              "0.2.0");
        ASSERT_TRUE(error) << c.name;
        EXPECT_NE(error->find(c.reason), std::string::npos) << c.name << ": " << *error;
        // The new files had to be unpacked before they could be tried, so this also shows that
        // they were cleared away again.
        expectOldProgramUntouched();
    }
}

TEST_F(ProgramInstallerTest, RefusesUnsafeOrIncompleteArchivesAndLeavesTheProgramAsItWas) {
    // A program that would be accepted. Rows that include it can be refused only for their other
    // entries or for the limits.
    const ZipEntry program{"vellorian", kNewProgram, 0755};
    struct Case {
        const char* name;
        std::vector<ZipEntry> entries;
        std::string reason;
        host::InstallLimits limits = {};
    };
    // "data/../../x" goes down one folder and up two, so it ends outside. 0120777 is the Unix mode
    // of a symbolic link. A manifest in the archive could claim other files as the game's. The
    // last two rows just pass their limits: 5000 bytes against 4000, and three entries against
    // two.
    const Case cases[] = {
        {"parent folder", {program, {"../packages/terrain.pkg", "overwritten"}}, "unsafe entry name"},
        {"nested parent folder", {program, {"data/../../x", "x"}}, "unsafe entry name"},
        {"absolute path", {program, {"/tmp/evil", "x"}}, "unsafe entry name"},
        {"backslash", {program, {"data\\..\\x", "x"}}, "unsafe entry name"},
        {"drive letter", {program, {"C:evil", "x"}}, "unsafe entry name"},
        {"symbolic link", {program, {"link", "/etc", 0120777}}, "neither a file nor a folder"},
        {"no program", {{"readme.txt", "x"}}, "does not hold the program"},
        {"program is a folder", {{"vellorian/", "", 0755}}, "does not hold the program"},
        {"a manifest of its own", {program, {host::ProgramInstaller::kManifestName, "other-program\n"}},
         "unsafe entry name"},
        {"too large unpacked", {program, {"big", std::string(5000, 'x')}}, "more than allowed", {.maxTotalBytes = 4000}},
        {"too many entries", {program, {"a", "a"}, {"b", "b"}}, "too many entries", {.maxEntries = 2}},
    };
    // The tree is not rebuilt between these cases: each refusal has to leave it fit for the next
    // one.
    for (const auto& c : cases) {
        writeZip(root_ / "p.zip", c.entries);
        const auto error = installer_.install(root_ / "p.zip", c.limits, "0.2.0");
        ASSERT_TRUE(error) << c.name;
        EXPECT_NE(error->find(c.reason), std::string::npos) << c.name << ": " << *error;
        expectOldProgramUntouched();
        EXPECT_FALSE(fs::exists("/tmp/evil")) << c.name;
    }
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before install opens the file.
    std::ofstream(root_ / "p.zip") << "not a zip at all";
    const auto error = installer_.install(root_ / "p.zip", {}, "0.2.0");
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("not a readable ZIP"), std::string::npos) << *error;
    expectOldProgramUntouched();
}

} // namespace

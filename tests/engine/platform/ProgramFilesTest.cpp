// What replacing an installed program asks of the system: who installed a file, and the program's
// own path through a link.
#include "engine/platform/ProgramFiles.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// dpkg's database as a folder of "<package>[:<arch>].list" files, one installed path a line.
TEST(ProgramFilesTest, APackageManagersFileIsToldByItsPackagesList) {
    // The process id keeps parallel runs apart, and the lookup takes the folder as an argument, so
    // the system's real database plays no part.
    const fs::path db = fs::temp_directory_path() / ("dpkg-info-" + std::to_string(::getpid()));
    fs::remove_all(db);
    fs::create_directories(db);
    // As in dpkg's own lists, folders are listed beside files, which is why the row asking for
    // /usr/lib/vellorian/bin expects true.
    std::ofstream(db / "vellorian.list") << "/.\n/usr\n/usr/lib/vellorian/bin\n/usr/lib/vellorian/bin/vellorian\n";
    std::ofstream(db / "other:amd64.list") << "/usr/lib/other/bin/other\n";
    std::ofstream(db / "vellorian-data.list") << "/usr/lib/vellorian-data/bin/vellorian\n";
    struct Case {
        const char* file;
        const char* package;
        bool managed;
    };
    // Both the package and the whole path must match: "vellorian" may not pick up
    // vellorian-data.list, though the name begins alike, while "other" must find other:amd64.list.
    const Case cases[] = {
        {"/usr/lib/vellorian/bin/vellorian", "vellorian", true},
        {"/usr/lib/other/bin/other", "other", true},  // a list named with its architecture
        {"/usr/lib/other/bin/other", "vellorian", false},
        {"/usr/lib/vellorian-data/bin/vellorian", "vellorian", false},  // another package's list
        {"/usr/lib/vellorian/bin", "vellorian", true},
        {"/home/player/.local/lib/vellorian/bin/vellorian", "vellorian", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::installedByPackageManager(c.file, c.package, db), c.managed) << c.file << " " << c.package;
    // Without a database, as on systems that don't use dpkg, no file counts as managed.
    EXPECT_FALSE(platform::installedByPackageManager("/usr/lib/vellorian/bin/vellorian", "vellorian", db / "missing"));
    fs::remove_all(db);
}

TEST(ProgramFilesTest, TheRunningProgramIsNamedWithLinksResolved) {
    const fs::path self = platform::runningExecutable();
    ASSERT_FALSE(self.empty());
    // canonical() resolves every link, so equality means none was left in the path.
    EXPECT_EQ(self, fs::canonical(self));
    // The name of the test binary; renaming its build target means changing this too.
    EXPECT_EQ(self.filename(), "platform_tests");
}

TEST(ProgramFilesTest, AProgramsOutputComesBackOnlyWhenItEndsWell) {
    std::string error;
    // The output comes back unaltered, with echo's final newline.
    EXPECT_EQ(platform::runForOutput("/bin/echo", {"Vellorian", "0.2.0"}, std::chrono::seconds(20), error),
              "Vellorian 0.2.0\n");
    EXPECT_FALSE(platform::runForOutput("/bin/false", {}, std::chrono::seconds(20), error));
    EXPECT_NE(error.find("exited with status 1"), std::string::npos) << error;
    // A program that never started is reported differently from one that ran and returned a
    // failure status.
    EXPECT_FALSE(platform::runForOutput("/nonexistent/program", {}, std::chrono::seconds(20), error));
    EXPECT_NE(error.find("cannot start"), std::string::npos) << error;
    // The 60-second sleep far exceeds the 200 ms limit, so only the time limit can end this call
    // early.
    EXPECT_FALSE(platform::runForOutput("/bin/sleep", {"60"}, std::chrono::milliseconds(200), error));
    EXPECT_NE(error.find("did not answer within 200 ms"), std::string::npos) << error;
}

} // namespace

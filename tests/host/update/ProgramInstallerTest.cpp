#include "host/update/ProgramInstaller.hpp"
#include "tests/host/update/ZipFixture.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using update_test::readFile;
using update_test::writeZip;
using update_test::ZipEntry;

// An installed program: <root>/bin/vellorian (the old one) and <root>/packages/terrain.pkg.
class ProgramInstallerTest : public ::testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
        fs::create_directories(root_ / "packages");
        std::ofstream(root_ / "bin" / "vellorian") << "old program";
        std::ofstream(root_ / "bin" / "old-only.txt") << "old";
        std::ofstream(root_ / "packages" / "terrain.pkg") << "player data";
    }
    void TearDown() override { fs::remove_all(root_); }

    void expectOldProgramUntouched() {
        EXPECT_EQ(readFile(root_ / "bin" / "vellorian"), "old program");
        EXPECT_TRUE(fs::exists(root_ / "bin" / "old-only.txt"));
        EXPECT_FALSE(fs::exists(root_ / "bin.incoming"));
        EXPECT_FALSE(fs::exists(root_ / "bin.previous"));
        EXPECT_EQ(readFile(root_ / "packages" / "terrain.pkg"), "player data");
    }

    fs::path root_ = fs::temp_directory_path() / ("installer-test-" + std::to_string(::getpid()));
    host::ProgramInstaller installer_{root_ / "bin", "vellorian"};
};

TEST_F(ProgramInstallerTest, SwapsInTheNewFolderAndKeepsTheOldUntilTheNextStart) {
    writeZip(root_ / "p.zip", {{"vellorian", "new program", 0755}, {"data/", "", 0755}, {"data/readme.txt", "hello"}});
    ASSERT_EQ(installer_.install(root_ / "p.zip"), std::nullopt);

    EXPECT_EQ(readFile(root_ / "bin" / "vellorian"), "new program");
    EXPECT_EQ(readFile(root_ / "bin" / "data" / "readme.txt"), "hello");
    EXPECT_FALSE(fs::exists(root_ / "bin" / "old-only.txt"));
    const auto perms = fs::status(root_ / "bin" / "vellorian").permissions();
    EXPECT_NE(perms & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(fs::status(root_ / "bin" / "data" / "readme.txt").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(readFile(root_ / "packages" / "terrain.pkg"), "player data");
    EXPECT_EQ(readFile(root_ / "bin.previous" / "vellorian"), "old program");

    installer_.removePreviousCopy();  // the new program has started
    EXPECT_FALSE(fs::exists(root_ / "bin.previous"));
    EXPECT_EQ(readFile(root_ / "bin" / "vellorian"), "new program");
}

TEST_F(ProgramInstallerTest, RefusesUnsafeOrIncompleteArchivesAndLeavesTheProgramAsItWas) {
    const ZipEntry program{"vellorian", "new program", 0755};
    struct Case {
        const char* name;
        std::vector<ZipEntry> entries;
        std::string reason;
        host::InstallLimits limits = {};
    };
    const Case cases[] = {
        {"parent folder", {program, {"../packages/terrain.pkg", "overwritten"}}, "unsafe entry name"},
        {"nested parent folder", {program, {"data/../../x", "x"}}, "unsafe entry name"},
        {"absolute path", {program, {"/tmp/evil", "x"}}, "unsafe entry name"},
        {"backslash", {program, {"data\\..\\x", "x"}}, "unsafe entry name"},
        {"drive letter", {program, {"C:evil", "x"}}, "unsafe entry name"},
        {"symbolic link", {program, {"link", "/etc", 0120777}}, "neither a file nor a folder"},
        {"no program", {{"readme.txt", "x"}}, "does not hold the program"},
        {"program is a folder", {{"vellorian/", "", 0755}}, "does not hold the program"},
        {"too large unpacked", {program, {"big", std::string(5000, 'x')}}, "more than allowed", {.maxTotalBytes = 4000}},
        {"too many entries", {program, {"a", "a"}, {"b", "b"}}, "too many entries", {.maxEntries = 2}},
    };
    for (const auto& c : cases) {
        writeZip(root_ / "p.zip", c.entries);
        const auto error = installer_.install(root_ / "p.zip", c.limits);
        ASSERT_TRUE(error) << c.name;
        EXPECT_NE(error->find(c.reason), std::string::npos) << c.name << ": " << *error;
        expectOldProgramUntouched();
        EXPECT_FALSE(fs::exists("/tmp/evil")) << c.name;
    }
    std::ofstream(root_ / "p.zip") << "not a zip at all";
    const auto error = installer_.install(root_ / "p.zip");
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("not a readable ZIP"), std::string::npos) << *error;
    expectOldProgramUntouched();
}

} // namespace

/*
 * Checks that a file-backed key-value store keeps one file per key in its folder, replaces values
 * through a temporary file and refuses keys that could lead elsewhere. Each test works in its own
 * TempFolder.
 */
#include "engine/platform/KeyValueStore.hpp"

#include <filesystem>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Named after the process and the running test, so parallel runs do not collide. It must be
// created inside a test, since current_test_info() is null outside one.
struct TempFolder {
    fs::path path = fs::temp_directory_path() / ("vellorian-kv-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id may have left; the store creates the
    // folder itself.
    TempFolder() { fs::remove_all(path); }
    ~TempFolder() { fs::remove_all(path); }
};

TEST(FileKeyValueStore, CreatesItsFolderAndRoundTripsValues) {
    TempFolder dir;
    platform::FileKeyValueStore kv(dir.path / "nested" / "data");
    ASSERT_TRUE(kv.available());
    EXPECT_FALSE(kv.get("settingsStore").has_value());
    ASSERT_TRUE(kv.set("settingsStore", "{\"a\":1}"));
    // An empty value is still a value: get() must return "", not the nullopt of an unknown key.
    ASSERT_TRUE(kv.set("settingsStore", ""));
    EXPECT_EQ(kv.get("settingsStore"), "");
    EXPECT_FALSE(fs::exists(dir.path / "nested" / "data" / "settingsStore.tmp"));
}

TEST(FileKeyValueStore, FailedWriteLeavesThePreviousValueIntact) {
    TempFolder dir;
    platform::FileKeyValueStore kv(dir.path);
    ASSERT_TRUE(kv.set("settingsStore", "old"));
    fs::create_directory(dir.path / "settingsStore.tmp");  // the temporary file cannot be created
    std::string why;
    EXPECT_FALSE(kv.set("settingsStore", "new", &why));
    EXPECT_NE(why.find("settingsStore.tmp"), std::string::npos);
    EXPECT_EQ(kv.get("settingsStore"), "old");
}

TEST(FileKeyValueStore, KeysCannotNameFilesOutsideTheFolder) {
    TempFolder dir;
    platform::FileKeyValueStore kv(dir.path / "store");
    for (const char* key : {"../escape", "a/b", "", ".hidden", "..", "x\\y"}) {
        std::string why;
        EXPECT_FALSE(kv.set(key, "v", &why)) << key;
        EXPECT_FALSE(kv.get(key).has_value()) << key;
    }
    // From the folder "store", the key "../escape" would land here.
    EXPECT_FALSE(fs::exists(dir.path / "escape"));
}

TEST(FileKeyValueStore, FolderThatCannotBeMadeIsUnavailable) {
    TempFolder dir;
    fs::create_directories(dir.path);
    { std::FILE* f = std::fopen((dir.path / "file").c_str(), "w"); std::fclose(f); }
    // A regular file stands where the parent folder should be, so creation fails even for root,
    // whom permissions would not stop.
    platform::FileKeyValueStore kv(dir.path / "file" / "sub");
    EXPECT_FALSE(kv.available());
    EXPECT_FALSE(kv.set("k", "v"));
}

} // namespace

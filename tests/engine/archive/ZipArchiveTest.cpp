// Reading entries of ZIP archives in memory, including the files a hostile package would be.
#include "engine/archive/ZipArchive.hpp"
#include "tests/support/ZipFixture.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>

namespace fs = std::filesystem;
using namespace ziptest;
using archive::ArchiveErrorCode;

namespace {

struct ZipArchiveTest : ::testing::Test {
    // The process id keeps test processes that run at the same time out of each other's directory,
    // which TearDown deletes whole.
    fs::path dir = fs::temp_directory_path() / ("vellorian-zip-" + std::to_string(::getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    // Each call names the same file, so a test works on the returned bytes and must not expect an
    // earlier archive to stay on disk.
    Bytes zip(const std::vector<Entry>& entries) { return writeZip(dir / "t.zip", entries); }

    // Exactly one alternative comes back, the entries or an error, so each test checks which one
    // it holds before reading it.
    static std::variant<archive::Extracted, archive::ArchiveError> extract(const Bytes& z, std::vector<std::string> names,
                                                                          archive::ArchiveLimits limits = {}) {
        return archive::extractEntries(z, names, limits);
    }
};

TEST_F(ZipArchiveTest, FindsEntriesByTheirExactFullPath) {
    const Bytes albedo = solidPng(2, 2, 200, 10, 10);
    const Bytes text = bytesOf(std::string(5000, 'a'));
    const Bytes z = zip({{"DefaultMaterial_Albedo.jpg", albedo, false},
                         {"notes.txt", text, true},
                         {"maps/1024x1024_normalmap.png", bytesOf("nested")},
                         {"secret.bin", bytesOf("hidden"), true, "pw"}});  // never asked for: ignored
    // An expected value of nullopt means the entry is absent. That differs from an entry that is
    // present but holds zero bytes.
    struct Case { std::string name; std::optional<Bytes> expected; };
    const std::vector<Case> cases = {
        {"DefaultMaterial_Albedo.jpg", albedo},       // stored
        {"notes.txt", text},                          // deflated
        {"1024x1024_normalmap.png", std::nullopt},    // lies inside a folder
        {"maps/1024x1024_normalmap.png", bytesOf("nested")},
        {"defaultmaterial_albedo.jpg", std::nullopt}, // case matters
        {"", std::nullopt},
    };
    std::vector<std::string> names;
    for (const auto& c : cases) names.push_back(c.name);
    auto r = extract(z, names);
    // The streamed message is evaluated only when the assertion fails, and then the variant does
    // hold the error, so std::get does not throw on success.
    ASSERT_TRUE(std::holds_alternative<archive::Extracted>(r)) << std::get<archive::ArchiveError>(r).message;
    const auto& got = std::get<archive::Extracted>(r);
    // A name that is not found still takes a slot in the result. Six names give six results in
    // request order, which is what lets the loop below pair them by index.
    ASSERT_EQ(got.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(got[i].name, cases[i].name);
        EXPECT_EQ(got[i].bytes, cases[i].expected) << cases[i].name;
    }
    // No names: the archive is still checked, nothing is inflated.
    auto none = extract(z, {});
    // An empty request is a success with an empty list, not an error.
    ASSERT_TRUE(std::holds_alternative<archive::Extracted>(none));
    EXPECT_TRUE(std::get<archive::Extracted>(none).empty());
}

TEST_F(ZipArchiveTest, ReadsAZip64Archive) {
    const Bytes data = bytesOf("far albedo bytes");
    // This archive comes straight from the fixture as bytes and does not pass through zip() or the
    // temporary directory.
    auto r = extract(zip64Archive("DefaultMaterial_Albedo.jpg", data), {"DefaultMaterial_Albedo.jpg"});
    ASSERT_TRUE(std::holds_alternative<archive::Extracted>(r)) << std::get<archive::ArchiveError>(r).message;
    EXPECT_EQ(std::get<archive::Extracted>(r).at(0).bytes, data);
}

TEST_F(ZipArchiveTest, RefusesHostileArchivesWithANamedCause) {
    const Bytes small = bytesOf(std::string(4000, 'x'));
    const Bytes zeros(16 * archive::kMiB, 0);  // deflates to a few KiB
    // Writes a valid archive first and then edits its bytes in place, so that each case differs
    // from a good archive in one respect.
    auto patched = [&](std::vector<Entry> entries, auto patch) {
        Bytes z = zip(entries);
        patch(z);
        return z;
    };
    Bytes plain = zip({{"a.png", small}});
    // A ZIP's directory and end record lie at its end. The first half therefore lacks them, and
    // the expected cause is NotAZip rather than Corrupt.
    Bytes truncated(plain.begin(), plain.begin() + std::ptrdiff_t(plain.size() / 2));
    struct Case {
        const char* what;
        Bytes archive;
        ArchiveErrorCode code;
        // Cases that give no limits run under the defaults; just the archive limit case sets its
        // own.
        archive::ArchiveLimits limits{};
    };
    // The size cases set a declared size against the real one: 100 or 9000 against 4000 bytes, and
    // 1000 against 16 MiB. The 300 MiB claim also differs from its 4000 bytes, yet must give
    // EntryTooLarge, so the limit has to be applied to the declared size before the contents are
    // compared with it. In the checksum case one byte changes value and all lengths stay the same.
    const std::vector<Case> cases = {
        {"empty file", {}, ArchiveErrorCode::NotAZip},
        {"text, not a ZIP", bytesOf(std::string(200, 'z')), ArchiveErrorCode::NotAZip},
        {"cut in half", truncated, ArchiveErrorCode::NotAZip},
        {"over the archive limit", plain, ArchiveErrorCode::ArchiveTooLarge, {.maxArchiveBytes = 100}},
        {"encrypted entry", zip({{"a.png", small, true, "secret"}}), ArchiveErrorCode::Encrypted},
        {"bzip2 method", patched({{"a.png", small, false}}, [](Bytes& z) { declareMethod(z, 12); }),
         ArchiveErrorCode::UnsupportedMethod},
        {"declares less than it holds (stored)", patched({{"a.png", small, false}}, [](Bytes& z) { declareSize(z, 100); }),
         ArchiveErrorCode::SizeMismatch},
        {"declares more than it holds (deflate)", patched({{"a.png", small}}, [](Bytes& z) { declareSize(z, 9000); }),
         ArchiveErrorCode::SizeMismatch},
        {"deflate bomb declaring 1000 bytes", patched({{"a.png", zeros}}, [](Bytes& z) { declareSize(z, 1000); }),
         ArchiveErrorCode::SizeMismatch},
        {"damaged data (checksum)",
         patched({{"a.png", small, false}}, [](Bytes& z) { *std::find(z.begin(), z.end(), std::uint8_t('x')) = 'y'; }),
         ArchiveErrorCode::Corrupt},
        {"declares 300 MiB", patched({{"a.png", small}}, [](Bytes& z) { declareSize(z, 300 * archive::kMiB); }),
         ArchiveErrorCode::EntryTooLarge},
    };
    for (const auto& c : cases) {
        auto r = extract(c.archive, {"a.png"}, c.limits);
        // Stops at the first archive that is accepted, since there would be no error to read
        // below.
        ASSERT_TRUE(std::holds_alternative<archive::ArchiveError>(r)) << c.what;
        const auto& e = std::get<archive::ArchiveError>(r);
        EXPECT_EQ(e.code, c.code) << c.what << ": " << archive::errorCodeName(e.code) << " (" << e.message << ")";
        EXPECT_FALSE(e.message.empty()) << c.what;
    }
}

} // namespace

/*
 * Checks how the settings store reads, repairs and writes back its saved record, mostly by
 * comparing the exact JSON text. A fixture test puts a record into an in-memory storage, attaches
 * it to the store, and then looks at both the values in memory and the text written back. The
 * stores are shared by the whole process, so they are reset at the start and end of each test. The
 * last two tests attach no storage: they look at the record text and the language tables directly.
 */
#include "engine/core/Log.hpp"
#include "engine/platform/KeyValueStore.hpp"
#include "state/Language.hpp"
#include "state/Stores.hpp"

#include <gtest/gtest.h>
#include <map>

namespace {

// Compared character by character, so field order and number form count: 1 must not become 1.0. A
// new setting or a changed default has to be entered here and in the other full records below.
constexpr const char* kDefaults =
    R"({"state":{"debug":true,"debugUnits":4,"renderResolution":1,"smaa":true,"musicVolume":0.25,"sfxVolume":0.5,"language":"en"},"version":0})";

// An in-memory key-value store whose writes can be made to fail.
struct FakeStorage final : platform::KeyValueStore {
    std::map<std::string, std::string> values;
    bool isAvailable = true;
    bool failWrites = false;
    // Counts attempts, failed ones included.
    int writes = 0;
    // Only this answer reflects isAvailable; set would still store a value. A count of zero writes
    // therefore shows that the settings store itself held back.
    bool available() const override { return isAvailable; }
    std::optional<std::string> get(const std::string& key) const override {
        auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional(it->second);
    }
    bool set(const std::string& key, const std::string& value, std::string* error) override {
        ++writes;
        // A failed write leaves the old value in place, and the reason goes out only if the caller
        // passed somewhere to put it.
        if (failWrites) {
            if (error) *error = "disk full";
            return false;
        }
        values[key] = value;
        return true;
    }
};

struct SettingsFixture : ::testing::Test {
    void SetUp() override { state::resetStores(); }
    // The store may hold a pointer to the storage member, which dies with the fixture, so the
    // reset happens here while that member is still alive.
    void TearDown() override { state::resetStores(); }
    // Bound when the fixture is built, before SetUp runs, so resetStores has to keep the store at
    // the same address.
    state::SettingsStore& settings = state::stores().settings;
    FakeStorage storage;
    core::LogCapture log;
    // Looking up a missing key adds an empty entry, so call this only once a record is expected to
    // be there.
    std::string stored() { return storage.values["settingsStore"]; }
    // The text must be in place before attaching, since attaching is what reads it. A test may
    // load more than once.
    void load(std::string text) {
        storage.values["settingsStore"] = std::move(text);
        settings.attachStorage(&storage);
    }
};

TEST_F(SettingsFixture, FirstStartWritesTheDefaultRecordAtOnce) {
    settings.attachStorage(&storage);
    EXPECT_EQ(stored(), kDefaults);
    EXPECT_EQ(settings.state(), state::SettingsState{});
}

TEST_F(SettingsFixture, PartialRecordIsMergedOverDefaultsAndRewrittenWhole) {
    load(R"({"state":{"musicVolume":0.8},"version":0})");
    EXPECT_EQ(settings->musicVolume, 0.8);
    EXPECT_EQ(settings->sfxVolume, 0.5);
    EXPECT_EQ(stored(),
              R"({"state":{"debug":true,"debugUnits":4,"renderResolution":1,"smaa":true,"musicVolume":0.8,"sfxVolume":0.5,"language":"en"},"version":0})");
}

TEST_F(SettingsFixture, UnknownFieldsAreKeptAndWrittenBackAfterTheKnownOnes) {
    // The unknown fields surround a known one here, but come out after all the known ones, in
    // their own order and with nested values intact.
    load(R"({"state":{"volumeLegacy":3,"language":"fr","nested":{"a":[1,2]}},"version":0})");
    EXPECT_EQ(settings->language, "fr");
    settings.setSmaa(false);
    EXPECT_EQ(stored(),
              R"({"state":{"debug":true,"debugUnits":4,"renderResolution":1,"smaa":false,"musicVolume":0.25,"sfxVolume":0.5,"language":"fr","volumeLegacy":3,"nested":{"a":[1,2]}},"version":0})");
}

TEST_F(SettingsFixture, AnotherVersionIsReplacedByTheDefaultsWithOneLoggedError) {
    // The 0.8 must not survive: a record of another version is dropped as a whole, not merged.
    load(R"({"state":{"musicVolume":0.8},"version":1})");
    EXPECT_EQ(settings->musicVolume, 0.25);
    EXPECT_EQ(stored(), kDefaults);
    EXPECT_EQ(log.count("State loaded from storage couldn't be migrated since no migrate function was provided"), 1u);
}

TEST_F(SettingsFixture, TextThatIsNotJsonStaysUntilTheFirstChange) {
    load("{not json");
    EXPECT_EQ(settings.state(), state::SettingsState{});
    // Attaching leaves unreadable text alone, unlike a partial record, which is rewritten at once.
    // The first setter then replaces it with a full record.
    EXPECT_EQ(stored(), "{not json");
    settings.setMusicVolume(0.35);
    EXPECT_EQ(stored(),
              R"({"state":{"debug":true,"debugUnits":4,"renderResolution":1,"smaa":true,"musicVolume":0.35,"sfxVolume":0.5,"language":"en"},"version":0})");
}

TEST_F(SettingsFixture, WrongTypesFallBackToDefaultsAndNumbersAreClampedIntoTheScreensRanges) {
    // A value of the wrong type takes the default, while a number out of range takes the nearest
    // limit: 1e12 units become 8192, a resolution of 0 becomes 0.25 and a volume of -2 becomes 0.
    load(R"({"state":{"debug":"yes","debugUnits":1e12,"renderResolution":0,"smaa":1,"musicVolume":-2,"sfxVolume":"loud","language":7},"version":0})");
    const auto& s = settings.state();
    EXPECT_TRUE(s.debug);
    EXPECT_EQ(s.debugUnits, 8192);
    EXPECT_EQ(s.renderResolution, 0.25);
    EXPECT_TRUE(s.smaa);
    EXPECT_EQ(s.musicVolume, 0);
    EXPECT_EQ(s.sfxVolume, 0.5);
    EXPECT_EQ(s.language, "en");
    // The opposite ends: -5 units become 0, a resolution of 9 becomes 2 and a volume of 3 becomes
    // 1.
    load(R"({"state":{"debugUnits":-5,"renderResolution":9,"musicVolume":3},"version":0})");
    EXPECT_EQ(settings->debugUnits, 0);
    EXPECT_EQ(settings->renderResolution, 2);
    EXPECT_EQ(settings->musicVolume, 1);
}

TEST_F(SettingsFixture, EverySetterCallWritesEvenWithAnEqualValue) {
    settings.attachStorage(&storage);
    // Taken after attaching, because attaching already writes the default record.
    const int before = storage.writes;
    settings.setDebugUnits(4);
    settings.setDebugUnits(4);
    EXPECT_EQ(storage.writes, before + 2);
}

TEST_F(SettingsFixture, FailedWriteKeepsTheValueInMemoryAndTheNextSetterWritesAgain) {
    settings.attachStorage(&storage);
    storage.failWrites = true;
    settings.setMusicVolume(0.9);
    EXPECT_EQ(settings->musicVolume, 0.9);
    EXPECT_EQ(stored(), kDefaults);
    EXPECT_EQ(log.count("disk full"), 1u);
    storage.failWrites = false;
    settings.setSfxVolume(0.1);
    // Each save writes the whole record, so the 0.9 that failed to reach the storage goes out
    // together with the new 0.1.
    EXPECT_NE(stored().find("\"musicVolume\":0.9,\"sfxVolume\":0.1"), std::string::npos);
}

TEST_F(SettingsFixture, UnavailableStorageWorksInMemoryAndWarnsOnEverySetterCall) {
    storage.isAvailable = false;
    settings.attachStorage(&storage);
    settings.setDebug(false);
    settings.setDebug(true);
    EXPECT_EQ(storage.writes, 0);
    // Two setters, two warnings: attaching adds none that names the record.
    EXPECT_EQ(log.count("'settingsStore'"), 2u);
}

TEST(SettingsRecord, NumbersUseTheShortestFormThatReadsBack) {
    state::resetStores();
    auto& settings = state::stores().settings;
    // In doubles this sum is not 0.3, and all 17 digits are needed to read the same value back.
    // The comma in the search for the volume below rules out 1.0.
    settings.setRenderResolution(0.1 + 0.2);
    settings.setMusicVolume(1);
    const auto text = settings.recordText();
    EXPECT_NE(text.find("\"renderResolution\":0.30000000000000004"), std::string::npos) << text;
    EXPECT_NE(text.find("\"musicVolume\":1,"), std::string::npos) << text;
    state::resetStores();
}

TEST(LanguageTables, CurrentTableFollowsTheSettingAndFallsBackToEnglish) {
    state::resetStores();
    auto& settings = state::stores().settings;
    EXPECT_EQ(state::currentLanguage().loaders.loading, "Loading, please wait...");
    settings.setLanguage("fr");
    EXPECT_EQ(state::currentLanguage().loaders.loading, "Chargement, veuillez patienter...");
    EXPECT_EQ(state::currentLanguage().settings.inputs.debugUnitsDescription,
              "Définir la quantité d\u2019unités générées aléatoirement.");
    EXPECT_EQ(state::currentLanguage().settings.inputs.renderResolution, "Mise à l'échelle de la résolution");
    EXPECT_EQ(state::currentLanguage().time.todNames.afternoon, "Nona hora");
    EXPECT_TRUE(state::currentLanguage().updates.packageManager.starts_with("Vellorian a été installé"));
    EXPECT_EQ(state::currentLanguage().journey.continueJourney, "Continuer votre voyage");
    EXPECT_EQ(state::languageTable("en").journey.continueJourney, "Continue your Journey");
    // There is no table for this code, so the English one is used.
    settings.setLanguage("de");
    EXPECT_EQ(state::currentLanguage()._id, "en");
    EXPECT_EQ(state::languageTable("en").time.todNames.afternoon, state::languageTable("fr").time.todNames.afternoon);
    state::resetStores();
}

} // namespace

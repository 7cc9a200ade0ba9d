// The saved journey's file form: what goes in comes out, and a file that is not a whole journey of
// this game is refused with its reason, logged, kept aside (never deleted), and not offered.
#include "JourneyFixtures.hpp"

#include "engine/core/Log.hpp"
#include "src/saves/JourneySaver.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <unistd.h>

namespace game {
namespace {

namespace fs = std::filesystem;

// Checks the saved journey's encoding, then the store and the saver that keep it on disk. Fixture
// journeys are encoded, damaged or edited, and read back; whole journeys are compared through
// their encoded document, which covers the fields no line names. The tests that touch the disk
// each work in a folder of their own. Saving may still be in progress when save() returns, so the
// saver's tests call flush() before they look at the file or at lastError().
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}
void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

// Declared first in each test, so it is destroyed last: the folder goes only after the saver or
// store working in it. The path is the same for the whole of one test, so the loop over hostile
// files relies on each round's folder being emptied and removed before the next.
struct TempFolder {
    fs::path path = fs::temp_directory_path() / ("vellorian-journey-" + std::to_string(::getpid()) + "-" +
                                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    TempFolder() {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
};

// The journey's document as a value, changed by `edit`, in a file with a correct checksum: only
// the document's own checks can refuse it.
std::string editedFile(const std::function<void(Value&)>& edit) {
    Value doc = Value::from_cbor(journeyDocument(testing::smallJourney()));
    edit(doc);
    std::string cbor;
    Value::to_cbor(doc, cbor);
    return journeyFileAround(cbor);
}

TEST(JourneyCodec, EveryFieldOfEveryRecordComesBack) {
    const JourneyData in = testing::smallJourney();
    const DecodedJourney out = decodeJourney(encodeJourney(in));
    ASSERT_TRUE(out.journey) << out.error;
    const JourneyData& j = *out.journey;
    // The whole document again, byte for byte: every field, in record order, with the references.
    EXPECT_EQ(journeyDocument(j), journeyDocument(in));
    EXPECT_EQ(j.clock, in.clock);
    EXPECT_EQ(j.speed, 32);
    EXPECT_EQ(j.regionId, "dev");
    EXPECT_EQ(j.camera, in.camera);
    EXPECT_EQ(j.tickOrder, in.tickOrder);
    ASSERT_EQ(j.npcs.size(), 3u);
    EXPECT_EQ(j.npcs[0]->name, "Gaius Julius 0");
    EXPECT_EQ(j.npcs[0]->action, in.npcs[0]->action);
    EXPECT_EQ(j.npcs[2]->needs, in.npcs[2]->needs);
    EXPECT_EQ(j.npcs[2]->position, in.npcs[2]->position);
    ASSERT_TRUE(j.npcs[1]->decision);
    // The fixture hands makeDecision a null and records index 0 in decisionTargets instead;
    // decoding has to turn that index back into a pointer to the shared workshop, not to a copy of
    // it.
    EXPECT_EQ(j.npcs[1]->decision->target, j.workshops[0]) << "the target is the decoded workshop itself";
    EXPECT_EQ(j.npcs[1]->decision->objective, "hunger");
    EXPECT_FALSE(j.npcs[0]->decision);
    ASSERT_EQ(j.sites.size(), 2u);
    EXPECT_EQ(j.sites[0]->kind(), EntityKind::Resource);
    EXPECT_EQ(j.sites[1]->kind(), EntityKind::Dwelling);
    // The fixture never sets this region, and it must come back absent, not as an empty string.
    EXPECT_FALSE(j.sites[1]->has("region"));
    EXPECT_EQ(j.workshops[0]->effects, in.workshops[0]->effects);
}

TEST(JourneyCodec, AHostileFileIsRefusedLoggedAndKeptAside) {
    const std::string good = encodeJourney(testing::smallJourney());
    std::string corrupted = good;
    // Flips a single bit halfway through. The length stays right, so it is the checksum that has
    // to notice.
    corrupted[corrupted.size() / 2] ^= 0x20;
    std::string foreign = "\x89PNG\r\n\x1a\n";
    // Padded well past the header's length, so the file is refused for its first bytes and not as
    // truncated.
    foreign.resize(200, 'x');
    // 5000 lists, each holding the next (CBOR 0x81: a list of one), around a 0.
    const std::string deepCbor = std::string(5000, '\x81') + '\0';
    // The reason is only a fragment to be found in the error, so the wording around it is free to
    // change.
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    };
    // The edited cases build on three citizens and one workshop. A count of 2 falls short of the
    // list of three, target 7 lies past the only workshop, at index 0, and the tick order {0, 0,
    // 1} has the right length but names citizen 0 twice and citizen 2 never.
    const Case cases[] = {
        {"truncated", good.substr(0, good.size() / 2), "truncated"},
        {"truncated header", good.substr(0, 20), "truncated"},
        {"corrupted", corrupted, "checksum"},
        {"foreign", foreign, "not a saved journey"},
        {"future version", journeyFileAround(journeyDocument(testing::smallJourney()), 2), "newer version"},
        {"10^9 citizens", editedFile([](Value& d) { d["counts"]["citizens"] = 1'000'000'000; }), "out of range"},
        {"a list longer than its count", editedFile([](Value& d) { d["counts"]["citizens"] = 2; }), "count it announces"},
        {"NaN position", editedFile([](Value& d) { d["citizens"][1]["position"][0] = std::nan(""); }), "not finite"},
        {"negative need", editedFile([](Value& d) { d["citizens"][2]["needs"]["thirst"]["current"] = -0.25; }),
         "out of range"},
        {"a need of the wrong form", editedFile([](Value& d) { d["citizens"][0]["needs"] = "hungry"; }), "wrong form"},
        {"a decision toward no workshop", editedFile([](Value& d) { d["citizens"][1]["decision"]["target"] = 7; }),
         "out of range"},
        {"a tick order that repeats", editedFile([](Value& d) { d["tickOrder"] = Value::array({0, 0, 1}); }),
         "tick order"},
        {"another campaign", editedFile([](Value& d) { d["campaign"] = "demo"; }), "original campaign"},
        {"nested too deeply", journeyFileAround(deepCbor), "nested too deeply"},
        {"not compressed", [&] {
             // Keeps the header and the length but overwrites everything after it, so the checksum
             // in the header no longer fits.
             std::string f = good;
             for (std::size_t i = JourneyLimits::kHeaderBytes; i < f.size(); ++i) f[i] = 'a';
             return f;
         }(), "checksum"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const fs::path file = folder.path / kJourneyFileName;
        writeAll(file, c.bytes);
        // Capturing starts just before the read, so the count of one below means this refusal was
        // logged exactly once.
        core::LogCapture log;
        const JourneyRead r = readJourneyFile(file);
        EXPECT_EQ(r.status, JourneyRead::Status::Refused);
        EXPECT_FALSE(r.journey);
        EXPECT_NE(r.error.find(c.reason), std::string::npos) << r.error;
        EXPECT_EQ(log.count("The saved journey could not be read: " + r.error), 1u);
        // Kept aside, whole, under a new name; the journey's own name is free for the next save.
        EXPECT_FALSE(fs::exists(file));
        ASSERT_FALSE(r.keptAs.empty());
        EXPECT_EQ(r.keptAs.parent_path(), folder.path);
        EXPECT_EQ(readAll(r.keptAs), c.bytes);
    }
}

TEST(JourneyCodec, TheStoreHidesARefusedJourneyAndOffersASavedOne) {
    TempFolder folder;
    writeAll(folder.path / kJourneyFileName, "not a journey at all, but long enough to have a header of sixty-four bytes");
    JourneyStore store;
    store.attach(folder.path);
    EXPECT_FALSE(store.read()) << "refused";
    EXPECT_FALSE(store.hasJourney());
    EXPECT_FALSE(fs::exists(folder.path / kJourneyFileName));

    store.save(testing::smallJourney());
    EXPECT_TRUE(store.hasJourney());
    const auto back = store.read();  // after the save in progress
    ASSERT_TRUE(back);
    EXPECT_EQ(journeyDocument(*back), journeyDocument(testing::smallJourney()));
    // The first store lets go of the folder before the second attaches, so what the second one
    // finds can only have come from the disk.
    store.detach();

    JourneyStore next;  // a later start finds it on its own
    next.attach(folder.path);
    next.flush();
    EXPECT_TRUE(next.read());
    EXPECT_TRUE(next.hasJourney());
    next.detach();
}

TEST(JourneySaver, ASnapshotHandedOverWhileOneIsWrittenIsWrittenAfterIt) {
    TempFolder folder;
    const fs::path file = folder.path / kJourneyFileName;
    JourneySaver saver(file);
    // Snapshot n has n citizens, so the number of citizens read back tells which snapshot reached
    // the disk.
    for (std::size_t n = 1; n <= 5; ++n) saver.save(testing::smallJourney(n));
    saver.flush();
    // Anything from one write upwards will do: the test leaves open whether the snapshots in
    // between are written, and insists only that the last one is.
    EXPECT_GE(saver.written(), 1u);
    EXPECT_EQ(saver.lastError(), "");
    const auto r = decodeJourney(readAll(file));
    ASSERT_TRUE(r.journey) << r.error;
    EXPECT_EQ(r.journey->npcs.size(), 5u) << "the newest snapshot is the one on disk";
    // The += changes a temporary copy of the path, so `file` itself keeps its name.
    EXPECT_FALSE(fs::exists(fs::path(file) += ".tmp"));
}

TEST(JourneySaver, AFailedWriteLeavesThePreviousFileAndSaysWhy) {
    TempFolder folder;
    const fs::path file = folder.path / kJourneyFileName;
    JourneySaver saver(file);
    saver.save(testing::smallJourney(2));
    saver.flush();
    // Read after the flush, so this is the finished two-citizen file that the failed save must
    // leave untouched.
    const std::string before = readAll(file);
    fs::create_directory(fs::path(file) += ".tmp");  // the temporary file cannot be made
    core::LogCapture log;
    saver.save(testing::smallJourney(4));
    saver.flush();
    EXPECT_NE(saver.lastError(), "");
    EXPECT_EQ(log.count("Could not save the journey: "), 1u);
    EXPECT_EQ(readAll(file), before);
}

} // namespace
} // namespace game

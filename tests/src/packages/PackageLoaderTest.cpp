// Package loading end to end below the renderer: the real host services read files from a
// temporary install (bin/ beside packages/), a worker inflates and decodes, results come back
// through the event loop, which the tests turn by hand.
#include "engine/core/Clock.hpp"
#include "engine/core/Log.hpp"
#include "host/app/HostServices.hpp"
#include "src/packages/PackageServices.hpp"
#include "src/packages/PackageTexture.hpp"
#include "tests/support/ZipFixture.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace ziptest;
using namespace game;

namespace {

constexpr const char* kAlbedo = "DefaultMaterial_Albedo.jpg";
constexpr const char* kNormal = "1024x1024_normalmap.png";

// One temporary install for each test, with the event loop turned by hand. Loaders and textures
// built from ctx() must be gone before the services are; as locals of a test body they are
// destroyed before TearDown runs.
struct PackageFixture : ::testing::Test {
    // The process id keeps test processes running side by side out of each other's folders; tests
    // within one process reuse the same path in turn.
    fs::path root = fs::temp_directory_path() / ("vellorian-packages-" + std::to_string(::getpid()));
    core::ManualClock clock;
    core::EventLoop loop{clock};
    std::unique_ptr<host::HostServices> host;
    std::unique_ptr<PackageServices> services;
    core::LogCapture log;

    void SetUp() override {
        // An earlier run that ended before TearDown may have left files under the same process id.
        fs::remove_all(root);
        fs::create_directories(root / "bin");
        fs::create_directories(root / "packages");
        fs::create_directories(root / "data" / "packages");
        host = std::make_unique<host::HostServices>(loop, root / "bin", root / "data");
        services = std::make_unique<PackageServices>(loop, *host);
    }
    void TearDown() override {
        // The services were built on the host, so they go first; the files go last, once neither
        // is left to read them.
        services.reset();
        host.reset();
        fs::remove_all(root);
    }
    // Asks the current services on each call, because some tests replace them midway.
    PackageContext& ctx() { return services->context(); }
    fs::path package(const std::string& name = "terrain_1024", const std::string& ext = "vell") {
        return root / "packages" / (name + "." + ext);
    }
    // The same package in the player's data folder.
    fs::path playerPackage(const std::string& name = "terrain_1024") { return root / "data" / "packages" / (name + ".vell"); }

    // Turns the loop until nothing is queued anywhere: each round lets the reader and the worker
    // finish, then delivers what they posted (which may queue the next step).
    void settle() {
        // The waits come before the turn so that finished work is already posted when the loop
        // runs. A turn that ran nothing means no step queued another. The limit of 100 rounds
        // makes endless work a failure instead of a hang.
        for (int round = 0; round < 100; ++round) {
            host->waitForReads();
            services->waitForWorkers();
            if (loop.runDue() == 0) return;
        }
        FAIL() << "package work did not settle";
    }
    // An unknown URL gives empty bytes, so comparing with non-empty content also proves that the
    // entry is still registered.
    Bytes bytesAt(const std::string& url) {
        auto r = services->resources().find(url);
        return r ? *r->bytes() : Bytes{};
    }
};

TEST_F(PackageFixture, EntriesAtTheRootBecomeResourcesWithUniqueUrls) {
    const Bytes albedo = bytesOf("jpeg bytes"), normal = bytesOf("png bytes");
    writeZip(package(), {{kNormal, normal}, {kAlbedo, albedo, false}, {"unused.bin", bytesOf("x")}});
    // Asks in another order than the archive's, with a missing name in the middle: results keep
    // the order of the request, and the missing one holds its place with an empty URL.
    PackageLoader loader(ctx(), {.packageName = "terrain_1024", .assets = {kAlbedo, "missing.png", kNormal}});
    int changes = 0;
    auto c = loader.changed().connect([&] { ++changes; });
    // The constructor delivers nothing itself; results arrive only when the loop turns.
    EXPECT_TRUE(loader.result().empty());
    EXPECT_TRUE(loader.reading());
    settle();

    EXPECT_FALSE(loader.reading());
    // One signal for the whole reading, not one for each entry.
    EXPECT_EQ(changes, 1);
    const auto& r = loader.result();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].asset, kAlbedo);
    EXPECT_EQ(bytesAt(r[0].url), albedo);
    EXPECT_EQ(r[1].asset, "missing.png");
    EXPECT_EQ(r[1].url, "");
    EXPECT_EQ(bytesAt(r[2].url), normal);
    EXPECT_NE(r[0].url, r[2].url);
    EXPECT_EQ(log.count(R"(Asset not found: {"packageName":"terrain_1024","asset":"missing.png"})"), 1u);
    EXPECT_EQ(log.count("Error loading asset:"), 0u);
    EXPECT_EQ(services->resources().liveCount(), 2u) << "only found entries are held";

    // A second reading of the same package gives new URLs and lets go of the first ones.
    const std::string firstUrl = r[0].url;
    // Only the asset list differs, as "vell" is also the extension used when none is given.
    loader.setParams({.packageName = "terrain_1024", .assets = {kAlbedo}, .ext = "vell"});
    EXPECT_FALSE(loader.reading()) << "same package and extension: nothing is read";
    // The new extension starts a reading, but the file is not looked for until the loop turns, so
    // it can still be written on the next line.
    loader.setParams({.packageName = "terrain_1024", .assets = {kAlbedo}, .ext = "zip"});
    writeZip(package("terrain_1024", "zip"), {{kAlbedo, albedo}});
    settle();
    ASSERT_EQ(loader.result().size(), 1u);
    EXPECT_NE(loader.result()[0].url, firstUrl);
    EXPECT_FALSE(services->resources().find(firstUrl));
    EXPECT_EQ(services->resources().liveCount(), 1u);
}

TEST_F(PackageFixture, AnEmptyAssetListGivesAnEmptyResultWithoutError) {
    writeZip(package(), {{kAlbedo, bytesOf("x")}});
    PackageLoader loader(ctx(), {.packageName = "terrain_1024", .assets = {}});
    int changes = 0;
    auto c = loader.changed().connect([&] { ++changes; });
    settle();
    // An empty list still completes with a signal, which is the only way to tell it from a reading
    // under way, as the result is empty in both.
    EXPECT_EQ(changes, 1);
    EXPECT_TRUE(loader.result().empty());
    EXPECT_TRUE(log.messages().empty());
}

// An installed game whose folder is not the player's: packages they add go to their data folder.
TEST_F(PackageFixture, ThePlayersFolderServesWhatTheProgramsFolderLacksWithTheSameLimits) {
    writeZip(playerPackage("players"), {{kAlbedo, bytesOf("player's albedo")}});
    writeZip(package("both"), {{kAlbedo, bytesOf("program's albedo")}});
    writeZip(playerPackage("both"), {{kAlbedo, bytesOf("player's albedo")}});
    // Its 4096 bytes exceed the limit of 4000 set below, which the small archives stay under.
    writeFile(playerPackage("huge"), Bytes(4096, 0));
    // The new services are built before the old ones are destroyed, so both share the loop and
    // host for a moment. Loaders must be created after this line to get the new limits.
    services = std::make_unique<PackageServices>(loop, *host, nullptr, archive::ArchiveLimits{.maxArchiveBytes = 4000});
    struct Case {
        const char* package;
        std::string albedo;  // empty: the reading fails
        std::vector<const char*> logged;
    };
    // The program's folder is asked first and the player's only when the file is missing there, so
    // "both" gives the program's bytes. A package missing from the first and refused in the second
    // reports both causes.
    const Case cases[] = {
        {"players", "player's albedo", {}},
        {"both", "program's albedo", {}},
        {"huge", "", {"file not found", "in the player's folder: file is larger than 4000"}},
        {"nowhere", "", {"file not found", "in the player's folder: file not found"}},
    };
    for (const auto& c : cases) {
        // A capture for each case, so that the counts start from zero every time.
        core::LogCapture caseLog;
        PackageLoader loader(ctx(), {.packageName = c.package, .assets = {kAlbedo}});
        settle();
        if (c.albedo.empty()) {
            EXPECT_TRUE(loader.result().empty()) << c.package;
            ASSERT_EQ(caseLog.count("Error loading asset:"), 1u) << c.package;
            // The count goes by message, not by occurrence: for "nowhere" the words "file not
            // found" appear twice in one message and still count as 1.
            for (const char* part : c.logged) EXPECT_EQ(caseLog.count(part), 1u) << c.package << ": " << part;
        } else {
            ASSERT_EQ(loader.result().size(), 1u) << c.package;
            EXPECT_EQ(bytesAt(loader.result()[0].url), bytesOf(c.albedo)) << c.package;
            EXPECT_EQ(caseLog.count("Error loading asset:"), 0u) << c.package;
        }
    }
}

TEST_F(PackageFixture, ABadPackageIsLoggedAndKeepsThePreviousResult) {
    writeZip(package("good"), {{kAlbedo, bytesOf("fine")}});
    Bytes lying = writeZip(package("lying"), {{kAlbedo, bytesOf(std::string(3000, 'q'))}});
    // The entry now claims 10 bytes but inflates to 3000. Only the copy in memory is changed, so
    // the file has to be written again below.
    declareSize(lying, 10);
    writeFile(package("lying"), lying);
    // Longer than the 22 bytes of a ZIP's end record, so the content and not the length has to
    // give it away.
    writeFile(package("text"), bytesOf(std::string(300, 't')));
    writeZip(package("locked"), {{kAlbedo, bytesOf("secret"), true, "pw"}});
    writeFile(package("huge"), Bytes(4096, 0));
    services = std::make_unique<PackageServices>(loop, *host, nullptr, archive::ArchiveLimits{.maxArchiveBytes = 4000});

    struct Case { const char* package; const char* cause; };
    const Case cases[] = {
        {"absent", "file not found"},
        {"text", "not a ZIP"},
        {"locked", "encrypted"},
        {"lying", "declared"},
        {"huge", "larger than 4000"},
    };
    for (const auto& c : cases) {
        core::LogCapture caseLog;
        // Each case starts from a good reading, so there is a result that the bad one could
        // damage.
        PackageLoader loader(ctx(), {.packageName = "good", .assets = {kAlbedo}});
        settle();
        ASSERT_EQ(loader.result().size(), 1u);
        // A copy, taken before the parameters change, so it cannot follow the loader's result.
        const PackageAsset before = loader.result()[0];
        loader.setParams({.packageName = c.package, .assets = {kAlbedo}});
        settle();
        EXPECT_EQ(loader.result().size(), 1u) << c.package;
        EXPECT_EQ(loader.result()[0].url, before.url) << c.package << ": the result stays as it was";
        // The message is spelled out up to the error text, which fixes its keys and their order;
        // the cause is looked for separately because its wording differs from case to case.
        const std::string prefix = std::string(R"(Error loading asset: {"packageName":")") + c.package +
                                   R"(","ext":"vell","assets":[")" + kAlbedo + R"("],"error":")";
        ASSERT_EQ(caseLog.count(prefix), 1u) << c.package << "\n" << ::testing::PrintToString(caseLog.messages());
        EXPECT_EQ(caseLog.count(c.cause), 1u) << c.package << "\n" << ::testing::PrintToString(caseLog.messages());
    }
}

TEST_F(PackageFixture, AReadingThatEndsAfterItsOwnerOrAfterANewerReadingTouchesNothing) {
    writeZip(package("first"), {{kAlbedo, bytesOf("first")}});
    writeZip(package("second"), {{kAlbedo, bytesOf("second")}});
    // The owner leaves before the path is resolved, while the file is read, and while it inflates.
    for (int stepsBeforeLeaving = 0; stepsBeforeLeaving < 3; ++stepsBeforeLeaving) {
        {
            PackageLoader gone(ctx(), {.packageName = "first", .assets = {kAlbedo, "missing"}});
            // Only the reader is waited for, not the worker. With two steps the loader can
            // therefore leave while its archive is still being inflated.
            for (int step = 0; step < stepsBeforeLeaving; ++step) {
                loop.runDue();
                host->waitForReads();
            }
        }
        // The work the departed loader started still runs to its end here, and its outcome must be
        // dropped: no entry held and nothing logged.
        settle();
        EXPECT_EQ(services->resources().liveCount(), 0u) << stepsBeforeLeaving;
        EXPECT_TRUE(log.messages().empty()) << stepsBeforeLeaving << ": not even the missing entry is reported";
    }

    // The newer reading wins even when the older one delivers last.
    PackageLoader loader(ctx(), {.packageName = "first", .assets = {kAlbedo}});
    loop.runDue();  // the first path is resolved and its file is being read
    host->waitForReads();
    // The first file has been read, but the loop has not turned since, so its bytes are
    // undelivered and the two readings overlap.
    loader.setParams({.packageName = "second", .assets = {kAlbedo}});
    settle();
    ASSERT_EQ(loader.result().size(), 1u);
    EXPECT_EQ(bytesAt(loader.result()[0].url), bytesOf("second"));
    // Only the second reading's entry is held; a late result of the first would make it two.
    EXPECT_EQ(services->resources().liveCount(), 1u);
}

TEST_F(PackageFixture, TwoRequestsForOneUrlStartOneLoadAndAFailedLoadStaysFailed) {
    // One image that decodes and one whose header claims 100000 pixels each way, so the cases
    // below cover both outcomes.
    writeZip(package(), {{"red.png", solidPng(4, 2, 255, 0, 0)}, {"huge.png", pngHeader(100000, 100000)}});
    PackageLoader loader(ctx(), {.packageName = "terrain_1024", .assets = {"red.png", "huge.png"}});
    settle();
    ASSERT_EQ(loader.result().size(), 2u);
    TextureCache& cache = services->textures();
    struct Case { std::string url; TextureStatus settled; };
    const Case cases[] = {{loader.result()[0].url, TextureStatus::Ready}, {loader.result()[1].url, TextureStatus::Failed}};
    for (const auto& c : cases) {
        // Compared with the count at the start of the case, since the cache goes on counting
        // across cases.
        const std::size_t started = cache.loadsStarted();
        // A request never waits: the first one starts the load and returns at once, and the
        // outcome comes through the loop.
        EXPECT_EQ(cache.request(c.url).status, TextureStatus::Pending);
        EXPECT_EQ(cache.request(c.url).status, TextureStatus::Pending) << "the second request finds it pending";
        EXPECT_EQ(cache.loadsStarted(), started + 1);
        settle();
        // The outcome is kept for the URL whether good or bad, so asking again for a broken image
        // does not decode it again.
        EXPECT_EQ(cache.request(c.url).status, c.settled);
        EXPECT_EQ(cache.loadsStarted(), started + 1) << "never loaded again";
    }
    const auto red = cache.request(cases[0].url).texture;
    ASSERT_TRUE(red);
    EXPECT_EQ(red->desc().width, 4);
    // Byte 0 is the first texel's red and byte 3 its alpha; the image was made from three colour
    // values and decodes as opaque.
    EXPECT_EQ(red->desc().rgba[0], 255);
    EXPECT_EQ(red->desc().rgba[3], 255);
    EXPECT_EQ(log.count("size out of range"), 1u) << "the 100000 px image is refused from its header";
    // None differs from Failed: an empty or unregistered URL has nothing to load, so no load is
    // tried and no failure is recorded.
    EXPECT_EQ(cache.request("").status, TextureStatus::None);
    EXPECT_EQ(cache.request("mem://999/not-registered").status, TextureStatus::None);
}

TEST_F(PackageFixture, PackageTextureIsEmptyBlackUntilItsEntryHasDecoded) {
    writeZip(package(), {{kNormal, solidPng(2, 2, 128, 128, 255)}, {"huge.png", pngHeader(100000, 100000)},
                         {"maps/" + std::string(kAlbedo), solidPng(2, 2, 1, 2, 3)}});
    // A case that does not load still ends up ready, but with the black texture in place of its
    // own.
    struct Case { std::string asset; bool loads; const char* logged; };
    // Entries are matched by their full path, so the albedo inside "maps/" does not answer a
    // request for the bare name.
    const Case cases[] = {
        {kNormal, true, nullptr},
        {kAlbedo, false, "Asset not found:"},  // only inside a folder
        {"huge.png", false, "size out of range"},
    };
    for (const auto& c : cases) {
        core::LogCapture caseLog;
        PackageTexture texture(ctx(), c.asset);
        int changes = 0;
        auto conn = texture.changed().connect([&] { ++changes; });
        auto got = texture.get();
        // Ready here means that there is something to draw, not that the image has arrived. It
        // turns false only while an entry that was found is being decoded.
        ASSERT_TRUE(got.ready) << c.asset << ": unread package";
        EXPECT_EQ(got.texture, texture.emptyTexture());
        const auto& d = got.texture->desc();
        EXPECT_EQ(d.rgba, (Bytes{0, 0, 0, 255})) << "one opaque black texel";

        settle();  // the package has been read
        // This call asks for the decode, so an entry that was found is pending now and needs the
        // second settle below.
        got = texture.get();
        // An entry that was not found has no URL and nothing to decode, so it stays ready
        // throughout.
        if (!texture.url().empty()) {
            EXPECT_FALSE(got.ready) << c.asset << ": decoding";
        }
        settle();
        got = texture.get();
        EXPECT_TRUE(got.ready) << c.asset;
        EXPECT_EQ(got.texture != texture.emptyTexture(), c.loads) << c.asset;
        EXPECT_GE(changes, 1) << c.asset;
        if (c.logged) {
            EXPECT_EQ(caseLog.count(c.logged), 1u) << c.asset;
        }
    }
}

TEST_F(PackageFixture, WithoutThePackageFolderEachCallSiteLogsOnceAndDrawsBlack) {
    fs::remove_all(root / "packages");
    // Each texture reads the package for itself, so one missing folder is logged twice, each time
    // with the asset that was asked for.
    PackageTexture albedo(ctx(), kAlbedo), normal(ctx(), kNormal);
    settle();
    EXPECT_EQ(log.count("Error loading asset:"), 2u);
    EXPECT_EQ(log.count(R"("packageName":"terrain_1024","ext":"vell","assets":["DefaultMaterial_Albedo.jpg"])"), 1u);
    for (PackageTexture* t : {&albedo, &normal}) {
        auto got = t->get();
        // A failed reading counts as ready too, so a scene draws with black and does not wait for
        // a package that will not come.
        EXPECT_TRUE(got.ready);
        EXPECT_EQ(got.texture, t->emptyTexture());
    }
}

TEST_F(PackageFixture, AHundredReadingsLeaveNoEntryOrTextureBehind) {
    writeZip(package(), {{kAlbedo, solidPng(8, 8, 10, 200, 10)}});
    // Weak pointers watch the textures without keeping them alive; shared ones would themselves be
    // the leak this test looks for.
    std::vector<std::weak_ptr<render::Texture>> textures;
    std::set<std::string> urls;
    for (int i = 0; i < 100; ++i) {
        PackageTexture texture(ctx(), kAlbedo);
        settle();
        texture.get();  // starts the decode
        // Rounds 9, 19 and so on up to 99 leave here, 10 of 100, which is why 90 URLs are expected
        // below.
        if (i % 10 == 9) continue;  // now and then the scene goes away while its texture decodes
        settle();
        auto got = texture.get();
        ASSERT_TRUE(got.ready);
        ASSERT_NE(got.texture, texture.emptyTexture());
        textures.push_back(got.texture);
        urls.insert(texture.url());
    }
    // Round 99 leaves with its decode under way; it has to finish before anything is counted.
    settle();
    EXPECT_EQ(urls.size(), 90u) << "every reading makes new URLs";
    EXPECT_EQ(services->resources().liveCount(), 0u);
    // Nothing clears the cache here: an entry has to go once its texture object and URL are gone.
    EXPECT_EQ(services->textures().size(), 0u);
    EXPECT_EQ(std::count_if(textures.begin(), textures.end(), [](auto& w) { return !w.expired(); }), 0);
}

TEST_F(PackageFixture, TheGeneratedTerrainPackageGivesBothFarMaps) {
#ifndef VELLORIAN_TERRAIN_PACKAGE
    GTEST_SKIP() << "this build generates no terrain package";
#else
    // Uses the package made by the build instead of a fixture, so its entry names and image sizes
    // are checked as well.
    fs::copy_file(VELLORIAN_TERRAIN_PACKAGE, package());
    PackageTexture albedo(ctx(), kAlbedo), normal(ctx(), kNormal);
    // The first round reads the package and its get() calls start the decodes, the second finishes
    // them, and the third finds both settled. Without get() in the loop no decode would start.
    for (int round = 0; round < 3; ++round) {  // read, then decode, then both ready
        settle();
        albedo.get();
        normal.get();
    }
    for (PackageTexture* t : {&albedo, &normal}) {
        auto got = t->get();
        ASSERT_TRUE(got.ready) << t->asset();
        ASSERT_NE(got.texture, t->emptyTexture()) << t->asset();
        EXPECT_EQ(got.texture->desc().width, 1024) << t->asset();
        EXPECT_EQ(got.texture->desc().height, 1024) << t->asset();
    }
    EXPECT_TRUE(log.messages().empty()) << ::testing::PrintToString(log.messages());
#endif
}

} // namespace

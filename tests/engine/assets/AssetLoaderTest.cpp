// Background loading: one load per key, results on the game thread, failures logged and kept.
#include "engine/assets/AssetLoader.hpp"
#include "engine/core/Log.hpp"
#include "tools/assetgen/GltfWriter.hpp"

#include <gtest/gtest.h>
#include <png.h>

#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Makes a uniform grey RGB square; a side of 4 gives 4 * 4 * 3 = 48 bytes of pixels.
std::vector<std::uint8_t> tinyPng(int side) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = img.height = static_cast<png_uint_32>(side);
    img.format = PNG_FORMAT_RGB;
    const std::vector<std::uint8_t> px(static_cast<std::size_t>(side) * side * 3, 128);
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed. The second call writes into a buffer
    // of that size and sets size to the bytes written, to which the vector is then cut.
    png_image_write_to_memory(&img, nullptr, &size, 0, px.data(), 0, nullptr);
    std::vector<std::uint8_t> out(size);
    png_image_write_to_memory(&img, out.data(), &size, 0, px.data(), 0, nullptr);
    out.resize(size);
    return out;
}

// One triangle without normals or texture coordinates. The node name lets a test tell which file a
// model came from.
std::vector<std::uint8_t> tinyModel(const char* node) {
    assetgen::MeshData m;
    m.nodeName = node;
    m.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    m.indices = {0, 1, 2};
    const std::string text = assetgen::encodeGltf(m);
    return {text.begin(), text.end()};
}

// An in-memory source that counts how often each key is read (from the worker threads).
class FakeSource final : public assets::AssetSource {
public:
    // Filled in SetUp before the loader exists and not changed afterwards, so workers find it
    // complete. The transparent comparator allows lookup by string_view without building a string.
    std::map<std::string, std::vector<std::uint8_t>, std::less<>> files;
    std::optional<assets::AssetFile> read(std::string_view key) const override {
        std::lock_guard lock(mutex_);
        // Counted before the lookup, so a read of a missing key counts as well.
        ++reads_[std::string(key)];
        const auto it = files.find(key);
        if (it == files.end()) return std::nullopt;
        return assets::AssetFile{it->second, "application/octet-stream"};
    }
    int reads(const std::string& key) const {
        std::lock_guard lock(mutex_);
        // Indexing inserts a zero for a key that was not read, which is why the map is mutable in
        // this const method.
        return reads_[key];
    }
private:
    mutable std::mutex mutex_;
    mutable std::map<std::string, int> reads_;
};

// Member order matters: the loader is given the source and the loop, and being declared last it is
// destroyed first. The loop in turn follows the clock it refers to.
struct LoaderFixture : ::testing::Test {
    FakeSource source;
    core::ManualClock clock;
    core::EventLoop loop{clock};
    std::unique_ptr<assets::AssetLoader> loader;

    void SetUp() override {
        source.files["/t.png"] = tinyPng(4);
        source.files["/broken.png"] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 1, 2, 3};
        source.files["/a.gltf"] = tinyModel("a");
        source.files["/b.gltf"] = tinyModel("b");
        source.files["/c.gltf"] = tinyModel("c");
        loader = std::make_unique<assets::AssetLoader>(source, loop);
    }
    // Waits before turning the loop, because the results of the workers reach their handles only
    // in runDue(). The other way round, handles could stay pending.
    void finish() {
        loader->waitForWorkers();
        loop.runDue();
    }
};

TEST_F(LoaderFixture, SecondRequestGetsTheSameObjectFromOneLoad) {
    auto first = loader->texture("/t.png");
    auto early = loader->texture("/t.png");  // while the first is still pending
    EXPECT_EQ(first, early);
    EXPECT_EQ(first->state(), assets::LoadState::Pending);
    finish();
    ASSERT_TRUE(first->ready());
    EXPECT_EQ(first->value()->image->width, 4);
    auto late = loader->texture("/t.png");
    EXPECT_EQ(late->value(), first->value());
    // Three requests, two during the load and one after it, cost one read.
    EXPECT_EQ(source.reads("/t.png"), 1);
    EXPECT_EQ(loader->pendingCount(), 0u);
}

TEST_F(LoaderFixture, ResultsArriveOnTheGameThroughTheLoop) {
    auto tex = loader->texture("/t.png");
    // A default id belongs to no running thread, so the comparison at the end fails if the
    // callback did not run.
    std::thread::id settledOn;
    int calls = 0;
    auto conn = tex->whenSettled([&] { settledOn = std::this_thread::get_id(); ++calls; });
    loader->waitForWorkers();
    EXPECT_EQ(tex->state(), assets::LoadState::Pending);  // decoded, but not delivered yet
    // A load counts as pending until it is delivered, not just until it is decoded.
    EXPECT_EQ(loader->pendingCount(), 1u);
    loop.runDue();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(settledOn, std::this_thread::get_id());
}

TEST_F(LoaderFixture, FailedLoadsAreLoggedAndStayFailed) {
    // Must exist before the loads are delivered, since it counts what is logged during its
    // lifetime.
    core::LogCapture log;
    // Three ways to fail: a PNG signature followed by junk, a key the source does not have, and a
    // valid PNG requested as a model. Each must give one message naming its key.
    auto broken = loader->texture("/broken.png");
    auto missing = loader->model("/missing.gltf");
    auto notAModel = loader->model("/t.png");
    finish();
    for (const auto& [key, failed] : {std::pair{"/broken.png", broken->failed()}, std::pair{"/missing.gltf", missing->failed()},
                                      std::pair{"/t.png", notAModel->failed()}}) {
        EXPECT_TRUE(failed) << key;
        std::string message = "Error loading asset: ";
        message += key;
        EXPECT_EQ(log.count(message), 1u) << key;
    }
    EXPECT_FALSE(broken->error().empty());
    EXPECT_EQ(broken->value(), nullptr);
    // Asked again: the same failed handle, no new read and no new message.
    EXPECT_EQ(loader->texture("/broken.png"), broken);
    finish();
    EXPECT_EQ(source.reads("/broken.png"), 1);
    EXPECT_EQ(log.count("Error loading asset: /broken.png"), 1u);
}

TEST_F(LoaderFixture, PreloadedModelsAreReadyForTheirFirstUser) {
    const std::string_view keys[] = {"/a.gltf", "/b.gltf", "/c.gltf"};
    loader->preloadModels(keys);
    EXPECT_EQ(loader->pendingCount(), 3u);
    finish();
    auto b = loader->model("/b.gltf");
    ASSERT_TRUE(b->ready());
    EXPECT_NE(b->value()->meshOf("b"), nullptr);
    // The one read was the preload's, so the later request was served from its result.
    EXPECT_EQ(source.reads("/b.gltf"), 1);
}

TEST_F(LoaderFixture, TexturesFromMemoryAreCachedUnderTheirKey) {
    auto t = loader->textureFromBytes("mem://package/1", tinyPng(2));
    finish();
    ASSERT_TRUE(t->ready());
    EXPECT_EQ(t->value()->image->width, 2);
    // The key is already known, so the empty bytes are not decoded and the first handle comes
    // back.
    EXPECT_EQ(loader->textureFromBytes("mem://package/1", {}), t);
    auto settings = t->value()->settings;
    EXPECT_EQ(settings, assets::TextureSettings{});  // defaults until a user sets them
}

TEST_F(LoaderFixture, DestroyingTheLoaderWithLoadsInFlightIsSafe) {
    std::vector<assets::TextureHandle> handles;
    // Fifty textures of 64 x 64 give the workers enough to do that some loads are likely still
    // queued or running when the loader goes.
    for (int i = 0; i < 50; ++i) handles.push_back(loader->textureFromBytes(std::to_string(i), tinyPng(64)));
    loader.reset();  // drops queued loads, finishes running ones
    loop.runDue();   // whatever was finished is delivered to handles that still exist
    // A dropped load leaves its handle Pending and a delivered one makes it Ready. How many of
    // each there are depends on timing, so the test only rules out Failed.
    for (const auto& h : handles) EXPECT_NE(h->state(), assets::LoadState::Failed);
}

} // namespace

// Work handed to a worker answers on the game thread, between frames; a failure is logged there;
// an answer that arrives after the loader went is dropped.
TEST_F(LoaderFixture, BackgroundWorkAnswersOnTheGameThreadOnlyWhileTheLoaderLives) {
    const std::thread::id game = std::this_thread::get_id();
    std::thread::id worker;
    int answered = 0;
    // Two stages: the outer function runs on a worker and returns the answer, which the loop later
    // calls on the game thread.
    loader->background([&] {
        worker = std::this_thread::get_id();
        return std::function<void()>([&] {
            EXPECT_EQ(std::this_thread::get_id(), game);
            ++answered;
        });
    });
    loader->waitForWorkers();
    // The worker wrote this variable, so it is read only after waitForWorkers() has returned.
    EXPECT_NE(worker, game);
    EXPECT_EQ(answered, 0) << "not before the loop runs";
    EXPECT_EQ(loader->pendingCount(), 1u);
    loop.runDue();
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(loader->pendingCount(), 0u);

    core::LogCapture log;
    // Throws on the worker before it can return an answer, so the log message is the only result
    // to check.
    loader->background([]() -> std::function<void()> { throw std::runtime_error("no memory left"); });
    finish();
    EXPECT_EQ(log.count("Background work failed: no memory left"), 1u);

    // The work is done, but its answer has not been delivered when the loader is reset. The count
    // must stay at 1 although the loop still turns.
    loader->background([&] { return std::function<void()>([&] { ++answered; }); });
    loader->waitForWorkers();
    loader.reset();
    loop.runDue();
    EXPECT_EQ(answered, 1);
}

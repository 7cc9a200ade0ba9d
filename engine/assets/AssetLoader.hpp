#pragma once
// Loads textures and models by key from an AssetSource on worker threads and hands the results to
// the game thread through the event loop. Each key is loaded once: a second request, while the
// first is pending or after it finished, returns the same handle and so the same decoded object.
// A load that fails is logged as "Error loading asset: <key>" with the cause and stays failed.
//
//   assets::AssetLoader loader(source, loop);              // two worker threads
//   auto tex = loader.texture("/assets/grass.png");       // Pending at first
//   auto conn = tex->whenSettled([&] { if (tex->ready()) use(*tex->value()); });
//
// All calls and callbacks are on the game thread; the event loop must outlive the loader.
#include "engine/assets/AssetSource.hpp"
#include "engine/assets/Image.hpp"
#include "engine/assets/Model.hpp"
#include "engine/assets/ModelSimplify.hpp"
#include "engine/assets/TextureSettings.hpp"
#include "engine/assets/WorkerPool.hpp"
#include "engine/core/EventLoop.hpp"
#include "engine/core/Signal.hpp"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace assets {

// A decoded image and how its users want it sampled. The image is shared and never changes; the
// settings belong to the texture, which every user of the key shares (as its sampling is part of
// the material that the units set up).
struct Texture {
    std::string key;
    std::shared_ptr<const Image> image;
    TextureSettings settings;
};

enum class LoadState { Pending, Ready, Failed };

template <class T>
class AssetHandle {
public:
    explicit AssetHandle(std::string key) : key_(std::move(key)) {}
    const std::string& key() const { return key_; }
    LoadState state() const { return state_; }
    bool ready() const { return state_ == LoadState::Ready; }
    bool failed() const { return state_ == LoadState::Failed; }
    // The decoded object once ready; null before and after a failure.
    const std::shared_ptr<T>& value() const { return value_; }
    const std::string& error() const { return error_; }

    // Calls `handler` once the load has finished (ready or failed). Already finished: nothing is
    // connected; check state() first.
    [[nodiscard]] core::Connection whenSettled(std::function<void()> handler) { return settled_.connect(std::move(handler)); }

    // Used by the loader on the game thread.
    void settle(std::shared_ptr<T> value, std::string error) {
        value_ = std::move(value);
        error_ = std::move(error);
        state_ = value_ ? LoadState::Ready : LoadState::Failed;
        settled_.emit();
    }

private:
    std::string key_;
    LoadState state_ = LoadState::Pending;
    std::shared_ptr<T> value_;
    std::string error_;
    core::Signal<> settled_;
};

using TextureHandle = std::shared_ptr<AssetHandle<Texture>>;
using ModelHandle = std::shared_ptr<AssetHandle<Model>>;

struct AssetLoaderDesc {
    int workers = 2;
};

class AssetLoader {
public:
    AssetLoader(const AssetSource& source, core::EventLoop& loop, AssetLoaderDesc desc = {});
    AssetLoader(const AssetLoader&) = delete;
    AssetLoader& operator=(const AssetLoader&) = delete;

    TextureHandle texture(std::string_view key);
    ModelHandle model(std::string_view key);
    // A lighter copy of the model (see ModelSimplify.hpp), decoded and simplified on a worker and
    // cached apart from the full model, which it never waits for nor touches.
    ModelHandle simplifiedModel(std::string_view key, const SimplifyDesc& desc);
    // Decodes an image that is already in memory (an entry of an asset package) and caches it
    // under `key` like any other texture.
    TextureHandle textureFromBytes(std::string_view key, std::vector<std::uint8_t> bytes);
    // Runs `work` on a worker thread (after the loads queued before it); the function it returns
    // then runs on the game thread between frames, unless the loader has gone by then. For work on
    // loaded assets too long for a frame (a ray-cast tree over millions of triangles).
    void background(std::function<std::function<void()>()> work);
    // Starts loading models nobody needs yet, so they are usually ready when first shown.
    void preloadModels(std::span<const std::string_view> keys);

    // Loads queued or running on the workers (results not yet delivered count too).
    std::size_t pendingCount() const { return pending_; }
    // Blocks until the workers are idle; their results then wait on the event loop. For tests and
    // benchmarks.
    void waitForWorkers() { pool_.waitIdle(); }
    // Where the assets come from, for data read whole on the game thread (a font, say).
    const AssetSource& source() const { return source_; }

private:
    template <class T, class Work>
    void start(const std::shared_ptr<AssetHandle<T>>& handle, Work work);

    const AssetSource& source_;
    core::EventLoop& loop_;
    std::unordered_map<std::string, TextureHandle> textures_;
    std::unordered_map<std::string, ModelHandle> models_;
    std::shared_ptr<std::size_t> pendingShared_ = std::make_shared<std::size_t>(0);
    std::size_t& pending_ = *pendingShared_;
    WorkerPool pool_;  // last: its threads stop before the members above go away
};

} // namespace assets

/*
 * Turns asset keys into shared handles. A request first looks in a cache, and only a new key gets
 * a handle and a job on the worker pool. The job reads and decodes off the game thread, then posts
 * its outcome to the event loop, where the handle is settled and its listeners run. The caches,
 * the pending count and the handles' state change only on the game thread, so they carry no locks.
 */
#include "engine/assets/AssetLoader.hpp"

#include <spdlog/spdlog.h>

#include <chrono>
#include <variant>

namespace assets {

namespace {

struct Outcome {
    std::shared_ptr<void> value;
    std::string error;
};

// Runs on a worker, so it leans on read() being thread-safe. A key the source lacks comes back as
// an error value, which start() logs and stores in the handle.
std::variant<Image, DecodeError> readImage(const AssetSource& source, const std::string& key) {
    auto file = source.read(key);
    if (!file) return DecodeError{"no such asset"};
    return decodeImage(file->bytes);
}

} // namespace

AssetLoader::AssetLoader(const AssetSource& source, core::EventLoop& loop, AssetLoaderDesc desc)
    : source_(source), loop_(loop), pool_(desc.workers) {}

// Work must return a variant with the T first and an error that has a `message` second, because
// the result is taken apart by position.
template <class T, class Work>
void AssetLoader::start(const std::shared_ptr<AssetHandle<T>>& handle, Work work) {
    ++pending_;
    core::EventLoop* loop = &loop_;
    // Weak, because a posted result can run after the loader is gone; the count is then left alone
    // instead of being written through a dangling reference.
    std::weak_ptr<std::size_t> pending = pendingShared_;
    pool_.submit([handle, work = std::move(work), loop, pending]() mutable {
        const auto started = std::chrono::steady_clock::now();
        std::shared_ptr<T> value;
        std::string error;
        try {
            auto result = work();
            if (result.index() == 0) value = std::make_shared<T>(std::move(std::get<0>(result)));
            else error = std::get<1>(result).message;
        } catch (const std::exception& e) {  // out of memory and the like: fail the load, not the game
            error = e.what();
        }
        const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        loop->post([handle, value = std::move(value), error = std::move(error), pending, ms]() mutable {
            // Lowered before settling, so a handler that asks pendingCount() no longer sees this
            // load.
            if (auto p = pending.lock()) --*p;
            // Said on the game thread (the log is not the workers'), when the result arrives.
            if (!value) spdlog::error("Error loading asset: {} ({})", handle->key(), error);
            else spdlog::info("Decoded {} in {} ms", handle->key(), ms.count());
            // Not tied to the loader's life: the closure owns the handle, so whoever still holds
            // it gets the result.
            handle->settle(std::move(value), std::move(error));
        });
    });
}

TextureHandle AssetLoader::texture(std::string_view key) {
    auto [it, inserted] = textures_.try_emplace(std::string(key));
    // A failed handle stays in the cache too, so asking again does not retry the load.
    if (!inserted) return it->second;
    it->second = std::make_shared<AssetHandle<Texture>>(std::string(key));
    const AssetSource* source = &source_;
    // The job needs its own copy, since the caller's view may be gone by the time a worker runs
    // it.
    std::string k(key);
    start(it->second, [source, k]() -> std::variant<Texture, DecodeError> {
        auto img = readImage(*source, k);
        if (auto* e = std::get_if<DecodeError>(&img)) return *e;
        return Texture{k, std::make_shared<const Image>(std::move(std::get<Image>(img))), {}};
    });
    return it->second;
}

// Shares its cache with texture(): if the key is already known by either route, the old handle is
// returned and these bytes are dropped undecoded.
TextureHandle AssetLoader::textureFromBytes(std::string_view key, std::vector<std::uint8_t> bytes) {
    auto [it, inserted] = textures_.try_emplace(std::string(key));
    if (!inserted) return it->second;
    it->second = std::make_shared<AssetHandle<Texture>>(std::string(key));
    std::string k(key);
    start(it->second, [k, bytes = std::move(bytes)]() -> std::variant<Texture, DecodeError> {
        auto img = decodeImage(bytes);
        if (auto* e = std::get_if<DecodeError>(&img)) return *e;
        return Texture{k, std::make_shared<const Image>(std::move(std::get<Image>(img))), {}};
    });
    return it->second;
}

ModelHandle AssetLoader::model(std::string_view key) {
    auto [it, inserted] = models_.try_emplace(std::string(key));
    if (!inserted) return it->second;
    it->second = std::make_shared<AssetHandle<Model>>(std::string(key));
    const AssetSource* source = &source_;
    std::string k(key);
    start(it->second, [source, k]() -> std::variant<Model, ModelError> {
        auto file = source->read(k);
        if (!file) return ModelError{"no such asset"};
        return decodeGltf(file->bytes);
    });
    return it->second;
}

ModelHandle AssetLoader::simplifiedModel(std::string_view key, const SimplifyDesc& desc) {
    // The settings are part of the key, so each combination is its own model: "a.glb" with 0.5 and
    // 0.01 becomes "a.glb#keep=0.5&error=0.01". The handle reports this longer key, while the file
    // is read under the plain one.
    const std::string cacheKey = fmt::format("{}#keep={}&error={}", key, desc.keepShare, desc.maxError);
    auto [it, inserted] = models_.try_emplace(cacheKey);
    if (!inserted) return it->second;
    it->second = std::make_shared<AssetHandle<Model>>(cacheKey);
    const AssetSource* source = &source_;
    std::string k(key);
    start(it->second, [source, k, desc]() -> std::variant<Model, ModelError> {
        auto file = source->read(k);
        if (!file) return ModelError{"no such asset"};
        auto decoded = decodeGltf(file->bytes);
        // A decoding error skips this step and is returned as it is.
        if (auto* model = std::get_if<Model>(&decoded)) simplifyModel(*model, desc);
        return decoded;
    });
    return it->second;
}

// Counted like a load but never cached, so equal calls each run.
void AssetLoader::background(std::function<std::function<void()>()> work) {
    ++pending_;
    core::EventLoop* loop = &loop_;
    std::weak_ptr<std::size_t> pending = pendingShared_;
    pool_.submit([work = std::move(work), loop, pending] {
        std::function<void()> then;
        std::string error;
        try {
            then = work();
        } catch (const std::exception& e) {  // out of memory and the like
            error = e.what();
        }
        loop->post([then = std::move(then), error = std::move(error), pending] {
            // The loader may be gone: then nothing is delivered.
            auto p = pending.lock();
            if (!p) return;
            --*p;
            if (!error.empty()) spdlog::error("Background work failed: {}", error);
            // Empty when the work threw or had nothing to deliver.
            if (then) then();
        });
    });
}

void AssetLoader::preloadModels(std::span<const std::string_view> keys) {
    // The returned handle can be dropped because the cache keeps it.
    for (std::string_view k : keys) model(k);
}

} // namespace assets

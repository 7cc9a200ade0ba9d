/*
 * Keeps one shared future per key, so preload, ready and sound all meet at the same decode,
 * whichever of them asks first.
 */
#include "src/audio/SoundBank.hpp"

#include <chrono>

namespace game {

SoundBank::SoundBank(const assets::AssetSource& source) : source_(source) {}

// Running decodes still read from `source_`, so they must end before the bank does.
SoundBank::~SoundBank() { waitForPreloads(); }

void SoundBank::waitForPreloads() const {
    for (const auto& [key, data] : entries_) data.wait();
}

std::shared_future<SoundBank::Data> SoundBank::start(std::string_view key, std::launch policy) {
    // The launch policy counts only for the first request of a key; later ones share that future.
    if (auto it = entries_.find(key); it != entries_.end()) return it->second;
    ++decodes_;
    const assets::AssetSource* source = &source_;
    // The task owns a copy of the key, since the caller's view may be gone when it runs.
    std::shared_future<Data> data = std::async(policy, [source, k = std::string(key)]() -> Data {
                                        auto file = source->read(k);
                                        if (!file) return audio::SoundData::unavailable("Asset not found: " + k);
                                        return audio::SoundData::decode(file->bytes);
                                    }).share();
    entries_.emplace(std::string(key), data);
    return data;
}

void SoundBank::preload(std::initializer_list<std::string_view> keys) {
    for (std::string_view key : keys) start(key, std::launch::async);
}

bool SoundBank::ready(std::initializer_list<std::string_view> keys) {
    // start() is evaluated before `all`, so every key is begun even after one was found not ready.
    bool all = true;
    for (std::string_view key : keys)
        all = start(key, std::launch::async).wait_for(std::chrono::seconds(0)) == std::future_status::ready && all;
    return all;
}

std::shared_ptr<audio::Sound> SoundBank::sound(std::string_view key) {
    // A deferred decode runs inside get(), on the calling thread.
    return audio::Sound::fromData(start(key, std::launch::deferred).get());
}

} // namespace game

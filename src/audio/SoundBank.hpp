#pragma once
// Decoded sounds of the embedded table for the whole run: each WAV is read, decompressed and
// decoded once (on a worker thread when preloaded), and every request gets a new Sound over the
// shared samples, so owners that are rebuilt still start their loops from the beginning without
// decoding megabytes again on the game thread.
//
//   SoundBank bank(assets);
//   bank.preload({MenuStage::kMenuLoop, MenuStage::kRegionTheme});  // at start, off the game thread
//   auto loop = bank.sound(MenuStage::kMenuLoop);                    // paused, at its beginning
#include "engine/assets/AssetSource.hpp"
#include "engine/audio/Sound.hpp"

#include <functional>
#include <future>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace game {

class SoundBank {
public:
    // `source` must outlive the bank. Decoding needs an open audio device (else every sound says
    // "no audio output is open"); the bank must go before the device closes.
    explicit SoundBank(const assets::AssetSource& source);
    // Waits for preloads still running.
    ~SoundBank();
    SoundBank(const SoundBank&) = delete;
    SoundBank& operator=(const SoundBank&) = delete;

    // Starts reading and decoding these keys on a worker thread, if not begun before.
    void preload(std::initializer_list<std::string_view> keys);
    // Whether sound() would return at once for every one of these keys; starts preloading those
    // not begun. Never waits.
    bool ready(std::initializer_list<std::string_view> keys);
    // A new sound over the samples of `key`, decoding them now if no preload began (or waiting
    // for the preload). Never null: a missing asset gives a sound that reports
    // "Asset not found: <key>" when asked to play.
    std::shared_ptr<audio::Sound> sound(std::string_view key);
    // Blocks until every decode begun so far has finished (tools and tests).
    void waitForPreloads() const;
    // How many times a file was decoded (each key at most once per run).
    int decodes() const { return decodes_; }

private:
    using Data = std::shared_ptr<const audio::SoundData>;
    std::shared_future<Data> start(std::string_view key, std::launch policy);

    const assets::AssetSource& source_;
    std::map<std::string, std::shared_future<Data>, std::less<>> entries_;
    int decodes_ = 0;
};

} // namespace game

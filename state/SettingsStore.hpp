#pragma once
// The settings store: the player's settings, saved under "settingsStore" in the per-user key-value
// store after every setter call and read back once when storage is attached at start.
#include "state/Store.hpp"

#include <nlohmann/json.hpp>
#include <string>

namespace platform { class KeyValueStore; }

namespace state {

struct SettingsState {
    bool debug = true;
    int debugUnits = 4;
    double renderResolution = 1;
    bool smaa = true;
    double musicVolume = 0.25;
    double sfxVolume = 0.5;
    std::string language = "en";
    // Members of a stored record that this version does not know; written back unchanged.
    nlohmann::ordered_json extra = nlohmann::ordered_json::object();
    bool operator==(const SettingsState&) const = default;
};

// Ranges of the settings screen's controls; a loaded record is clamped into them.
inline constexpr double kMinRenderResolution = 0.25, kMaxRenderResolution = 2;
inline constexpr int kMaxDebugUnits = 8192;

class SettingsStore : public Store<SettingsState> {
public:
    static constexpr const char* kStorageKey = "settingsStore";

    // Loads the stored record (merging it over the defaults) and writes the result back at once.
    // With an unavailable storage the store works in memory only and warns on every setter call;
    // with none (nullptr) it works in memory quietly.
    void attachStorage(platform::KeyValueStore* storage);

    void setDebug(bool v) { set([&](auto& s) { s.debug = v; }); }
    void setDebugUnits(int v) { set([&](auto& s) { s.debugUnits = v; }); }
    void setRenderResolution(double v) { set([&](auto& s) { s.renderResolution = v; }); }
    void setSmaa(bool v) { set([&](auto& s) { s.smaa = v; }); }
    void setMusicVolume(double v) { set([&](auto& s) { s.musicVolume = v; }); }
    void setSfxVolume(double v) { set([&](auto& s) { s.sfxVolume = v; }); }
    void setLanguage(std::string v) { set([&](auto& s) { s.language = std::move(v); }); }

    // The record text as stored: {"state":{...},"version":0}.
    std::string recordText() const;

private:
    template <class F>
    void set(F&& mutate) {
        update(std::forward<F>(mutate));
        save();
    }
    void save();
    platform::KeyValueStore* storage_ = nullptr;
    bool storageMissing_ = false;
};

} // namespace state

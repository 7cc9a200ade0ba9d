// The stored settings record is a file the player (or a crash, or another program) may have changed:
// whatever it holds, loading it must not fail, must land inside the settings screen's ranges, and the
// record written back must load again to the very same settings.
#include "tests/fuzz/FuzzTarget.hpp"

#include "engine/platform/KeyValueStore.hpp"
#include "state/SettingsStore.hpp"

#include <map>
#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>
#include <string>

namespace {

class MemoryStore final : public platform::KeyValueStore {
public:
    bool available() const override { return true; }
    std::optional<std::string> get(const std::string& key) const override {
        auto it = values.find(key);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    bool set(const std::string& key, const std::string& value, std::string*) override {
        values[key] = value;
        return true;
    }
    std::map<std::string, std::string> values;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] { spdlog::set_level(spdlog::level::off); return true; }();
    (void)quiet;
    MemoryStore storage;
    storage.values[state::SettingsStore::kStorageKey] = std::string(reinterpret_cast<const char*>(data), size);

    state::SettingsStore first;
    first.attachStorage(&storage);
    const auto& s = first.state();
    FUZZ_CHECK(s.debugUnits >= 0 && s.debugUnits <= state::kMaxDebugUnits);
    FUZZ_CHECK(s.renderResolution >= state::kMinRenderResolution && s.renderResolution <= state::kMaxRenderResolution);
    FUZZ_CHECK(s.musicVolume >= 0 && s.musicVolume <= 1);
    FUZZ_CHECK(s.sfxVolume >= 0 && s.sfxVolume <= 1);

    // What is stored now is a valid record ...
    const std::string written = first.recordText();
    const auto parsed = nlohmann::json::parse(written, nullptr, false);
    FUZZ_CHECK(!parsed.is_discarded());
    FUZZ_CHECK(parsed.is_object() && parsed.contains("state") && parsed.contains("version"));

    // ... that loads to the same settings and is written back byte for byte.
    MemoryStore again;
    again.values[state::SettingsStore::kStorageKey] = written;
    state::SettingsStore second;
    second.attachStorage(&again);
    FUZZ_CHECK(second.state() == first.state());
    FUZZ_CHECK(second.recordText() == written);
    return 0;
}

#include "state/SettingsStore.hpp"

#include "engine/platform/KeyValueStore.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>
#include <cmath>
#include <spdlog/spdlog.h>

namespace state {
namespace {

using Json = nlohmann::ordered_json;

// Shortest text that reads back as the same double: 1, 0.25, 0.35 (never 1.0).
std::string shortestNumber(double v) {
    if (!std::isfinite(v)) return "null";  // JSON has no infinities; never reached through the settings screen
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

std::string jsonString(const std::string& s) { return Json(s).dump(); }

std::optional<double> numberIn(const Json& v, double lo, double hi) {
    if (!v.is_number()) return std::nullopt;
    const double d = v.get<double>();
    if (!std::isfinite(d)) return std::nullopt;
    return std::clamp(d, lo, hi);
}

// Lays a stored state over the defaults. Known fields of the wrong type keep their default and numbers
// are clamped into the settings screen's ranges, so an edited file can never break the game; unknown
// members are kept as they are.
SettingsState merge(const Json& stored) {
    SettingsState s;
    if (!stored.is_object()) return s;
    for (const auto& [key, v] : stored.items()) {
        if (key == "debug") { if (v.is_boolean()) s.debug = v.get<bool>(); }
        else if (key == "debugUnits") {
            if (auto d = numberIn(v, 0, kMaxDebugUnits)) s.debugUnits = static_cast<int>(std::lround(*d));
        }
        else if (key == "renderResolution") {
            if (auto d = numberIn(v, kMinRenderResolution, kMaxRenderResolution)) s.renderResolution = *d;
        }
        else if (key == "smaa") { if (v.is_boolean()) s.smaa = v.get<bool>(); }
        else if (key == "musicVolume") { if (auto d = numberIn(v, 0, 1)) s.musicVolume = *d; }
        else if (key == "sfxVolume") { if (auto d = numberIn(v, 0, 1)) s.sfxVolume = *d; }
        else if (key == "language") { if (v.is_string()) s.language = v.get<std::string>(); }
        else s.extra[key] = v;
    }
    return s;
}

} // namespace

std::string SettingsStore::recordText() const {
    const auto& s = state_;
    std::string out = "{\"state\":{";
    // Appended piece by piece: GCC 12 misreports temporaries of chained string additions (-Wrestrict).
    auto member = [&out](std::string_view name, const std::string& value, bool first = false) {
        if (!first) out += ',';
        out += '"';
        out += name;
        out += "\":";
        out += value;
    };
    member("debug", s.debug ? "true" : "false", true);
    member("debugUnits", std::to_string(s.debugUnits));
    member("renderResolution", shortestNumber(s.renderResolution));
    member("smaa", s.smaa ? "true" : "false");
    member("musicVolume", shortestNumber(s.musicVolume));
    member("sfxVolume", shortestNumber(s.sfxVolume));
    member("language", jsonString(s.language));
    for (const auto& [key, v] : s.extra.items()) {
        out += ',';
        out += jsonString(key);
        out += ':';
        out += v.dump();
    }
    out += "},\"version\":0}";
    return out;
}

void SettingsStore::attachStorage(platform::KeyValueStore* storage) {
    storage_ = storage;
    storageMissing_ = storage && !storage->available();
    SettingsState loaded;
    if (storage_ && !storageMissing_) {
        if (auto text = storage_->get(kStorageKey)) {
            const Json parsed = Json::parse(*text, nullptr, /*allow_exceptions=*/false);
            if (parsed.is_discarded()) {
                // Keep the defaults and leave the unreadable text in place until a setting changes.
                spdlog::warn("The stored settings are not valid JSON; using the defaults");
                update([](SettingsState& st) { st = SettingsState{}; });
                return;
            }
            const auto version = parsed.is_object() && parsed.contains("version") ? parsed["version"] : Json();
            if (version.is_number() && version.get<double>() != 0) {
                spdlog::error("State loaded from storage couldn't be migrated since no migrate function was provided");
            } else if (parsed.is_object() && parsed.contains("state")) {
                loaded = merge(parsed["state"]);
            }
        }
    }
    update([&](SettingsState& st) { st = std::move(loaded); });
    if (storage_ && !storageMissing_) save();
}

void SettingsStore::save() {
    if (!storage_) return;  // detached (tests): memory only, quietly
    if (storageMissing_) {
        spdlog::warn("Unable to update item '{}', the given storage is currently unavailable.", kStorageKey);
        return;
    }
    std::string why;
    if (!storage_->set(kStorageKey, recordText(), &why)) {
        // The value stays in memory; the next setter call writes the whole record again.
        spdlog::error("Could not save the settings: {}", why);
    }
}

} // namespace state

#pragma once
// A per-user key-value store of texts. The file form keeps one file per key in a folder; each write
// goes to a temporary file that is flushed and renamed over the old one, then the folder is synced, so
// a failed write, a killed process or a power cut leaves the previous value or the new one, whole.
#include <filesystem>
#include <optional>
#include <string>

namespace platform {

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;
    // False when the storage cannot be used at all (then every get is empty and every set fails).
    virtual bool available() const = 0;
    virtual std::optional<std::string> get(const std::string& key) const = 0;
    // On failure returns false and, when `error` is given, says why.
    virtual bool set(const std::string& key, const std::string& value, std::string* error = nullptr) = 0;
};

class FileKeyValueStore final : public KeyValueStore {
public:
    // Creates `folder` when it does not exist; the store is unavailable when that fails.
    explicit FileKeyValueStore(std::filesystem::path folder);
    bool available() const override { return available_; }
    std::optional<std::string> get(const std::string& key) const override;
    bool set(const std::string& key, const std::string& value, std::string* error = nullptr) override;
    // The file that holds `key` (keys are restricted to letters, digits, '-', '_' and '.').
    std::optional<std::filesystem::path> fileFor(const std::string& key) const;

private:
    std::filesystem::path folder_;
    bool available_ = false;
};

} // namespace platform

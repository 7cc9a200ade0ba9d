#pragma once
// The diagnostic log: spdlog's default logger, writing to stderr and, once `openLogFile` has been
// called, to a file. Use spdlog::info / warn / error directly.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>
#include <spdlog/spdlog.h>

namespace core {

// Adds a log file (truncated at each start) beside the stderr output. Returns false and keeps
// logging to stderr when the file cannot be opened.
bool openLogFile(const std::filesystem::path& file);

// Collects every message logged while it lives; tests assert on logged texts with it.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    // Every captured message, oldest first.
    std::vector<std::string> messages() const;
    // Number of captured messages that contain `text`.
    std::size_t count(std::string_view text) const;
private:
    std::shared_ptr<spdlog::sinks::sink> sink_;
};

} // namespace core

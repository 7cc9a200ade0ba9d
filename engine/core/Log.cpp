/*
 * Adds sinks to spdlog's default logger: a file sink that stays, and a capturing one removed with
 * its LogCapture. Messages below the logger's level reach neither.
 */
#include "engine/core/Log.hpp"

#include <algorithm>
#include <mutex>
#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>

namespace core {
namespace {

class CaptureSink final : public spdlog::sinks::base_sink<std::mutex> {
public:
    std::vector<std::string> snapshot() {
        // base_sink holds this mutex around sink_it_; snapshot() is called from outside that path
        // and must take it itself.
        std::lock_guard lock(mutex_);
        return lines_;
    }
protected:
    void sink_it_(const spdlog::details::log_msg& msg) override {
        // The payload is only a view, hence the copy; it is the bare text, without time or level.
        lines_.emplace_back(msg.payload.data(), msg.payload.size());
    }
    void flush_() override {}
private:
    std::vector<std::string> lines_;
};

} // namespace

bool openLogFile(const std::filesystem::path& file) {
    try {
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(file.string(), true);
        spdlog::default_logger()->sinks().push_back(sink);
        // Lesser messages may stay buffered until a warning or error flushes them.
        spdlog::flush_on(spdlog::level::warn);
        return true;
    } catch (const spdlog::spdlog_ex& e) {
        spdlog::warn("Cannot open the log file {}: {}", file.string(), e.what());
        return false;
    }
}

LogCapture::LogCapture() : sink_(std::make_shared<CaptureSink>()) {
    spdlog::default_logger()->sinks().push_back(sink_);
}

LogCapture::~LogCapture() {
    auto& sinks = spdlog::default_logger()->sinks();
    // Matched by pointer, so other captures alive at the same time keep their sinks.
    sinks.erase(std::remove(sinks.begin(), sinks.end(), sink_), sinks.end());
}

std::vector<std::string> LogCapture::messages() const {
    return static_cast<CaptureSink&>(*sink_).snapshot();
}

std::size_t LogCapture::count(std::string_view text) const {
    const auto all = messages();
    return static_cast<std::size_t>(
        std::count_if(all.begin(), all.end(), [&](const std::string& m) { return m.find(text) != std::string::npos; }));
}

} // namespace core

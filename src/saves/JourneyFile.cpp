#include "src/saves/JourneyFile.hpp"

#include <spdlog/spdlog.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <system_error>

namespace game {
namespace fs = std::filesystem;

fs::path keepJourneyAside(const fs::path& file) {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::error_code ec;
    for (int n = 0; n < 1000; ++n) {
        fs::path aside = file;
        aside += std::string(".unreadable-") + stamp + (n ? "-" + std::to_string(n) : std::string());
        if (fs::exists(aside, ec)) continue;
        fs::rename(file, aside, ec);
        if (ec) {
            spdlog::error("The saved journey {} could not be kept aside: {}", file.string(), ec.message());
            return {};
        }
        return aside;
    }
    return {};
}

JourneyRead readJourneyFile(const fs::path& file) {
    JourneyRead out;
    std::error_code ec;
    if (!fs::exists(file, ec)) return out;
    auto refuse = [&](std::string why) {
        out.status = JourneyRead::Status::Refused;
        out.error = std::move(why);
        spdlog::error("The saved journey could not be read: {}", out.error);
        out.keptAs = keepJourneyAside(file);
        if (!out.keptAs.empty()) spdlog::info("The unreadable journey was kept as {}", out.keptAs.string());
        return out;
    };
    // The size first: a file far larger than any journey is never read into memory.
    const auto size = fs::file_size(file, ec);
    if (ec) return refuse("cannot tell its size: " + ec.message());
    if (size > JourneyLimits::kMaxFileBytes) return refuse("the file is too large (" + std::to_string(size) + " bytes)");
    std::ifstream in(file, std::ios::binary);
    std::string bytes(size, '\0');
    if (!in || !in.read(bytes.data(), static_cast<std::streamsize>(size)) || in.gcount() != static_cast<std::streamsize>(size))
        return refuse("cannot read " + file.string());
    auto decoded = decodeJourney(bytes);
    if (!decoded.journey) return refuse(std::move(decoded.error));
    out.status = JourneyRead::Status::Read;
    out.journey = std::move(decoded.journey);
    return out;
}

} // namespace game

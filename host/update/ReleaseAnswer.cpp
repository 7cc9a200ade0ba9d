#include "host/update/ReleaseAnswer.hpp"

#include <nlohmann/json.hpp>

#include <regex>

namespace host {
namespace {

const nlohmann::json* field(const nlohmann::json& object, const char* name) {
    const auto it = object.find(name);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

} // namespace

bool isRfc3339DateTime(std::string_view text) {
    static const std::regex pattern(
        R"((\d{4})-(\d{2})-(\d{2})[Tt ](\d{2}):(\d{2}):(\d{2})(\.\d+)?([Zz]|[+-](\d{2}):(\d{2})))");
    std::match_results<std::string_view::const_iterator> m;
    if (!std::regex_match(text.begin(), text.end(), m, pattern)) return false;
    auto num = [&](int i) { return std::stoi(m[i].str()); };
    const int year = num(1), month = num(2), day = num(3);
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return false;
    const int monthDays = kDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
    if (day < 1 || day > monthDays) return false;
    if (num(4) > 23 || num(5) > 59 || num(6) > 60) return false;  // 60: a leap second
    if (m[9].matched && (num(9) > 23 || num(10) > 59)) return false;
    return true;
}

std::variant<ReleaseOffer, ReleaseError> parseReleaseAnswer(std::string_view json, std::string_view platformKey) {
    const auto root = nlohmann::json::parse(json, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return ReleaseError{kInvalidReleaseJson};

    ReleaseOffer offer;
    const auto* version = field(root, "version");
    if (!version || !version->is_string()) return ReleaseError{kInvalidReleaseJson};
    const auto parsed = Semver::parse(version->get<std::string>());
    if (!parsed) return ReleaseError{kInvalidReleaseJson};
    offer.version = *parsed;

    if (const auto* notes = field(root, "notes")) {
        if (!notes->is_string()) return ReleaseError{kInvalidReleaseJson};
        offer.notes = notes->get<std::string>();
    }
    if (const auto* date = field(root, "pub_date")) {
        const std::string value = date->is_string() ? date->get<std::string>() : date->dump();
        if (!date->is_string() || !isRfc3339DateTime(value))
            return ReleaseError{"invalid value for `pub_date`: " + value};
        offer.pubDate = value;
    }

    const auto* platforms = field(root, "platforms");
    if (!platforms || !platforms->is_object()) return ReleaseError{kInvalidReleaseJson};
    const auto* platform = field(*platforms, std::string(platformKey).c_str());
    if (!platform || !platform->is_object())
        return ReleaseError{"the updater response offers nothing for the platform `" + std::string(platformKey) + "`"};

    const auto* url = field(*platform, "url");
    if (!url) return ReleaseError{"the `url` field was not set on the updater response"};
    if (!url->is_string()) return ReleaseError{kInvalidReleaseJson};
    offer.url = url->get<std::string>();
    const auto* signature = field(*platform, "signature");
    if (!signature) return ReleaseError{"the `signature` field was not set on the updater response"};
    if (!signature->is_string()) return ReleaseError{kInvalidReleaseJson};
    offer.signature = signature->get<std::string>();
    if (const auto* elevated = field(*platform, "with_elevated_task")) {
        if (!elevated->is_boolean()) return ReleaseError{kInvalidReleaseJson};
        offer.withElevatedTask = elevated->get<bool>();
    }
    return offer;
}

} // namespace host

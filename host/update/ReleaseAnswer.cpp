/*
 * Turns the update server's JSON into an offer for one platform, or into the text of the first
 * fault found. parseReleaseAnswer() checks the general fields first, then the platform's own. It
 * reads them through field(), which returns a pointer into the parsed document, and tests the type
 * before taking a value. The date must also pass isRfc3339DateTime(), and a bad one is quoted in
 * shortened form by shownValue().
 */
#include "host/update/ReleaseAnswer.hpp"

#include <nlohmann/json.hpp>


namespace host {
namespace {

// A field set to null counts as absent, so "notes": null is as good as no notes. The pointer is
// valid only as long as the parsed document.
const nlohmann::json* field(const nlohmann::json& object, const char* name) {
    const auto it = object.find(name);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

bool isLeapYear(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The bad value as the log shows it: its start only, and a container by its first character, since
// rendering a nested one would recurse once per level of the server's making.
std::string shownValue(const nlohmann::json& value) {
    constexpr std::size_t kShown = 100;
    std::string text;
    // Takes one character more than is shown, so that the size test below can tell a cut text from
    // one of exactly 100 characters.
    if (value.is_string()) text = value.get_ref<const std::string&>().substr(0, kShown + 1);
    else if (value.is_array()) text = "[...]";
    else if (value.is_object()) text = "{...}";
    else text = value.dump();
    if (text.size() > kShown) text = text.substr(0, kShown) + "...";
    return text;
}

} // namespace

bool isRfc3339DateTime(std::string_view text) {
    // One pass over the text, left to right: its length cannot make this recurse or backtrack.
    std::size_t at = 0;
    // Reads exactly `digits` digits and moves past them. `at` never exceeds the text's size, so
    // the subtraction cannot wrap, and four digits at most cannot overflow an int.
    auto number = [&](std::size_t digits, int& out) {
        if (text.size() - at < digits) return false;
        out = 0;
        for (std::size_t i = 0; i < digits; ++i, ++at) {
            const char c = text[at];
            if (c < '0' || c > '9') return false;
            out = out * 10 + (c - '0');
        }
        return true;
    };
    // Accepts one character out of `any` and moves on only when it matches. That makes it usable
    // for optional parts too: a failed try for "." leaves the position where it was.
    auto literal = [&](std::string_view any) {
        if (at >= text.size() || any.find(text[at]) == std::string_view::npos) return false;
        ++at;
        return true;
    };
    int year, month, day, hour, minute, second;
    if (!number(4, year) || !literal("-") || !number(2, month) || !literal("-") || !number(2, day) ||
        !literal("Tt ") || !number(2, hour) || !literal(":") || !number(2, minute) || !literal(":") ||
        !number(2, second))
        return false;
    // The fraction may have any length but needs a digit: "10:00:00.5Z" passes, "10:00:00.Z" does
    // not.
    if (literal(".")) {
        const std::size_t first = at;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        if (at == first) return false;
    }
    if (!literal("Zz")) {
        int offsetHour, offsetMinute;
        if (!literal("+-") || !number(2, offsetHour) || !literal(":") || !number(2, offsetMinute)) return false;
        if (offsetHour > 23 || offsetMinute > 59) return false;
    }
    if (at != text.size()) return false;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Must come before the table lookup, which uses month - 1 as its index. February 2028 then
    // allows 28 + 1 = 29 days, February 2026 only 28.
    if (month < 1 || month > 12) return false;
    const int monthDays = kDays[month - 1] + (month == 2 && isLeapYear(year) ? 1 : 0);
    if (day < 1 || day > monthDays) return false;
    return hour <= 23 && minute <= 59 && second <= 60;  // 60: a leap second
}

std::variant<ReleaseOffer, ReleaseError> parseReleaseAnswer(std::string_view json, std::string_view platformKey) {
    // With exceptions turned off, malformed text gives a discarded value instead of a throw.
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
        if (!date->is_string() || !isRfc3339DateTime(date->get_ref<const std::string&>()))
            return ReleaseError{"invalid value for `pub_date`: " + shownValue(*date)};
        offer.pubDate = date->get<std::string>();
    }

    const auto* platforms = field(root, "platforms");
    if (!platforms || !platforms->is_object()) return ReleaseError{kInvalidReleaseJson};
    // The key is copied because a string_view need not end in a null character, which a C string
    // must. The copy lives until the lookup has finished.
    const auto* platform = field(*platforms, std::string(platformKey).c_str());
    if (!platform || !platform->is_object())
        return ReleaseError{"the updater response offers nothing for the platform `" + std::string(platformKey) + "`"};

    // A missing `url` or `signature` gets a message of its own, while one of the wrong type gets
    // the general text.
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

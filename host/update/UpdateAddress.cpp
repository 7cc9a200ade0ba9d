/*
 * Turns an address template into its final text in two separate steps: percentDecode restores the
 * escaped characters, then substituteUpdatePlaceholders fills in the build's values.
 */
#include "host/update/UpdateAddress.hpp"

namespace host {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void replaceAll(std::string& text, std::string_view from, std::string_view to) {
    // The search resumes after the inserted text, so a value that holds its own placeholder cannot
    // loop forever.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

std::optional<std::string> percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // An escape needs two characters after the '%': "%7B" has size 3 and passes, giving 7 * 16
        // + 11 = 123, which is '{', while "%7" is refused.
        if (i + 2 >= text.size()) return std::nullopt;
        const int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return out;
}

std::string substituteUpdatePlaceholders(std::string_view address, const UpdateTarget& target) {
    std::string out(address);
    replaceAll(out, "{{current_version}}", target.currentVersion);
    replaceAll(out, "{{target}}", target.target);
    replaceAll(out, "{{arch}}", target.arch);
    return out;
}

} // namespace host

/*
 * Turns a setting into tagged text and back, so that a text-only store keeps the value's type.
 * Decoding is strict: text that encodeSetting could not have meant gives nothing rather than a
 * guess.
 */
#include "engine/storage/setting_text.hpp"

#include <charconv>
#include <cmath>

namespace engine {

namespace {

// Succeeds only when the number uses up the whole text: "12x" stops at the x and is refused, as
// are "" and " 12".
template <typename T>
std::optional<T> parseNumber(std::string_view text) {
    T v{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return v;
}

}  // namespace

std::string encodeSetting(const SettingValue& value) {
    if (const int* i = std::get_if<int>(&value)) return "i:" + std::to_string(*i);
    if (const float* f = std::get_if<float>(&value)) {
        char buf[32];
        // The shortest text that reads back as the same float, with no locale involved.
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, *f);
        return "f:" + std::string(buf, end);
    }
    return "s:" + std::get<std::string>(value);
}

std::optional<SettingValue> decodeSetting(std::string_view text) {
    if (text.size() < 2 || text[1] != ':') return std::nullopt;
    std::string_view body = text.substr(2);
    switch (text[0]) {
        case 'i':
            if (auto v = parseNumber<int>(body)) return SettingValue(*v);
            return std::nullopt;
        case 'f':
            if (auto v = parseNumber<float>(body); v && std::isfinite(*v)) return SettingValue(*v);
            return std::nullopt;
        case 's':
            // The body may be empty or hold colons: "s:a:b" gives "a:b".
            return SettingValue(std::string(body));
        default:
            return std::nullopt;
    }
}

}  // namespace engine

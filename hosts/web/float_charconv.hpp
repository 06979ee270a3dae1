// std::to_chars and std::from_chars for float and double, which Emscripten 3.1.6's libc++ lacks;
// forced into every file of the web build (web_build.cmake). Shortest round trip, as the
// standard's own, through the C library.
#pragma once

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace quindrel_web_charconv {

// Tries one significant digit, then two and so on, until the text reads back as the same value:
// 0.1 stops at the first try, a double third at 16 digits.
template <typename T>
std::to_chars_result shortest(char* first, char* last, T value) {
    // Nine digits always bring a float back exactly, 17 a double, so the loop ends with a faithful
    // text at the latest there.
    constexpr int kMostDigits = sizeof(T) == sizeof(float) ? 9 : 17;
    char buf[64];
    int n = 0;
    for (int digits = 1; digits <= kMostDigits; ++digits) {
        n = std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
        // A float must be read back as a float: "0.1" read as a double differs from 0.1f widened,
        // and the loop would run on to needless digits.
        T back = sizeof(T) == sizeof(float) ? static_cast<T>(std::strtof(buf, nullptr))
                                            : static_cast<T>(std::strtod(buf, nullptr));
        // NaN equals nothing, itself included, so it needs its own way out.
        if (back == value || std::isnan(value)) break;
    }
    // When the text does not fit, nothing is written. On success no terminating null is added.
    if (n < 0 || n > last - first) return {last, std::errc::value_too_large};
    std::memcpy(first, buf, static_cast<std::size_t>(n));
    return {first + n, std::errc()};
}

template <typename T>
std::from_chars_result parse(const char* first, const char* last, T& value) {
    // from_chars takes no leading space, plus sign or hexadecimal prefix, which strtod would.
    const char* digits = first != last && *first == '-' ? first + 1 : first;
    if (digits == last || *digits == '+' || std::isspace(static_cast<unsigned char>(*digits)) ||
        (last - digits > 1 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')))
        return {first, std::errc::invalid_argument};
    // strtod needs a terminating null, which the caller's range need not have.
    const std::string text(first, last);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str()) return {first, std::errc::invalid_argument};
    // The offset in the copy is carried back to the caller's range: "1.5abc" gives first + 3.
    const char* ptr = first + (end - text.c_str());
    // The constant is the largest float, so 1e39 is out of range for a float but fine for a
    // double. Infinity written as text passes. On every error value keeps what it held.
    if (errno == ERANGE ||
        (sizeof(T) == sizeof(float) && std::isfinite(v) && std::fabs(v) > 3.4028234663852886e38))
        return {ptr, std::errc::result_out_of_range};
    value = static_cast<T>(v);
    return {ptr, std::errc()};
}

}  // namespace quindrel_web_charconv

namespace std {

inline to_chars_result to_chars(char* first, char* last, float value) {
    return quindrel_web_charconv::shortest(first, last, value);
}
inline to_chars_result to_chars(char* first, char* last, double value) {
    return quindrel_web_charconv::shortest(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, float& value) {
    return quindrel_web_charconv::parse(first, last, value);
}
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    return quindrel_web_charconv::parse(first, last, value);
}

}  // namespace std

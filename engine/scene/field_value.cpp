/*
 * Turns JSON values into floats, ints and colours, refusing with a FieldError whatever has the
 * wrong kind, length or range. The array and colour readers go through readElement() to
 * readFloat(), so they share one range check, and the refusals build their text from jsonKind()
 * and shortName(), which keep long input short.
 */
#include "engine/scene/field_value.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace engine {

// Names of up to 80 bytes come back whole, so a cut drops more than 20 bytes and is worth its
// suffix. A 100-byte ASCII name becomes its first 60 bytes and "... (100 bytes)".
std::string shortName(std::string_view name) {
    constexpr std::size_t kShown = 60;
    if (name.size() <= kShown + 20) return std::string(name);
    std::size_t cut = kShown;
    // Not inside a UTF-8 sequence: back up over continuation bytes.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return std::string(name.substr(0, cut)) + "... (" + std::to_string(name.size()) + " bytes)";
}

std::string doesNotFitFloat(const nlohmann::json& number) {
    return "number " + number.dump() + " does not fit a float (at most about 3.4e38 either way)";
}

std::string jsonKind(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return "bool";
        case nlohmann::json::value_t::string:
            return "string \"" + shortName(j.get_ref<const std::string&>()) + "\"";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float:
            return "number " + j.dump();
        case nlohmann::json::value_t::array:
            return "array of " + std::to_string(j.size());
        case nlohmann::json::value_t::object:
            return "object";
        default:
            return "value";
    }
}

void throwExpected(std::string_view expected, const nlohmann::json& got) {
    throw FieldError("expected " + std::string(expected) + ", got " + jsonKind(got));
}

// A wrong kind is reported against `whole`, a bad range against `j` itself: for ["a", 1] the
// message says it got an array of 2.
float readFloat(const nlohmann::json& j, std::string_view expected, const nlohmann::json& whole) {
    if (!j.is_number()) throwExpected(expected, whole);
    // A number beyond a float's range would not survive the conversion.
    if (!(std::abs(j.get<double>()) <= std::numeric_limits<float>::max()))
        throw FieldError(doesNotFitFloat(j));
    return j.get<float>();
}

int readInt(const nlohmann::json& j) {
    // A value that is not a number becomes 0.5, which fails the whole-number test, so one throw
    // covers every refusal. 3.0 is read as 3, while 3.5 and 1e10 are refused.
    double v = j.is_number() ? j.get<double>() : 0.5;
    if (v != std::floor(v) || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max())
        throwExpected("integer", j);
    return j.is_number_integer() ? j.get<int>() : static_cast<int>(v);
}

namespace {

// Element `i` of the array `j` as a float; a number that does not fit is named by its index.
float readElement(const nlohmann::json& j, std::size_t i, std::string_view expected) {
    try {
        return readFloat(j[i], expected, j);
    } catch (const FieldError& e) {
        // A wrong kind already shows the whole array, so it passes on unchanged. A range error
        // gains its place: [1, 1e39] gives "[1]: number 1e+39 does not fit a float ...".
        if (!j[i].is_number()) throw;
        throw FieldError("[" + std::to_string(i) + "]: " + e.what());
    }
}

}  // namespace

// `out` must have room for `n` floats. They are written as they are read, so a refusal midway
// leaves the earlier ones changed.
void readFloats(const nlohmann::json& j, float* out, std::size_t n, std::string_view expected) {
    if (!j.is_array() || j.size() != n) throwExpected(expected, j);
    for (std::size_t i = 0; i < n; ++i) out[i] = readElement(j, i, expected);
}

Color readColor(const nlohmann::json& j) {
    constexpr std::string_view expected = "colour ([r,g,b(,a)] or \"#rrggbb(aa)\")";
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // Checking the digits first matters because strtol would quietly return 0 for text that is
        // not hex.
        bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                   s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!hex) throwExpected(expected, j);
        auto channel = [&](std::size_t at) {
            return static_cast<float>(std::strtol(s.substr(at, 2).c_str(), nullptr, 16)) / 255.0f;
        };
        // "#ff8000" gives 1, 128/255 (about 0.502) and 0, with alpha 1 because only the
        // nine-character form carries one.
        return {channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 1.0f};
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) throwExpected(expected, j);
    // Alpha starts at 1, so an array of three is opaque.
    float c[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < j.size(); ++i) c[i] = readElement(j, i, expected);
    return {c[0], c[1], c[2], c[3]};
}

}  // namespace engine

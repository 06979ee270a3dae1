/*
 * Converts JSON values to numbers and colours for scene fields, strictly: a value of the wrong
 * kind, count or range ends in throwExpected, whose FieldError names what was wanted and what was
 * found.
 */
#include "engine/scene/field_value.hpp"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace engine {

std::string jsonKind(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null:
            return "null";
        case nlohmann::json::value_t::boolean:
            return "bool";
        case nlohmann::json::value_t::string:
            return "string \"" + j.get<std::string>() + "\"";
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

// Does not return, and the readers rely on that: the code after a failed check assumes a valid
// value.
void throwExpected(std::string_view expected, const nlohmann::json& got) {
    throw FieldError("expected " + std::string(expected) + ", got " + jsonKind(got));
}

// The error describes whole, the value the user wrote, not the single element j. The negated
// comparison refuses NaN as well as numbers such as 1e39.
float readFloat(const nlohmann::json& j, std::string_view expected, const nlohmann::json& whole) {
    // A number beyond a float's range would not survive the conversion.
    if (!j.is_number() || !(std::abs(j.get<double>()) <= std::numeric_limits<float>::max()))
        throwExpected(expected, whole);
    return j.get<float>();
}

int readInt(const nlohmann::json& j) {
    // The 0.5 makes a non-number fail the whole-number test and so reach the same error. 3.0 is
    // accepted as 3, 2.5 is not.
    double v = j.is_number() ? j.get<double>() : 0.5;
    if (v != std::floor(v) || v < std::numeric_limits<int>::min() ||
        v > std::numeric_limits<int>::max())
        throwExpected("integer", j);
    return j.is_number_integer() ? j.get<int>() : static_cast<int>(v);
}

// out must have room for n floats. When a later element is bad, the earlier ones have already been
// written.
void readFloats(const nlohmann::json& j, float* out, std::size_t n, std::string_view expected) {
    if (!j.is_array() || j.size() != n) throwExpected(expected, j);
    for (std::size_t i = 0; i < n; ++i) out[i] = readFloat(j[i], expected, j);
}

Color readColor(const nlohmann::json& j) {
    constexpr std::string_view expected = "colour ([r,g,b(,a)] or \"#rrggbb(aa)\")";
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                   s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!hex) throwExpected(expected, j);
        // Reads two hex digits, checked above: "#ff8000" gives 1, 128 / 255 and 0, with alpha 1.
        auto channel = [&](std::size_t at) {
            return static_cast<float>(std::strtol(s.substr(at, 2).c_str(), nullptr, 16)) / 255.0f;
        };
        return {channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 1.0f};
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) throwExpected(expected, j);
    // Alpha stays 1 when three numbers are given. Array channels are not limited to 0 to 1, so
    // [2,0,0] keeps its 2.
    float c[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < j.size(); ++i) c[i] = readFloat(j[i], expected, j);
    return {c[0], c[1], c[2], c[3]};
}

}  // namespace engine

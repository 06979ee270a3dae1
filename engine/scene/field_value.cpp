#include "engine/scene/field_value.hpp"

#include <cstdlib>

namespace engine {

std::string jsonKind(const nlohmann::json& j) {
    switch (j.type()) {
        case nlohmann::json::value_t::null: return "null";
        case nlohmann::json::value_t::boolean: return "bool";
        case nlohmann::json::value_t::string: return "string \"" + j.get<std::string>() + "\"";
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::number_float: return "number " + j.dump();
        case nlohmann::json::value_t::array: return "array of " + std::to_string(j.size());
        case nlohmann::json::value_t::object: return "object";
        default: return "value";
    }
}

void throwExpected(std::string_view expected, const nlohmann::json& got) {
    throw FieldError("expected " + std::string(expected) + ", got " + jsonKind(got));
}

void readFloats(const nlohmann::json& j, float* out, std::size_t n, std::string_view expected) {
    if (!j.is_array() || j.size() != n) throwExpected(expected, j);
    for (std::size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) throwExpected(expected, j);
        out[i] = j[i].get<float>();
    }
}

Color readColor(const nlohmann::json& j) {
    constexpr std::string_view expected = "colour ([r,g,b(,a)] or \"#rrggbb(aa)\")";
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' &&
                   s.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
        if (!hex) throwExpected(expected, j);
        auto channel = [&](std::size_t at) {
            return static_cast<float>(std::strtol(s.substr(at, 2).c_str(), nullptr, 16)) / 255.0f;
        };
        return {channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 1.0f};
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) throwExpected(expected, j);
    float c[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) throwExpected(expected, j);
        c[i] = j[i].get<float>();
    }
    return {c[0], c[1], c[2], c[3]};
}

}  // namespace engine

#include "engine/scene/json_reader.hpp"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include "engine/core/file_reader.hpp"
#include "engine/scene/field_value.hpp"

namespace engine {

namespace {

std::string escapeKey(std::string_view key) {
    std::string escaped;
    for (char c : key) escaped += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    return escaped;
}

}  // namespace

nlohmann::json parseJson(std::string_view text, const std::string& file) {
    // The loaders walk what they read recursively, so depth is refused here, while parsing.
    auto limitDepth = [&](int depth, nlohmann::json::parse_event_t, nlohmann::json&) {
        if (depth > kMaxJsonDepth)
            throw JsonError(file + ": /: nested deeper than " + std::to_string(kMaxJsonDepth) +
                            " levels");
        return true;
    };
    try {
        return nlohmann::json::parse(text, limitDepth);
    } catch (const nlohmann::json::exception& e) {
        // Keep the human part of the message ("parse error at line 3, column 1: ...").
        std::string what = e.what();
        std::size_t at = what.find("] ");
        throw JsonError(file + ": /: not valid JSON: " +
                        (at == std::string::npos ? what : what.substr(at + 2)));
    }
}

std::string readTextFile(const FileReader& reader, const std::string& file,
                         const std::string& fullPath) {
    try {
        return reader.read(fullPath);
    } catch (const FileReadError& e) {
        throw JsonError(file + ": /: cannot open the file (" + e.what() + ")");
    }
}

std::string readTextFile(const Engine& engine, const std::string& file,
                         const std::string& fullPath) {
    return readTextFile(fileReader(engine), file, fullPath);
}

nlohmann::json readJsonFile(const Engine& engine, const std::string& file,
                            const std::string& fullPath) {
    return parseJson(readTextFile(engine, file, fullPath), file);
}

std::string JsonNode::where() const {
    return file_ + ": " + (pointer_.empty() ? "/" : pointer_);
}

bool JsonNode::has(std::string_view key) const {
    return value_->is_object() && value_->contains(key);
}

JsonNode JsonNode::place(std::string_view key) const {
    return JsonNode(*value_, file_, pointer_ + "/" + escapeKey(key));
}

JsonNode JsonNode::at(std::string_view key) const {
    if (!value_->is_object()) fail("expected an object, got " + jsonKind(*value_));
    auto it = value_->find(key);
    if (it == value_->end()) place(key).fail("missing: this key is required");
    return JsonNode(*it, file_, pointer_ + "/" + escapeKey(key));
}

JsonNode JsonNode::at(std::size_t index) const {
    if (!value_->is_array() || index >= value_->size())
        fail("expected an array of more than " + std::to_string(index) + ", got " +
             jsonKind(*value_));
    return JsonNode((*value_)[index], file_, pointer_ + "/" + std::to_string(index));
}

void JsonNode::fail(std::string_view what) const {
    throw JsonError(where() + ": " + std::string(what));
}

void JsonNode::expectObject(std::initializer_list<std::string_view> allowed) const {
    if (!value_->is_object()) fail("expected an object, got " + jsonKind(*value_));
    for (auto it = value_->begin(); it != value_->end(); ++it) {
        bool known = false;
        for (std::string_view a : allowed) known = known || it.key() == a;
        if (known) continue;
        std::string list;
        for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
        place(it.key()).fail("unknown key (expected one of " + list + ")");
    }
}

void JsonNode::expectArray() const {
    if (!value_->is_array()) fail("expected an array, got " + jsonKind(*value_));
}

std::string JsonNode::string() const {
    if (!value_->is_string()) fail("expected a string, got " + jsonKind(*value_));
    return value_->get<std::string>();
}

double JsonNode::number() const {
    if (!value_->is_number()) fail("expected a number, got " + jsonKind(*value_));
    double v = value_->get<double>();
    // Loaders keep floats; a larger value would not survive the conversion.
    if (!(std::abs(v) <= std::numeric_limits<float>::max()))
        fail("expected a number in the range of a float, got " + jsonKind(*value_));
    return v;
}

bool JsonNode::boolean() const {
    if (!value_->is_boolean()) fail("expected a bool, got " + jsonKind(*value_));
    return value_->get<bool>();
}

int JsonNode::integer() const {
    const nlohmann::json& j = *value_;
    bool fits =
        j.is_number_integer() &&
        (j.is_number_unsigned() ? j.get<std::uint64_t>() <= std::numeric_limits<int>::max()
                                : j.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                      j.get<std::int64_t>() <= std::numeric_limits<int>::max());
    if (!fits) fail("expected an integer, got " + jsonKind(j));
    return j.get<int>();
}

Vec3 JsonNode::vec3() const {
    const nlohmann::json& j = *value_;
    bool ok =
        j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number();
    if (!ok) fail("expected an array of 3 numbers, got " + jsonKind(j));
    return {static_cast<float>(at(std::size_t{0}).number()),
            static_cast<float>(at(std::size_t{1}).number()),
            static_cast<float>(at(std::size_t{2}).number())};
}

}  // namespace engine

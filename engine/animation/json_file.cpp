/*
 * Parses a whole file into a JSON tree and reads it through nodes that carry their own position.
 * Each step into a key or index extends a JSON pointer, and a failed check throws with the file
 * name and that pointer. Nodes hold plain pointers to the tree and the file name, so both must
 * outlive them.
 */
#include "engine/animation/json_file.hpp"

#include <fstream>
#include <sstream>

#include "engine/scene/field_value.hpp"

namespace engine {

nlohmann::json readJsonFile(const std::string& shown, const std::string& fullPath) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) throw AnimationFileError(shown + ": cannot open the file");
    std::stringstream buffer;
    buffer << in.rdbuf();
    try {
        return nlohmann::json::parse(buffer.str());
    } catch (const nlohmann::json::parse_error& e) {
        // The library's text opens with a bracketed exception id; cutting at "parse error" drops
        // it and keeps the position and reason.
        std::string what = e.what();
        std::size_t at = what.find("parse error");
        throw AnimationFileError(
            shown + ": not valid JSON: " + (at == std::string::npos ? what : what.substr(at)));
    }
}

bool JsonNode::has(std::string_view key) const {
    return value_->is_object() && value_->contains(key);
}

JsonNode JsonNode::at(std::string_view key) const {
    std::string escaped;
    // Escaping per character keeps an inserted "~" from being escaped again: "a/b~c" becomes
    // "a~1b~0c".
    for (char c : key) escaped += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    std::string where = pointer_ + "/" + escaped;
    auto it = value_->find(key);
    // The throwaway node gives the error the absent key's path. On a value that is not an object,
    // find also yields end, so that is reported as missing too.
    if (it == value_->end()) JsonNode(*value_, *file_, where).fail("missing: this key is required");
    return JsonNode(*it, *file_, where);
}

// No range check here: call expectArray first and keep the index below size().
JsonNode JsonNode::at(std::size_t index) const {
    return JsonNode((*value_)[index], *file_, pointer_ + "/" + std::to_string(index));
}

void JsonNode::fail(std::string_view what) const {
    throw AnimationFileError(*file_ + ": " + (pointer_.empty() ? std::string("/") : pointer_) +
                             ": " + std::string(what));
}

void JsonNode::expectObject(std::initializer_list<std::string_view> allowed) const {
    if (!value_->is_object()) fail("expected an object, got " + jsonKind(*value_));
    for (auto it = value_->begin(); it != value_->end(); ++it) {
        bool known = false;
        for (std::string_view a : allowed) known = known || it.key() == a;
        if (known) continue;
        std::string list;
        for (std::string_view a : allowed) list += (list.empty() ? "" : ", ") + std::string(a);
        // Stepping into the key makes the error point at the offending member, not at its parent.
        at(it.key()).fail("unknown key (expected one of " + list + ")");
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
    return value_->get<double>();
}

bool JsonNode::boolean() const {
    if (!value_->is_boolean()) fail("expected a bool, got " + jsonKind(*value_));
    return value_->get<bool>();
}

Vec3 JsonNode::vec3() const {
    const nlohmann::json& j = *value_;
    // The size test comes first, so the three index reads stay in range.
    bool ok =
        j.is_array() && j.size() == 3 && j[0].is_number() && j[1].is_number() && j[2].is_number();
    if (!ok) fail("expected an array of 3 numbers, got " + jsonKind(j));
    return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}

}  // namespace engine

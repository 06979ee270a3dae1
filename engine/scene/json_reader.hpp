// The one JSON reader of the engine's files: every refusal names the file and the JSON pointer.
#pragma once

#include <functional>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/core/engine.hpp"
#include "engine/core/file_reader.hpp"
#include "engine/math/math.hpp"

namespace engine {

/// A refused file: "FILE: /json/pointer: what was expected" ("/" for the file as a whole).
class JsonError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// How deeply arrays and objects may nest; deeper text is refused before any loader walks it.
constexpr int kMaxJsonDepth = 64;

/// Parses `text` named `file` in refusals. Throws JsonError for text that is not JSON (invalid
/// UTF-8 and numbers out of range included) or nests deeper than kMaxJsonDepth.
nlohmann::json parseJson(std::string_view text, const std::string& file);

/// Takes one element of a streamed array, with its index; it may move the value away.
using ElementTaker = std::function<void(nlohmann::json& element, std::size_t index)>;

/// Reads `text` of the form {"KEY": [ELEMENT, ...]} one element at a time, handing each to
/// `take` as soon as it is read, so that a long array never stands whole in memory. Returns false
/// when the text has another shape (another key, KEY twice, no array), having handed over the
/// elements before the point where that showed: parseJson then reads it for its refusal. Throws
/// JsonError as parseJson does, and what `take` throws.
bool streamJsonArray(std::string_view text, const std::string& file, std::string_view key,
                     const ElementTaker& take);

/// How large a file of JSON (scene, template, clip, atlas, build list) may be.
constexpr std::size_t kMaxJsonFileBytes = std::size_t{64} << 20;

/// The text of the file at `fullPath`, read through `reader` (at most `maxBytes`) and named `file`
/// in refusals. Throws JsonError.
std::string readTextFile(const FileReader& reader, const std::string& file,
                         const std::string& fullPath, std::size_t maxBytes = kMaxJsonFileBytes);
/// readTextFile through the engine's file reader.
std::string readTextFile(const Engine& engine, const std::string& file, const std::string& fullPath,
                         std::size_t maxBytes = kMaxJsonFileBytes);

/// parseJson of readTextFile.
nlohmann::json readJsonFile(const Engine& engine, const std::string& file,
                            const std::string& fullPath);

/// A value inside a file being read, with where it is, so that every refusal can say so.
class JsonNode {
  public:
    /// The node refers to `value` and `file`, which must outlive it; a node taken from it (at,
    /// place) refers to it in turn until copied.
    JsonNode(const nlohmann::json& value, const std::string& file, std::string pointer = {})
        : value_(&value), file_(&file), pointer_(std::move(pointer)) {}
    JsonNode(const nlohmann::json&, std::string&&, std::string = {}) = delete;
    /// A copy spells out where it is, so that it may outlive the node it was taken from.
    JsonNode(const JsonNode& other);
    JsonNode& operator=(const JsonNode& other);

    const nlohmann::json& json() const { return *value_; }
    const std::string& file() const { return *file_; }
    /// "FILE: /json/pointer", the start of this value's refusals.
    std::string where() const;
    bool has(std::string_view key) const;
    /// The member `key`, which must be there.
    JsonNode at(std::string_view key) const;
    /// The element `index` of an array (checked).
    JsonNode at(std::size_t index) const;
    std::size_t size() const { return value_->size(); }
    /// The node of key `key` whether or not it is there, for a refusal naming it.
    JsonNode place(std::string_view key) const;

    [[noreturn]] void fail(std::string_view what) const;
    /// Refuses anything but an object whose keys are among `allowed`.
    void expectObject(std::initializer_list<std::string_view> allowed) const;
    void expectArray() const;

    std::string string() const;
    /// A finite number.
    double number() const;
    bool boolean() const;
    /// An integer that fits an int.
    int integer() const;
    Vec3 vec3() const;

  private:
    JsonNode(const nlohmann::json& value, const JsonNode& parent, std::string_view key)
        : value_(&value), file_(parent.file_), parent_(&parent), key_(key), keyed_(true) {}
    JsonNode(const nlohmann::json& value, const JsonNode& parent, std::size_t index)
        : value_(&value), file_(parent.file_), parent_(&parent), index_(index) {}
    // Spelled out only for a refusal: most values read never need it.
    std::string pointer() const;
    void appendPointer(std::string& out) const;

    const nlohmann::json* value_;
    const std::string* file_;
    const JsonNode* parent_ = nullptr;  // null for a node made from a whole value
    std::string key_;
    std::size_t index_ = 0;
    bool keyed_ = false;
    std::string pointer_;  // a node made from a whole value: where that value is
};

}  // namespace engine

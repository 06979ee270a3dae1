// The one JSON reader of the engine's files: every refusal names the file and the JSON pointer.
#pragma once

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

/// The text of the file at `fullPath`, read through `reader` and named `file` in refusals.
/// Throws JsonError.
std::string readTextFile(const FileReader& reader, const std::string& file,
                         const std::string& fullPath);
/// readTextFile through the engine's file reader.
std::string readTextFile(const Engine& engine, const std::string& file,
                         const std::string& fullPath);

/// parseJson of readTextFile.
nlohmann::json readJsonFile(const Engine& engine, const std::string& file,
                            const std::string& fullPath);

/// A value inside a file being read, with where it is, so that every refusal can say so.
class JsonNode {
  public:
    JsonNode(const nlohmann::json& value, std::string file, std::string pointer = {})
        : value_(&value), file_(std::move(file)), pointer_(std::move(pointer)) {}

    const nlohmann::json& json() const { return *value_; }
    const std::string& file() const { return file_; }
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
    const nlohmann::json* value_;
    std::string file_;
    std::string pointer_;
};

}  // namespace engine

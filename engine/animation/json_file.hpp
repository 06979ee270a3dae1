// Reading the JSON files of clips and controllers, with the file and the JSON path in every error.
#pragma once

#include <initializer_list>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/math/math.hpp"

namespace engine {

/// A refused clip or controller file: "FILE: /json/path: what was expected".
class AnimationFileError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Parses the file at `fullPath`; errors name it as `shown`. Throws AnimationFileError.
nlohmann::json readJsonFile(const std::string& shown, const std::string& fullPath);

/// A value inside a file being read, with where it is, so that every refusal can say so.
class JsonNode {
  public:
    JsonNode(const nlohmann::json& value, const std::string& file, std::string pointer = {})
        : value_(&value), file_(&file), pointer_(std::move(pointer)) {}

    const nlohmann::json& json() const { return *value_; }
    const std::string& file() const { return *file_; }
    bool has(std::string_view key) const;
    /// The member `key`, which must be there.
    JsonNode at(std::string_view key) const;
    JsonNode at(std::size_t index) const;
    std::size_t size() const { return value_->size(); }

    [[noreturn]] void fail(std::string_view what) const;
    /// Refuses anything but an object whose keys are among `allowed`.
    void expectObject(std::initializer_list<std::string_view> allowed) const;
    void expectArray() const;

    std::string string() const;
    double number() const;
    bool boolean() const;
    Vec3 vec3() const;

  private:
    const nlohmann::json* value_;
    const std::string* file_;
    std::string pointer_;
};

}  // namespace engine

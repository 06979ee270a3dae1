// Scene files: JSON descriptions of object trees, built into detached objects for the engine.
//
// A scene file is {"objects": [OBJECT, ...]}. An OBJECT is
//   {"name": "trigger", "tag": "ok", "active": true, "keepAcrossLoads": false,
//    "position": [x, y, z], "rotation": [x, y, z] (Euler degrees), "scale": [x, y, z],
//    "components": [{"type": "Registered Name", "enabled": true, "<field>": value, ...}],
//    "children": [OBJECT, ...]}
// or an inclusion of a template file (a file holding one OBJECT), relative to the template folder
// (given to the loader; by default the folder of the scene file being built) and inside it:
//   {"template": "templates/gun_controls.json", "name": ..., "active": ..., "position": ...}
// where the keys beside "template" replace the template root's own, and
//   "overrides": [{"path": "label", "type": "Text", "fields": {"text": "Smoke"}}]
// sets fields of the first component of a type on an object below the included root ("" for
// the root itself).
// References to objects in fields are paths of names from the scene root ("Canvas/menu/slider")
// or, starting with "./", below the object that holds the component.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/file_reader.hpp"
#include "engine/scene/json_reader.hpp"
#include "engine/scene/registry.hpp"

namespace engine {

/// A refused scene or build list: the message names the file, the JSON path and what was expected.
using SceneError = JsonError;

/// How many objects one load may build, templates included.
constexpr std::size_t kMaxLoadObjects = 1'000'000;

/// Reads the build list, a JSON array of {"name": ..., "file": ..., "title": ..., "icon":
/// {"atlas": ..., "sprite": ...}} ("title" and "icon" optional, other keys ignored); files are
/// relative to the asset root. Throws SceneError.
std::vector<SceneInfo> readBuildList(const FileReader& reader, const std::string& path);
/// readBuildList from the file system.
std::vector<SceneInfo> readBuildList(const std::string& path);
/// readBuildList of text named `file` in refusals.
std::vector<SceneInfo> parseBuildList(std::string_view text, const std::string& file);

/// Builds the objects of `file` (relative to the asset root), detached and not yet woken.
/// Throws SceneError; nothing of a refused file survives.
std::vector<std::unique_ptr<GameObject>> buildScene(Engine& engine, const Registry& registry,
                                                    const std::string& file,
                                                    const std::string& templateFolder = "");
/// buildScene of text named `file` in refusals; its templates are still read from files.
std::vector<std::unique_ptr<GameObject>> buildSceneFromText(Engine& engine,
                                                            const Registry& registry,
                                                            std::string_view text,
                                                            const std::string& file,
                                                            const std::string& templateFolder = "");

/// Makes the engine build its scenes with buildScene and the engine's Registry service;
/// templates come from `templateFolder` (relative to the asset root, "" for each file's own).
void installSceneLoader(Engine& engine, std::string templateFolder = "");

/// A copy of `original` and everything below it (components copied with their settings), in the
/// world under `parent` (nullptr: a root), woken at once.
GameObject& instantiate(Engine& engine, const GameObject& original, GameObject* parent = nullptr);

}  // namespace engine

#include "engine/scene/scene_loader.hpp"

#include <fstream>
#include <set>
#include <sstream>

namespace engine {

using nlohmann::json;

namespace {

std::string scenesFolderOf(const std::string& file) {
    std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

json readJsonFile(const std::string& shown, const std::string& fullPath) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) throw SceneError(shown + ": cannot open the file");
    std::stringstream buffer;
    buffer << in.rdbuf();
    try {
        return json::parse(buffer.str());
    } catch (const json::parse_error& e) {
        std::string what = e.what();
        // Keep the human part of nlohmann's message ("parse error at line 3, column 1: ...").
        std::size_t at = what.find("parse error");
        throw SceneError(shown + ": not valid JSON: " + (at == std::string::npos ? what : what.substr(at)));
    }
}

class Builder : public FieldContext {
public:
    Builder(Engine& engine, const Registry& registry) : engine_(engine), registry_(registry) {}

    std::vector<std::unique_ptr<GameObject>> build(const std::string& file, const std::string& templates) {
        json doc = readJsonFile(file, engine_.assetPath(file));
        scenesFolder_ = templates.empty() ? scenesFolderOf(file)
                                          : (templates.back() == '/' ? templates : templates + "/");
        Location top{file, ""};
        if (!doc.is_object()) fail(top, "expected an object with \"objects\", got " + jsonKind(doc));
        for (auto it = doc.begin(); it != doc.end(); ++it)
            if (it.key() != "objects") fail(top.at(it.key()), "unknown key (expected \"objects\")");
        auto objects = doc.find("objects");
        if (objects == doc.end() || !objects->is_array())
            fail(top.at("objects"), "expected an array of objects");
        std::vector<std::unique_ptr<GameObject>> roots;
        for (std::size_t i = 0; i < objects->size(); ++i)
            roots.push_back(buildObject((*objects)[i], top.at("objects").at(i)));
        resolve(roots);
        return roots;
    }

    void deferObject(std::string path, std::function<void(GameObject&)> deliver) override {
        fixups_.push_back({where_, std::move(path), current_, std::move(deliver)});
    }
    Engine& engine() override { return engine_; }

private:
    struct Location {
        std::string file;
        std::string pointer;
        Location at(const std::string& key) const {
            std::string k;
            for (char c : key) k += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
            return {file, pointer + "/" + k};
        }
        Location at(std::size_t index) const { return {file, pointer + "/" + std::to_string(index)}; }
        std::string str() const { return file + ": " + (pointer.empty() ? "/" : pointer); }
    };
    struct Fixup {
        Location where;
        std::string path;
        GameObject* base;
        std::function<void(GameObject&)> deliver;
    };

    [[noreturn]] static void fail(const Location& where, const std::string& what) {
        throw SceneError(where.str() + ": " + what);
    }

    template <class T>
    T read(const json& j, const Location& where) {
        T value{};
        try {
            FieldCodec<T>::read(value, j, *this);
        } catch (const FieldError& e) {
            fail(where, e.what());
        }
        return value;
    }

    std::unique_ptr<GameObject> buildObject(const json& j, const Location& where) {
        if (!j.is_object()) fail(where, "expected an object, got " + jsonKind(j));
        if (j.contains("template")) return buildInclusion(j, where);
        auto name = j.find("name");
        if (name == j.end() || !name->is_string()) fail(where.at("name"), "expected the object's name (string)");
        auto object = engine_.makeDetached(name->get<std::string>());
        applyCommon(*object, j, where, {"name", "components", "children"});
        if (auto comps = j.find("components"); comps != j.end()) {
            if (!comps->is_array()) fail(where.at("components"), "expected an array of components");
            for (std::size_t i = 0; i < comps->size(); ++i)
                buildComponent(*object, (*comps)[i], where.at("components").at(i));
        }
        if (auto kids = j.find("children"); kids != j.end()) {
            if (!kids->is_array()) fail(where.at("children"), "expected an array of objects");
            for (std::size_t i = 0; i < kids->size(); ++i)
                object->adoptChild(buildObject((*kids)[i], where.at("children").at(i)));
        }
        return object;
    }

    // Keys every object entry may carry; `own` lists the others the entry kind allows.
    void applyCommon(GameObject& object, const json& j, const Location& where,
                     std::set<std::string> own) {
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            Location at = where.at(key);
            if (key == "tag") object.setTag(read<std::string>(*it, at));
            else if (key == "active") object.setActive(read<bool>(*it, at));
            else if (key == "keepAcrossLoads") {
                if (read<bool>(*it, at)) engine_.keepAcrossLoads(object);
            }
            else if (key == "position") object.transform().setLocalPosition(read<Vec3>(*it, at));
            else if (key == "rotation") object.transform().setLocalRotation(read<Quat>(*it, at));
            else if (key == "scale") object.transform().setLocalScale(read<Vec3>(*it, at));
            else if (key == "name" && own.count(key) == 0) object.setName(read<std::string>(*it, at));
            else if (own.count(key) == 0) fail(at, "unknown key of an object");
        }
    }

    std::unique_ptr<GameObject> buildInclusion(const json& j, const Location& where) {
        Location at = where.at("template");
        if (!j["template"].is_string()) fail(at, "expected a template file name (string)");
        std::string file = scenesFolder_ + j["template"].get<std::string>();
        if (std::find(includeStack_.begin(), includeStack_.end(), file) != includeStack_.end())
            fail(at, "template '" + file + "' includes itself");
        json doc;
        try {
            doc = readJsonFile(file, engine_.assetPath(file));
        } catch (const SceneError& e) {
            fail(at, e.what());
        }
        includeStack_.push_back(file);
        auto object = buildObject(doc, Location{file, ""});
        includeStack_.pop_back();
        applyCommon(*object, j, where, {"template", "overrides"});
        if (auto over = j.find("overrides"); over != j.end()) applyOverrides(*object, *over, where.at("overrides"));
        return object;
    }

    // [{"path": "label", "type": "Text", "fields": {"text": "Smoke"}}]: field values set on the
    // first component of that type on the object at the path below the included root.
    void applyOverrides(GameObject& root, const json& list, const Location& where) {
        if (!list.is_array()) fail(where, "expected an array of {\"path\", \"type\", \"fields\"}");
        for (std::size_t i = 0; i < list.size(); ++i) {
            const json& o = list[i];
            Location at = where.at(i);
            if (!o.is_object() || !o.contains("type") || !o["type"].is_string() || !o.contains("fields") ||
                !o["fields"].is_object())
                fail(at, "expected {\"path\": string, \"type\": string, \"fields\": object}");
            std::string path = o.value("path", std::string());
            GameObject* target = walk(root, path);
            if (!target) fail(at.at("path"), "no object '" + path + "' in the template");
            const std::string type = o["type"].get<std::string>();
            Component* comp = nullptr;
            for (const auto& c : target->components())
                if (c->typeName() == type) {
                    comp = c.get();
                    break;
                }
            if (!comp) fail(at.at("type"), "no " + type + " on '" + target->path() + "'");
            const TypeInfo* info = registry_.find(type);
            current_ = target;
            for (auto it = o["fields"].begin(); it != o["fields"].end(); ++it) {
                Location fieldAt = at.at("fields").at(it.key());
                const FieldInfo* field = info ? info->field(it.key()) : nullptr;
                if (!field) fail(fieldAt, "unknown field of " + type);
                where_ = fieldAt;
                try {
                    field->set(*comp, *it, *this);
                } catch (const FieldError& e) {
                    fail(fieldAt, e.what());
                } catch (const std::exception& e) {
                    fail(fieldAt, std::string("refused: ") + e.what());
                }
            }
        }
    }

    void buildComponent(GameObject& object, const json& j, const Location& where) {
        if (!j.is_object()) fail(where, "expected a component object, got " + jsonKind(j));
        auto type = j.find("type");
        if (type == j.end() || !type->is_string()) fail(where.at("type"), "expected the component type (string)");
        const TypeInfo* info = registry_.find(type->get<std::string>());
        if (!info) fail(where.at("type"), "unknown component type '" + type->get<std::string>() + "'");
        std::unique_ptr<Component> c = info->make();
        Component& comp = object.adoptComponent(std::move(c), info->name);
        current_ = &object;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            if (key == "type") continue;
            Location at = where.at(key);
            if (key == "enabled") {
                comp.setEnabled(read<bool>(*it, at));
                continue;
            }
            const FieldInfo* field = info->field(key);
            if (!field) fail(at, "unknown field of " + info->name);
            where_ = at;
            try {
                field->set(comp, *it, *this);
            } catch (const FieldError& e) {
                fail(at, std::string(e.what()));
            } catch (const std::exception& e) {
                fail(at, std::string("refused: ") + e.what());
            }
        }
    }

    static GameObject* walk(GameObject& at, std::string_view rest) {
        if (rest.empty()) return &at;
        std::size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        std::string_view tail = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        for (const auto& c : at.children())
            if (c->name() == part)
                if (GameObject* found = walk(*c, tail)) return found;
        return nullptr;
    }

    GameObject* lookup(const std::vector<std::unique_ptr<GameObject>>& roots, const Fixup& f) {
        std::string_view path = f.path;
        if (path.starts_with("./")) return walk(*f.base, path.substr(2));
        if (path == ".") return f.base;
        std::size_t slash = path.find('/');
        std::string_view first = path.substr(0, slash);
        std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        for (const auto& r : roots)
            if (r->name() == first)
                if (GameObject* g = walk(*r, rest)) return g;
        // Objects kept across loads are part of every scene.
        if (Ref<GameObject> kept = engine_.findAnyByPath(path)) return kept.get();
        return nullptr;
    }

    void resolve(const std::vector<std::unique_ptr<GameObject>>& roots) {
        for (const Fixup& f : fixups_) {
            GameObject* target = lookup(roots, f);
            if (!target) fail(f.where, "no object at path '" + f.path + "'");
            try {
                f.deliver(*target);
            } catch (const std::exception& e) {
                fail(f.where, e.what());
            }
        }
    }

    Engine& engine_;
    const Registry& registry_;
    std::string scenesFolder_;
    std::vector<std::string> includeStack_;
    std::vector<Fixup> fixups_;
    Location where_;
    GameObject* current_ = nullptr;
};

}  // namespace

std::vector<SceneInfo> readBuildList(const std::string& path) {
    json doc = readJsonFile(path, path);
    if (!doc.is_array()) throw SceneError(path + ": /: expected an array of {\"name\", \"file\"}");
    std::vector<SceneInfo> list;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const json& e = doc[i];
        std::string at = path + ": /" + std::to_string(i);
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() || !e.contains("file") ||
            !e["file"].is_string())
            throw SceneError(at + ": expected {\"name\": string, \"file\": string}");
        SceneInfo info;
        info.name = e["name"].get<std::string>();
        info.file = e["file"].get<std::string>();
        if (e.contains("title")) {
            if (!e["title"].is_string()) throw SceneError(at + "/title: expected a string");
            info.title = e["title"].get<std::string>();
        }
        if (e.contains("icon")) {
            const json& icon = e["icon"];
            if (!icon.is_object() || !icon.contains("atlas") || !icon["atlas"].is_string() ||
                !icon.contains("sprite") || !icon["sprite"].is_string())
                throw SceneError(at + "/icon: expected {\"atlas\": string, \"sprite\": string}");
            info.iconAtlas = icon["atlas"].get<std::string>();
            info.iconSprite = icon["sprite"].get<std::string>();
        }
        list.push_back(std::move(info));
    }
    return list;
}

std::vector<std::unique_ptr<GameObject>> buildScene(Engine& engine, const Registry& registry,
                                                    const std::string& file,
                                                    const std::string& templateFolder) {
    Builder builder(engine, registry);
    return builder.build(file, templateFolder);
}

void installSceneLoader(Engine& engine, std::string templateFolder) {
    engine.setSceneBuilder([folder = std::move(templateFolder)](Engine& e, const std::string& file) {
        return buildScene(e, e.service<Registry>(), file, folder);
    });
}

namespace {

std::unique_ptr<GameObject> copyTree(Engine& engine, const Registry& registry, const GameObject& from) {
    auto to = engine.makeDetached(from.name());
    to->setTag(from.tag());
    to->setActive(from.activeSelf());
    to->transform().setLocalPosition(from.transform().localPosition());
    to->transform().setLocalRotation(from.transform().localRotation());
    to->transform().setLocalScale(from.transform().localScale());
    for (const auto& c : from.components()) {
        if (c->destroyed()) continue;
        const TypeInfo* info = registry.find(std::type_index(typeid(*c)));
        if (!info || !info->copy)
            throw std::logic_error("cannot copy " + c->describe() + ": its type cannot be copied");
        to->adoptComponent(info->copy(*c), info->name);
    }
    for (const auto& child : from.children())
        if (!child->destroyed()) to->adoptChild(copyTree(engine, registry, *child));
    return to;
}

}  // namespace

GameObject& instantiate(Engine& engine, const GameObject& original, GameObject* parent) {
    return engine.attach(copyTree(engine, engine.service<Registry>(), original), parent);
}

}  // namespace engine

/*
 * Turns scene JSON into trees of detached game objects, reads the list of scenes, and copies live
 * objects. A Builder walks the objects of a scene, pulls in template files where an entry names
 * one, and sets component fields through the registry. References to other objects cannot be
 * followed while the tree is still growing, so they are recorded as fixups and delivered once all
 * the roots exist. The installed loader also shares a cache of parsed scenes between loads, while
 * a new Builder holds the state of each single load. Copying takes another path: it goes from
 * component to component through the registry's copy functions and reads no JSON.
 */
#include "engine/scene/scene_loader.hpp"

#include <algorithm>
#include <map>

#include "engine/core/file_reader.hpp"

namespace engine {

using nlohmann::json;

namespace {

// Spells the same pointer that a node taken from the whole document would have, so a refusal reads
// alike whether the entry was streamed, kept or parsed whole: index 3 gives "/objects/3".
std::string objectPointer(std::size_t index) {
    return "/objects/" + std::to_string(index);
}

// Keeps the slash so that a template name can be appended directly: "scenes/menu.json" gives
// "scenes/", while "menu.json" gives an empty string.
std::string scenesFolderOf(const std::string& file) {
    std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash + 1);
}

/// The scene files an engine has built, parsed: building one again from the same text (the menu,
/// each time a gun scene goes back to it) reads no text. Files up to kMaxBytes are kept, and
/// kMaxTotalBytes of them together; past that the kept ones are let go.
class ParsedScenes {
  public:
    static constexpr std::size_t kMaxBytes = std::size_t{1} << 20;
    // Counts bytes of text, not the size of the parsed values. Eight files of 1 MiB fit exactly; a
    // ninth lets all eight go and then stands alone.
    static constexpr std::size_t kMaxTotalBytes = std::size_t{8} << 20;

    // Asked before streaming starts, so that the elements of a text too large to keep are not
    // collected for nothing.
    static bool keeps(std::string_view text) { return text.size() <= kMaxBytes; }
    /// The objects of `file` when it was kept with this very text, else null.
    const std::vector<json>* find(const std::string& file, std::string_view text) const {
        // The whole text is compared, not just the name, so an edited file misses and is parsed
        // again. The pointer handed out holds only until keep replaces or clears that entry.
        auto it = files_.find(file);
        return it != files_.end() && it->second.text == text ? &it->second.objects : nullptr;
    }
    void keep(const std::string& file, std::string_view text, std::vector<json> objects) {
        // An older text of the same file goes first and its bytes are taken off; otherwise bytes_
        // would count the file twice and reach the limit too early.
        if (auto it = files_.find(file); it != files_.end()) {
            bytes_ -= it->second.text.size();
            files_.erase(it);
        }
        if (bytes_ + text.size() > kMaxTotalBytes) {
            files_.clear();
            bytes_ = 0;
        }
        bytes_ += text.size();
        files_[file] = {std::string(text), std::move(objects)};
    }

  private:
    struct Parsed {
        std::string text;
        std::vector<json> objects;
    };
    // bytes_ must stay the sum of the text sizes in this map, so the two change together.
    std::map<std::string, Parsed, std::less<>> files_;
    std::size_t bytes_ = 0;
};

class Builder : public FieldContext {
  public:
    Builder(Engine& engine, const Registry& registry) : engine_(engine), registry_(registry) {}

    // Serves one load per Builder: fixups_ and objects_ carry on from whatever they hold when it
    // starts. `file` names the scene in refusals and is the key in `parsed`; a null `parsed` means
    // nothing is looked up or kept.
    std::vector<std::unique_ptr<GameObject>> build(std::string_view text, const std::string& file,
                                                   const std::string& templates,
                                                   ParsedScenes* parsed = nullptr) {
        file_ = file;
        // Without a template folder, templates are looked for beside the scene file. A given
        // folder gets a closing slash if it lacks one, since templateFile simply joins the two.
        scenesFolder_ = templates.empty() ? scenesFolderOf(file)
                                          : (templates.back() == '/' ? templates : templates + "/");
        std::vector<std::unique_ptr<GameObject>> roots;
        if (const std::vector<json>* known = parsed ? parsed->find(file, text) : nullptr) {
            for (std::size_t i = 0; i < known->size(); ++i)
                roots.push_back(buildObject(JsonNode((*known)[i], file, objectPointer(i))));
            resolve(roots);
            return roots;
        }
        // Object by object as the text is read: a large scene never stands whole in memory.
        const bool keep = parsed && ParsedScenes::keeps(text);
        // Elements are moved here only after their object is built, because the node used for
        // building refers to the element in place. Keeping the scene thus needs no second parse.
        std::vector<json> read;
        bool whole = streamJsonArray(text, file, "objects", [&](json& element, std::size_t i) {
            roots.push_back(buildObject(JsonNode(element, file, objectPointer(i))));
            if (keep) read.push_back(std::move(element));
        });
        if (!whole) {
            // Not the usual shape: read whole, for the refusal that names what is wrong.
            roots.clear();
            // These fixups hold pointers to objects that went with the roots, and objects_ has
            // counted them. Both must start over, or resolve would use dead objects and the limit
            // would count the same entries twice. Templates already parsed stay usable.
            fixups_.clear();
            objects_ = 0;
            json doc = parseJson(text, file);
            JsonNode top(doc, file);
            if (!doc.is_object())
                top.fail("expected an object with \"objects\", got " + jsonKind(doc));
            for (auto it = doc.begin(); it != doc.end(); ++it)
                if (it.key() != "objects")
                    top.place(it.key()).fail("unknown key (expected \"objects\")");
            if (!top.has("objects") || !doc["objects"].is_array())
                top.place("objects").fail("expected an array of objects");
            JsonNode objects = top.at("objects");
            // Reached when the whole document passes the checks after all. Such a scene is built
            // normally, but not kept, because `whole` is false.
            for (std::size_t i = 0; i < objects.size(); ++i)
                roots.push_back(buildObject(objects.at(i)));
        }
        // Runs after the last root is built, so a field may name an object that comes later in the
        // file. Keeping the scene comes after it, so a scene refused here never enters the cache.
        resolve(roots);
        if (keep && whole) parsed->keep(file, text, std::move(read));
        return roots;
    }

    void deferObject(std::string path, std::function<void(GameObject&)> deliver) override {
        // The field's place is written out now because its node is gone by the time resolve runs.
        // current_ is stored too, since a path starting with "./" is relative to the object being
        // built at this moment.
        fixups_.push_back({field_->where(), std::move(path), current_, std::move(deliver)});
    }
    Engine& engine() override { return engine_; }

  private:
    struct Fixup {
        std::string where;  // JsonNode::where() of the field
        std::string path;
        GameObject* base;
        std::function<void(GameObject&)> deliver;
    };

    // Reads a plain value with the codec that registered fields use, and turns a FieldError, which
    // does not know the place, into a refusal at this node.
    template <class T>
    T read(const JsonNode& n) {
        T value{};
        try {
            FieldCodec<T>::read(value, n.json(), *this);
        } catch (const FieldError& e) {
            n.fail(e.what());
        }
        return value;
    }

    // Sets a registered field, naming the field in every refusal.
    void setField(const FieldInfo& field, Component& comp, const JsonNode& n) {
        // Lets deferObject name this field if the setter asks for an object by path. The node
        // lives in the caller, so the pointer is good for the length of the call.
        field_ = &n;
        try {
            field.set(comp, n.json(), *this);
        } catch (const FieldError& e) {
            n.fail(e.what());
        } catch (const std::exception& e) {
            n.fail(std::string("refused: ") + e.what());
        }
    }

    // Builds one entry and, by recursion, everything below it. An entry with "template" goes to
    // buildInclusion instead, so the checks and the counting here apply to objects that are really
    // made.
    std::unique_ptr<GameObject> buildObject(const JsonNode& n) {
        const json& j = n.json();
        if (!j.is_object()) n.fail("expected an object, got " + jsonKind(j));
        if (j.contains("template")) return buildInclusion(n);
        if (!n.has("name") || !j["name"].is_string())
            n.place("name").fail("expected the object's name (string)");
        // Checked before the object is made, so the limit is never passed even by one.
        makeRoom(1);
        ++objects_;
        auto object = engine_.makeDetached(j["name"].get<std::string>());
        // "name" is listed as own because makeDetached has already used it. Unknown keys are
        // refused here, before any component or child is built.
        applyCommon(*object, n, {"name", "components", "children"});
        if (n.has("components")) {
            JsonNode comps = n.at("components");
            if (!comps.json().is_array()) comps.fail("expected an array of components");
            for (std::size_t i = 0; i < comps.size(); ++i) buildComponent(*object, comps.at(i));
        }
        if (n.has("children")) {
            JsonNode kids = n.at("children");
            if (!kids.json().is_array()) kids.fail("expected an array of objects");
            for (std::size_t i = 0; i < kids.size(); ++i)
                object->adoptChild(buildObject(kids.at(i)));
        }
        return object;
    }

    // Keys every object entry may carry; `own` lists the others the entry kind allows.
    void applyCommon(GameObject& object, const JsonNode& n,
                     std::initializer_list<std::string_view> own) {
        auto isOwn = [&](std::string_view key) {
            return std::find(own.begin(), own.end(), key) != own.end();
        };
        for (auto it = n.json().begin(); it != n.json().end(); ++it) {
            const std::string& key = it.key();
            JsonNode at = n.at(key);
            if (key == "tag")
                object.setTag(read<std::string>(at));
            else if (key == "active")
                object.setActive(read<bool>(at));
            else if (key == "keepAcrossLoads") {
                // Only true has an effect; false is the same as leaving the key out.
                if (read<bool>(at)) engine_.keepAcrossLoads(object);
            } else if (key == "position")
                object.transform().setLocalPosition(read<Vec3>(at));
            else if (key == "rotation")
                object.transform().setLocalRotation(read<Quat>(at));
            else if (key == "scale")
                object.transform().setLocalScale(read<Vec3>(at));
            else if (key == "name" && !isOwn(key))
                object.setName(read<std::string>(at));
            else if (!isOwn(key))
                at.fail("unknown key of an object");
        }
    }

    // Builds the template's root as if it stood here, then lays the entry's own keys over it. The
    // entry adds no object of its own.
    std::unique_ptr<GameObject> buildInclusion(const JsonNode& n) {
        JsonNode at = n.at("template");
        // The reference keeps the returned string alive to the end of the method, which the nodes
        // below need because they store only its address.
        const std::string& file = templateFile(at);
        if (std::find(includeStack_.begin(), includeStack_.end(), file) != includeStack_.end())
            at.fail("template '" + shortName(file) + "' includes itself");
        // Counted before it is built: a few small templates that each include the next twice
        // would otherwise build objects by the billion before the limit showed.
        makeRoom(objectsIn(file, at));
        // Holds the chain of templates now being built, not those already finished, so the same
        // template may appear twice side by side but not inside itself. A throw ends the whole
        // load, so the pop is needed only on success.
        includeStack_.push_back(file);
        auto object = buildObject(JsonNode(templateDoc(file, at), file));
        includeStack_.pop_back();
        // Comes after the template is built, so the entry's values win over those of the
        // template's root. "name" is not listed as own here and therefore renames the root;
        // "components" and "children" are refused.
        applyCommon(*object, n, {"template", "overrides"});
        if (n.has("overrides")) applyOverrides(*object, n.at("overrides"));
        return object;
    }

    // The file a "template" names, which must stay inside the template folder.
    std::string templateFile(const JsonNode& at) {
        if (!at.json().is_string()) at.fail("expected a template file name (string)");
        const std::string& name = at.json().get_ref<const std::string&>();
        // Checked before the name is joined to the folder, so a refused name never reaches the
        // file reader.
        if (!staysInside(name))
            at.fail("expected a template file inside the template folder, got " +
                    jsonKind(at.json()));
        return scenesFolder_ + name;
    }

    // A template's text parsed once a load, however many times the scene includes it.
    const json& templateDoc(const std::string& file, const JsonNode& at) {
        auto it = templates_.find(file);
        if (it != templates_.end()) return it->second;
        json doc;
        try {
            doc = readJsonFile(engine_, file, engine_.assetPath(file));
        } catch (const SceneError& e) {
            at.fail(e.what());
        }
        // The reference returned must survive later insertions, because nodes point into the
        // document while nested templates are added. A std::map leaves its elements in place.
        return templates_.emplace(file, std::move(doc)).first->second;
    }

    // The objects an inclusion of `file` builds (up to just past the limit), its own inclusions
    // counted through their templates.
    std::size_t objectsIn(const std::string& file, const JsonNode& at) {
        // Each file is counted once. If A has two children including B, B two including C, and C
        // is a single object, then C gives 1, B gives 1+1+1 = 3 and A gives 1+3+3 = 7, after only
        // three walks.
        if (auto it = templateObjects_.find(file); it != templateObjects_.end()) return it->second;
        // Counting follows inclusions ahead of the build, through templates not yet on
        // includeStack_, so it needs its own chain to end a cycle.
        if (std::find(counting_.begin(), counting_.end(), file) != counting_.end())
            at.fail("template '" + shortName(file) + "' includes itself");
        counting_.push_back(file);
        std::size_t n = objectsBelow(JsonNode(templateDoc(file, at), file));
        counting_.pop_back();
        return templateObjects_[file] = n;
    }
    std::size_t objectsBelow(const JsonNode& n) {
        const json& j = n.json();
        // Counts a malformed entry as one and leaves its refusal to buildObject, which can say
        // what was expected.
        if (!j.is_object()) return 1;
        // The including entry becomes the template's root, so it adds nothing beyond the
        // template's own count.
        if (j.contains("template"))
            return objectsIn(templateFile(n.at("template")), n.at("template"));
        std::size_t count = 1;
        if (auto kids = j.find("children"); kids != j.end() && kids->is_array()) {
            JsonNode list = n.at("children");
            for (std::size_t i = 0; i < kids->size() && count <= kMaxLoadObjects; ++i)
                count += objectsBelow(list.at(i));
        }
        // One past the limit is enough for makeRoom to refuse even an empty load, and the cap
        // keeps sums over nested templates from growing without bound.
        return std::min(count, kMaxLoadObjects + 1);
    }

    // Refuses the load when `more` objects would not fit in it.
    void makeRoom(std::size_t more) const {
        // Only asks and reserves nothing: objects_ grows as buildObject makes each object. A total
        // equal to the limit still fits.
        if (objects_ + more > kMaxLoadObjects)
            throw SceneError(file_ + ": /: more than the limit of " +
                             std::to_string(kMaxLoadObjects) +
                             " objects in one load (templates included)");
    }

    // [{"path": "label", "type": "Text", "fields": {"text": "Smoke"}}]: field values set on the
    // first component of that type on the object at the path below the included root.
    void applyOverrides(GameObject& root, const JsonNode& list) {
        if (!list.json().is_array())
            list.fail("expected an array of {\"path\", \"type\", \"fields\"}");
        for (std::size_t i = 0; i < list.size(); ++i) {
            JsonNode at = list.at(i);
            const json& o = at.json();
            if (!o.is_object() || !o.contains("type") || !o["type"].is_string() ||
                !o.contains("fields") || !o["fields"].is_object() ||
                (o.contains("path") && !o["path"].is_string()))
                at.fail("expected {\"path\": string, \"type\": string, \"fields\": object}");
            std::string path = o.value("path", std::string());
            // The path starts at the root's children, so it leaves out the root's own name; a
            // missing or empty path means the root itself.
            GameObject* target = path.empty() ? &root : walkPath(root.children(), path, false);
            if (!target)
                at.place("path").fail("no object '" + shortName(path) + "' in the template");
            const std::string type = o["type"].get<std::string>();
            Component* comp = nullptr;
            for (const auto& c : target->components())
                if (c->typeName() == type) {
                    comp = c.get();
                    break;
                }
            if (!comp)
                at.place("type").fail("no " + shortName(type) + " on '" +
                                      shortName(target->path()) + "'");
            const TypeInfo* info = registry_.find(type);
            // A "./" path in an override is relative to the object being overridden. Its fixup is
            // recorded after those of the template, so it is also delivered after them.
            current_ = target;
            JsonNode fields = at.at("fields");
            for (auto it = o["fields"].begin(); it != o["fields"].end(); ++it) {
                JsonNode fieldAt = fields.at(it.key());
                const FieldInfo* field = info ? info->field(it.key()) : nullptr;
                if (!field) fieldAt.fail("unknown field of " + shortName(type));
                setField(*field, *comp, fieldAt);
            }
        }
    }

    void buildComponent(GameObject& object, const JsonNode& n) {
        const json& j = n.json();
        if (!j.is_object()) n.fail("expected a component object, got " + jsonKind(j));
        if (!n.has("type") || !j["type"].is_string())
            n.place("type").fail("expected the component type (string)");
        const std::string type = j["type"].get<std::string>();
        const TypeInfo* info = registry_.find(type);
        if (!info) n.place("type").fail("unknown component type '" + shortName(type) + "'");
        std::unique_ptr<Component> c = info->make();
        // The component is on its object before any field is set. Ownership passes to the object,
        // and the reference returned is what the setters work on.
        Component& comp = object.adoptComponent(std::move(c), info->name);
        // Set for each component, because building a child or an inclusion moves it to another
        // object.
        current_ = &object;
        for (auto it = j.begin(); it != j.end(); ++it) {
            const std::string& key = it.key();
            if (key == "type") continue;
            JsonNode at = n.at(key);
            // Handled before the registry lookup, so a registered field called "enabled" would
            // never be reached from here.
            if (key == "enabled") {
                comp.setEnabled(read<bool>(at));
                continue;
            }
            const FieldInfo* field = info->field(key);
            if (!field) at.fail("unknown field of " + info->name);
            setField(*field, comp, at);
        }
    }

    // Tries the nearest meaning first: "." is the object that holds the field, "./muzzle/flash"
    // looks for "muzzle/flash" below it, and other paths start at the roots of this load. An
    // object of this load therefore wins over a kept one with the same path.
    GameObject* lookup(const std::vector<std::unique_ptr<GameObject>>& roots, const Fixup& f) {
        std::string_view path = f.path;
        if (path == "." || path == "./") return f.base;
        if (path.starts_with("./")) return walkPath(f.base->children(), path.substr(2), false);
        if (GameObject* g = walkPath(roots, path, false)) return g;
        // Objects kept across loads are part of every scene.
        if (Ref<GameObject> kept = engine_.findAnyByPath(path)) return kept.get();
        return nullptr;
    }

    void resolve(const std::vector<std::unique_ptr<GameObject>>& roots) {
        // Fixups run in the order they were recorded, and the first that fails ends the load.
        // Errors from a deliver function get the field's place put in front, as they know only the
        // object.
        for (const Fixup& f : fixups_) {
            GameObject* target = lookup(roots, f);
            if (!target)
                throw SceneError(f.where + ": no object at path '" + shortName(f.path) + "'");
            try {
                f.deliver(*target);
            } catch (const std::exception& e) {
                throw SceneError(f.where + ": " + e.what());
            }
        }
    }

    Engine& engine_;
    const Registry& registry_;
    std::string file_;
    std::string scenesFolder_;
    std::map<std::string, json> templates_;
    std::map<std::string, std::size_t> templateObjects_;
    // Templates whose count is under way, outermost first.
    std::vector<std::string> counting_;
    // Objects made so far in this load, those from templates included.
    std::size_t objects_ = 0;
    std::vector<std::string> includeStack_;
    std::vector<Fixup> fixups_;
    const JsonNode* field_ = nullptr;  // the field being set, while it is set
    // The object whose fields are being set; deferObject stores it as the base of relative paths.
    GameObject* current_ = nullptr;
};

}  // namespace

// Keeps the order of the file and does not merge entries that share a name. One bad entry refuses
// the whole list.
std::vector<SceneInfo> parseBuildList(std::string_view text, const std::string& file) {
    json doc = parseJson(text, file);
    JsonNode top(doc, file);
    if (!doc.is_array()) top.fail("expected an array of {\"name\", \"file\"}");
    std::vector<SceneInfo> list;
    for (std::size_t i = 0; i < doc.size(); ++i) {
        const json& e = doc[i];
        JsonNode entry = top.at(i);
        if (!e.is_object() || !e.contains("name") || !e["name"].is_string() ||
            !e.contains("file") || !e["file"].is_string())
            entry.fail("expected {\"name\": string, \"file\": string}");
        // An empty name would load the asset root itself, and only when the scene is asked for.
        if (e["file"].get_ref<const std::string&>().empty())
            entry.place("file").fail("expected the scene's file, not an empty string");
        SceneInfo info;
        info.name = e["name"].get<std::string>();
        info.file = e["file"].get<std::string>();
        // Optional, but a title that is present must be a string: string() refuses anything else
        // at its own pointer.
        if (e.contains("title")) info.title = entry.at("title").string();
        // An icon may be left out, but not half given: without both the atlas and the sprite it is
        // refused.
        if (e.contains("icon")) {
            const json& icon = e["icon"];
            if (!icon.is_object() || !icon.contains("atlas") || !icon["atlas"].is_string() ||
                !icon.contains("sprite") || !icon["sprite"].is_string())
                entry.at("icon").fail("expected {\"atlas\": string, \"sprite\": string}");
            info.iconAtlas = icon["atlas"].get<std::string>();
            info.iconSprite = icon["sprite"].get<std::string>();
        }
        list.push_back(std::move(info));
    }
    return list;
}

// The path serves both to open the file and to name it in refusals.
std::vector<SceneInfo> readBuildList(const FileReader& reader, const std::string& path) {
    return parseBuildList(readTextFile(reader, path, path), path);
}

// For reading the list without an engine. The temporary reader lives until the call returns.
std::vector<SceneInfo> readBuildList(const std::string& path) {
    return readBuildList(FileSystemReader(), path);
}

std::vector<std::unique_ptr<GameObject>> buildSceneFromText(Engine& engine,
                                                            const Registry& registry,
                                                            std::string_view text,
                                                            const std::string& file,
                                                            const std::string& templateFolder) {
    // Passes no cache, so each call parses the text anew.
    Builder builder(engine, registry);
    return builder.build(text, file, templateFolder);
}

std::vector<std::unique_ptr<GameObject>> buildScene(Engine& engine, const Registry& registry,
                                                    const std::string& file,
                                                    const std::string& templateFolder) {
    // The text is a temporary that the builder sees through a view; it lasts until this full
    // expression ends, after the scene is built.
    return buildSceneFromText(engine, registry, readTextFile(engine, file, engine.assetPath(file)),
                              file, templateFolder);
}

void installSceneLoader(Engine& engine, std::string templateFolder) {
    // The shared pointer lets copies of this function use one cache, which lives as long as any of
    // them, and lets the const call operator add to it.
    engine.setSceneBuilder(
        [folder = std::move(templateFolder), parsed = std::make_shared<ParsedScenes>()](
            Engine& e, const std::string& file) {
            // The file is read on every load, as the cache needs the text to compare; a hit saves
            // only the parsing. Templates belong to the Builder and are read again each time.
            const std::string text = readTextFile(e, file, e.assetPath(file));
            Builder builder(e, e.service<Registry>());
            return builder.build(text, file, folder, parsed.get());
        });
}

namespace {

// Copies an object and everything below it that is not destroyed. The copy stays detached, so a
// throw midway drops the partial copy and leaves the original as it was.
std::unique_ptr<GameObject> copyTree(Engine& engine, const Registry& registry,
                                     const GameObject& from) {
    auto to = engine.makeDetached(from.name());
    to->setTag(from.tag());
    to->setActive(from.activeSelf());
    to->transform().setLocalPosition(from.transform().localPosition());
    to->transform().setLocalRotation(from.transform().localRotation());
    to->transform().setLocalScale(from.transform().localScale());
    for (const auto& c : from.components()) {
        if (c->destroyed()) continue;
        // Looks up the exact runtime type, not the static one, so a class derived from a
        // registered component must be registered itself to be copied.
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
    // The tree is complete before attach sees it, so a component that cannot be copied leaves
    // nothing half attached.
    return engine.attach(copyTree(engine, engine.service<Registry>(), original), parent);
}

}  // namespace engine

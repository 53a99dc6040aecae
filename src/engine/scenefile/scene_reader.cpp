/*
 * Turns a JSON file of nested objects into detached object trees in three stages. The first reads,
 * parses and indexes the document into a flat list of entries, parents before children. The second
 * builds the entries in that order, over as many calls as the caller likes, and only notes
 * references. The third resolves those references, once the objects they name exist, and returns
 * the collected faults as one error. The stages share the document, the id tables and the error
 * list, so BuildSome must have returned true before Finish, and Finish must come before TakeRoots.
 */
#include "engine/scenefile/scene_reader.h"

#include <map>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/math/rotation.h"
#include "engine/scene/field_value_json.h"
#include "engine/scenefile/json_document.h"
#include "engine/scenefile/json_text.h"
#include "engine/scene/class_registry.h"
#include "engine/scene/field_codec.h"
#include "engine/scene/field_read_context.h"
#include "engine/scene/scene_tree.h"
#include "engine/scene/template.h"
#include "engine/scene/transform.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// MakeObject checks every key against this set, so a key it learns to read must be added here too,
// or files using it are refused. "children" is listed although Flatten reads it.
const std::set<std::string> kObjectKeys = {"id", "name", "tag", "layer", "active", "position", "rotation",
                                           "scale", "components", "children", "template", "overrides"};

// The object reached from `from` by the names of `path` from `start` on ("A/B").
SceneObject* FollowPath(SceneObject& from, const std::string& path, size_t start) {
    // For "A/B" the loop looks up "A", then "B" from offset 2, and stops when start reaches 4. A
    // missing name makes current null and ends the walk. Since start may equal the size, "A/"
    // still looks for a child with an empty name under A.
    SceneObject* current = &from;
    while (current && start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        current = current->FindChild(std::string_view(path).substr(start, end - start));
        start = end + 1;
    }
    return current;
}

// The first component on `object` of class `info` or of a class derived from it.
Component* FirstComponentOf(SceneObject& object, const ClassInfo& info) {
    // Components are tried by index, so the lowest match wins; one without a class is passed over.
    for (int i = 0; i < object.ComponentCount(); ++i) {
        Component& component = object.ComponentAt(i);
        if (component.Class() && component.Class()->IsA(info)) return &component;
    }
    return nullptr;
}

}  // namespace

// Does the work behind SceneFileBuilder and is also the context handed to the field readers, which
// load templates, check assets and defer references through it. Entries, ids and pending
// references are raw pointers into m_document and the built objects, so both must stay in place
// until Finish is done.
class SceneFileBuilder::Impl : public FieldReadContext {
public:
    Impl(std::filesystem::path assetDirectory, std::string file, TemplateCache& templates)
        : m_assetDirectory(std::move(assetDirectory)), m_file(std::move(file)), m_templates(templates) {}

    Status Parse(Result<Json> document);
    Status Index();
    void Build(size_t index);
    Status Finish();

    // The reference may name an object further down the file, so the slot's address is kept for
    // Finish. m_fieldPointer holds the path of the value being read, which lets a fault found that
    // late still name its place.
    void DeferRef(RefBase& slot, std::string reference, const RefTargetKind& kind, std::string pointer) override {
        m_refs.push_back({&slot, std::move(reference), kind, m_fieldPointer + pointer});
    }
    // The path is checked before the cache is asked. A failure is only returned, not recorded:
    // MakeObject reports it under the object's "template" key.
    Result<std::shared_ptr<const Template>> LoadTemplate(const std::string& path) override {
        if (std::string problem = CheckAssetPath(m_assetDirectory, path); !problem.empty())
            return Error{"cannot load template '" + path + "': " + problem};
        auto loaded = m_templates.Load(path);
        if (!loaded) return Error{"cannot load template '" + path + "': " + loaded.ErrorText()};
        return loaded;
    }
    std::string RefuseAsset(const std::string& path) const override { return RefuseAssetPath(m_assetDirectory, path); }
    std::string CheckAsset(const std::string& path) const override { return CheckAssetPath(m_assetDirectory, path); }
    std::filesystem::path ResolveAsset(const std::string& path) const override { return m_assetDirectory / path; }
    // Push and pop must pair up with the same token, last in first out, because PopPointer cuts
    // off the token's length without comparing the text. A read that throws in between may leave a
    // token behind; Build and ReadField assign the pointer afresh.
    void PushPointer(const std::string& token) override { m_fieldPointer += token; }
    void PopPointer(const std::string& token) override {
        m_fieldPointer.resize(m_fieldPointer.size() - token.size());
    }

    // One object of the file. node points into m_document, and parent is an index into entries, -1
    // for a top-level object.
    struct Entry {
        const Json* node;
        std::string pointer;
        int parent;
    };
    std::vector<Entry> entries;
    // Runs parallel to entries: built[i] was made from entries[i] and is null until then. It owns
    // nothing; the objects belong to roots or to their parents.
    std::vector<SceneObject*> built;
    size_t nextEntry = 0;  // entries are built in file order
    std::vector<std::unique_ptr<SceneObject>> roots;
    std::vector<std::string> errors;

private:
    struct PendingRef {
        RefBase* slot;
        std::string reference;
        RefTargetKind kind;
        std::string pointer;
    };

    // Records a fault and lets the caller go on, so that one pass gathers many faults. A bad layer
    // in level.json reads "level.json: /objects/0/layer: a layer is 0 to 31"; an empty pointer is
    // shown as "/".
    void Fail(const std::string& pointer, const std::string& message) {
        errors.push_back(m_file + ": " + (pointer.empty() ? "/" : pointer) + ": " + message);
    }
    void Flatten(const Json& list, const std::string& pointer, int parent);
    std::unique_ptr<SceneObject> MakeObject(const Json& node, const std::string& pointer);
    void ReadComponents(SceneObject& object, const Json& list, const std::string& pointer);
    void ReadComponent(SceneObject& object, const Json& node, const std::string& pointer);
    /// The registered class a component entry or an override names by "type"; null when
    /// it names none (reported, `missing` when the key is absent).
    const ClassInfo* ReadType(const Json& node, const std::string& pointer, const char* missing);
    void ReadField(Component& component, const ClassInfo& info, const std::string& key, const Json& value,
                   const std::string& pointer);
    void ReadOverrides(SceneObject& placed, const std::string& templatePath, const Json& list,
                       const std::string& pointer);
    void ReadOverride(SceneObject& placed, const std::string& templatePath, const Json& node,
                      const std::string& pointer);
    template <typename T>
    bool ReadValue(const Json& node, const char* key, const std::string& pointer, T& out);
    EngineObject* ResolveRef(const PendingRef& ref);
    SceneObject* FindByPath(const std::string& path) const;

    std::filesystem::path m_assetDirectory;
    std::string m_file;
    TemplateCache& m_templates;
    Json m_document;
    std::string m_fieldPointer;
    // Object and component ids share one namespace: a new id is looked up in both maps before it
    // enters either, so an id never has two meanings in ResolveRef.
    std::map<std::string, SceneObject*> m_objectIds;
    std::map<std::string, Component*> m_componentIds;
    std::vector<PendingRef> m_refs;
    bool m_thrown = false;  // building an object threw
};

Result<Json> ReadSceneDocument(const std::filesystem::path& assetDirectory, const std::string& file) {
    if (std::string problem = RefuseAssetPath(assetDirectory, file); !problem.empty())
        return Error{file + ": " + problem};
    // With an error_code the query does not throw: a failing lookup gives false and is reported as
    // a missing file, and so is a directory.
    std::error_code error;
    if (!std::filesystem::is_regular_file(assetDirectory / file, error))
        return Error{file + ": file not found in " + assetDirectory.string()};
    return ReadJsonFile(assetDirectory / file, file);
}

// Passes a read error on unchanged, otherwise takes over the document. It must be in m_document
// before Index runs, because the entries point into it. The JSON library throws on misuse, which
// becomes an ordinary error here.
Status SceneFileBuilder::Impl::Parse(Result<Json> document) {
    if (!document) return Error{document.ErrorText()};
    m_document = std::move(document.Value());
    try {
        return Index();
    } catch (const std::exception& e) {
        return Error{m_file + ": cannot be read: " + e.what()};
    }
}

Status SceneFileBuilder::Impl::Index() {
    if (!m_document.is_object()) return Error{m_file + ": /: expected an object with \"objects\""};
    for (const auto& [key, value] : m_document.items())
        if (key != "objects") Fail(std::string("/").append(EscapePointerToken(key)), "unknown key");
    // contains is tested first because operator[] on a non-const Json inserts a missing key.
    if (!m_document.contains("objects") || !m_document["objects"].is_array())
        return Error{m_file + ": /objects: expected an array of objects"};
    Flatten(m_document["objects"], "/objects", -1);
    built.assign(entries.size(), nullptr);
    return {};
}

// Lists objects depth first, each ahead of its children, so that Build finds the parent ready. Two
// top-level objects A and C, with B inside A, become A (parent -1), B (parent 0), C (parent -1).
void SceneFileBuilder::Impl::Flatten(const Json& list, const std::string& pointer, int parent) {
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string here = pointer + "/" + std::to_string(i);
        // A bad element is skipped with whatever it holds. Pointers use the position in the file's
        // list, so the objects after it keep their true place in messages although entries has no
        // gap.
        if (!list[i].is_object()) {
            Fail(here, "expected an object");
            continue;
        }
        entries.push_back({&list[i], here, parent});
        // Taken before the recursion appends more entries. It is an index because a growing vector
        // may move its elements.
        const int self = static_cast<int>(entries.size() - 1);
        if (list[i].contains("children")) {
            if (list[i]["children"].is_array()) Flatten(list[i]["children"], here + "/children", self);
            else Fail(here + "/children", "expected an array of objects");
        }
    }
}

// False covers both an absent key, which is no fault, and a bad value, which is recorded. The
// codec's error pointer is relative to the value, so "/1" inside "position" is reported as
// ".../position/1".
template <typename T>
bool SceneFileBuilder::Impl::ReadValue(const Json& node, const char* key, const std::string& pointer, T& out) {
    if (!node.contains(key)) return false;
    if (auto error = FieldCodec<T>::Read(FieldValueOf(node[key]), out, *this)) {
        Fail(pointer + "/" + key + error->pointer, error->message);
        return false;
    }
    return true;
}

// Makes one object without its children from the file, which Build attaches as entries of their
// own. It starts from a template's copy or a new object and applies the keys that are present; the
// others leave the starting values alone. Faults are recorded and reading goes on, so the result
// is never null.
std::unique_ptr<SceneObject> SceneFileBuilder::Impl::MakeObject(const Json& node, const std::string& pointer) {
    for (const auto& [key, value] : node.items())
        if (!kObjectKeys.count(key)) Fail(pointer + "/" + EscapePointerToken(key), "unknown key of an object");

    std::unique_ptr<SceneObject> object;
    std::string templatePath;
    bool placed = false;  // the object is a copy of a template (one that could be loaded)
    if (ReadValue(node, "template", pointer, templatePath)) {
        auto loaded = LoadTemplate(templatePath);
        if (!loaded) Fail(pointer + "/template", loaded.ErrorText());
        else object = CloneTree(loaded.Value()->Root());
        placed = object != nullptr;
    }
    // An object whose template failed to load also ends up here: a plain one lets its other keys
    // be checked and gives its children a parent.
    if (!object) object = std::make_unique<SceneObject>("Object");

    ReadValue(node, "name", pointer, object->name);
    ReadValue(node, "tag", pointer, object->tag);
    // Read into a local so that an out-of-range number never reaches the object: 31 is set, while
    // 32 or -1 is recorded and the old layer stays.
    int layer = object->layer;
    if (ReadValue(node, "layer", pointer, layer)) {
        if (layer < 0 || layer > 31) Fail(pointer + "/layer", "a layer is 0 to 31");
        else object->layer = layer;
    }
    bool active = object->ActiveSelf();
    if (ReadValue(node, "active", pointer, active)) object->SetActive(active);
    Transform& transform = object->GetTransform();
    Vec3 vector{0.0f};
    if (ReadValue(node, "position", pointer, vector)) transform.SetLocalPosition(vector);
    if (ReadValue(node, "rotation", pointer, vector)) transform.SetLocalRotation(FromEuler(vector));
    if (ReadValue(node, "scale", pointer, vector)) transform.SetLocalScale(vector);
    std::string id;
    if (ReadValue(node, "id", pointer, id)) {
        // The first holder keeps a duplicated id. The raw pointer outlives this function because
        // moving the unique_ptr to roots or a parent does not move the object.
        if (m_objectIds.count(id) || m_componentIds.count(id)) Fail(pointer + "/id", "duplicate id '" + id + "'");
        else m_objectIds[id] = object.get();
    }
    // Overrides reach the template's own components only: the placement's components
    // and children come after them.
    if (node.contains("overrides")) {
        // When a template was named but could not be loaded, neither branch runs: that fault is
        // already recorded, and each override would only add a misleading one.
        if (placed) ReadOverrides(*object, templatePath, node["overrides"], pointer + "/overrides");
        else if (!node.contains("template"))
            Fail(pointer + "/overrides", "overrides change a placed template's fields; the object has no template");
    }
    if (node.contains("components")) ReadComponents(*object, node["components"], pointer + "/components");
    return object;
}

void SceneFileBuilder::Impl::ReadComponents(SceneObject& object, const Json& list, const std::string& pointer) {
    if (!list.is_array()) {
        Fail(pointer, "expected an array of components");
        return;
    }
    for (size_t i = 0; i < list.size(); ++i) ReadComponent(object, list[i], pointer + "/" + std::to_string(i));
}

const ClassInfo* SceneFileBuilder::Impl::ReadType(const Json& node, const std::string& pointer, const char* missing) {
    // A "type" that is not a string gets the same message as an absent one.
    if (!node.contains("type") || !node["type"].is_string()) {
        Fail(pointer + "/type", missing);
        return nullptr;
    }
    const std::string type = node["type"].get<std::string>();
    const ClassInfo* info = ClassRegistry::Find(type);
    if (!info) Fail(pointer + "/type", "unknown component type '" + type + "'");
    return info;
}

// Creates the component, fills it, and only then adds it to the object. A faulty field does not
// stop the remaining ones; an unusable type ends the entry before anything is created.
void SceneFileBuilder::Impl::ReadComponent(SceneObject& object, const Json& node, const std::string& pointer) {
    if (!node.is_object()) {
        Fail(pointer, "expected a component object");
        return;
    }
    const ClassInfo* info = ReadType(node, pointer, "a component needs its type name");
    if (!info) return;
    const std::string& type = info->name;
    // An object has its Transform from the start, set by the position, rotation and scale keys. A
    // class without create may be registered, yet cannot be made here.
    if (type == "Transform" || !info->create) {
        Fail(pointer + "/type", "component type '" + type + "' cannot be added from a file");
        return;
    }
    std::unique_ptr<Component> component = info->create();
    // nlohmann::json keeps keys sorted, so fields are set in name order, not file order; a field's
    // read cannot count on the file's order.
    for (const auto& [key, value] : node.items()) {
        const std::string here = pointer + "/" + EscapePointerToken(key);
        if (key == "type") continue;
        if (key == "id") {
            // A value that is no string turns into an empty id and shares its message.
            const std::string id = value.is_string() ? value.get<std::string>() : "";
            if (id.empty()) Fail(here, "expected a non-empty string");
            else if (m_objectIds.count(id) || m_componentIds.count(id)) Fail(here, "duplicate id '" + id + "'");
            else m_componentIds[id] = component.get();
            continue;
        }
        ReadField(*component, *info, key, value, here);
    }
    object.AddComponent(std::move(component));
}

void SceneFileBuilder::Impl::ReadField(Component& component, const ClassInfo& info, const std::string& key,
                                       const Json& value, const std::string& pointer) {
    // Handled ahead of the class's registered fields, so it works for every component class and a
    // registered field of the same name would not be reached.
    if (key == "enabled") {
        if (value.is_boolean()) component.SetEnabled(value.get<bool>());
        else Fail(pointer, "expected true or false, found " + std::string(value.type_name()));
        return;
    }
    const FieldInfo* field = info.FindField(key);
    if (!field) {
        Fail(pointer, "unknown field '" + key + "' of " + info.name);
        return;
    }
    // Must be set before the read starts: DeferRef and the catch in Build use it, and would
    // otherwise name an earlier field.
    m_fieldPointer = pointer;
    if (auto error = field->read(component, FieldValueOf(value), *this)) Fail(pointer + error->pointer, error->message);
}

void SceneFileBuilder::Impl::ReadOverrides(SceneObject& placed, const std::string& templatePath, const Json& list,
                                           const std::string& pointer) {
    if (!list.is_array()) {
        Fail(pointer, "expected an array of overrides");
        return;
    }
    // Overrides apply in list order, so of two that set the same field the later one is read last.
    for (size_t i = 0; i < list.size(); ++i)
        ReadOverride(placed, templatePath, list[i], pointer + "/" + std::to_string(i));
}

// One override: {"object": "Child/Grandchild", "type": "Button", <fields>} sets fields of
// the first component of that type on an object of the placed copy (the copy's root when
// "object" is left out). Its values are read as the scene's own, so its references
// resolve in the scene.
void SceneFileBuilder::Impl::ReadOverride(SceneObject& placed, const std::string& templatePath, const Json& node,
                                          const std::string& pointer) {
    if (!node.is_object()) {
        Fail(pointer, "expected an override object");
        return;
    }
    SceneObject* target = &placed;
    if (node.contains("object")) {
        const Json& path = node["object"];
        // A leading slash is refused because that form starts at a scene root, while this path
        // starts below the placed object: on a placed Tank, "Turret/Barrel" finds Barrel, but
        // "Tank/Turret" looks for a child named Tank. Emptiness is tested before front(), which
        // needs a character.
        if (!path.is_string() || path.get<std::string>().empty() || path.get<std::string>().front() == '/') {
            Fail(pointer + "/object", "expected a path below the placed object, such as \"Child/Grandchild\"");
            return;
        }
        target = FollowPath(placed, path.get<std::string>(), 0);
        if (!target) {
            Fail(pointer + "/object", "no object '" + path.get<std::string>() + "' in " + templatePath);
            return;
        }
    }
    const ClassInfo* info = ReadType(node, pointer, "an override needs the type name of the component it changes");
    if (!info) return;
    // A base class name also finds a derived component, but ReadField then looks up fields in the
    // named class, so naming the base does not reach fields that only the derived class registers.
    Component* component = FirstComponentOf(*target, *info);
    if (!component) {
        Fail(pointer + "/type", "'" + target->name + "' has no " + info->name);
        return;
    }
    // "id" has no special meaning here: it goes to ReadField, which reports it unless the class
    // registers such a field.
    for (const auto& [key, value] : node.items())
        if (key != "object" && key != "type") ReadField(*component, *info, key, value, pointer + "/" + EscapePointerToken(key));
}

// Builds one entry and hooks it into its tree. Calls must follow the order of entries, since a
// child finds its parent through built.
void SceneFileBuilder::Impl::Build(size_t index) {
    const Entry& entry = entries[index];
    std::unique_ptr<SceneObject> object;
    // Covers a throw before any field is read; ReadField later moves the pointer on to the field
    // at hand.
    m_fieldPointer = entry.pointer;
    try {
        object = MakeObject(*entry.node, entry.pointer);
    } catch (const std::exception& e) {
        // Not expected from checked values; still the file's fault, never the game's end.
        Fail(m_fieldPointer, std::string("cannot be read: ") + e.what());
        // The half-made object is already destroyed, so Finish must not follow pointers into it.
        // An empty one takes its place, which gives the children a parent and lets their own
        // faults still be found.
        m_thrown = true;
        object = std::make_unique<SceneObject>("Object");
    }
    // Taken before the move below empties the unique_ptr.
    built[index] = object.get();
    if (entry.parent < 0) {
        roots.push_back(std::move(object));
    } else if (SceneObject* parent = built[static_cast<size_t>(entry.parent)]) {
        SceneTree::AttachChild(*parent, std::move(object));
    }
}

// Follows an absolute path whose first name is a root. In "/Tank/Turret" end is 5, first is
// "Tank", and FollowPath goes on from offset 6. The first root with that name decides; later ones
// sharing it are not tried.
SceneObject* SceneFileBuilder::Impl::FindByPath(const std::string& path) const {
    size_t end = path.find('/', 1);
    if (end == std::string::npos) end = path.size();
    const std::string_view first = std::string_view(path).substr(1, end - 1);
    for (const auto& root : roots)
        if (root->name == first) return end == path.size() ? root.get() : FollowPath(*root, path, end + 1);
    return nullptr;
}

// A leading slash means a path; anything else is tried as an object id, then as a component id. A
// path or object id leads to an object, from which the slot's kind picks the target. Null means
// the fault has been recorded.
EngineObject* SceneFileBuilder::Impl::ResolveRef(const PendingRef& ref) {
    SceneObject* object = nullptr;
    if (!ref.reference.empty() && ref.reference.front() == '/') {
        object = FindByPath(ref.reference);
    } else if (auto it = m_objectIds.find(ref.reference); it != m_objectIds.end()) {
        object = it->second;
    } else if (auto found = m_componentIds.find(ref.reference); found != m_componentIds.end()) {
        // A component id means exactly that component: if the kind does not accept it, its object
        // is not searched for another.
        if (ref.kind.accepts(*found->second)) return found->second;
        Fail(ref.pointer, "'" + ref.reference + "' is not a " + ref.kind.typeName);
        return nullptr;
    }
    if (!object) {
        Fail(ref.pointer, "dangling reference '" + ref.reference + "'");
        return nullptr;
    }
    EngineObject* target = ref.kind.pick(*object);
    if (!target) Fail(ref.pointer, "'" + object->name + "' has no " + ref.kind.typeName);
    return target;
}

// Ends the build. Unresolved references are added to the faults found while building, and the loop
// goes on past each, so the error lists them together, one per line.
Status SceneFileBuilder::Impl::Finish() {
    // After a throw, ids and pending references may point into objects that were never
    // finished: the file is refused without resolving them.
    if (!m_thrown) {
        try {
            for (const PendingRef& ref : m_refs)
                if (EngineObject* target = ResolveRef(ref)) ref.slot->Set(target);
        } catch (const std::exception& e) {
            Fail("/", std::string("cannot resolve the references: ") + e.what());
        }
    }
    // The slots are written once; calling this again sets nothing but returns the same recorded
    // faults.
    m_refs.clear();
    if (errors.empty()) return {};
    std::string joined;
    for (const std::string& error : errors) {
        if (!joined.empty()) joined += '\n';
        joined += error;
    }
    return Error{joined};
}

SceneFileBuilder::SceneFileBuilder(std::unique_ptr<Impl> impl) : m_impl(std::move(impl)) {}
// Defined here, where Impl is complete, because destroying the unique_ptr needs its full type.
SceneFileBuilder::~SceneFileBuilder() = default;

// A failed read needs no check here: the error travels inside the Result and comes back out of
// Parse.
Result<std::unique_ptr<SceneFileBuilder>> SceneFileBuilder::Open(const std::filesystem::path& assetDirectory,
                                                                 const std::string& file, TemplateCache& templates) {
    return FromDocument(assetDirectory, file, ReadSceneDocument(assetDirectory, file), templates);
}

Result<std::unique_ptr<SceneFileBuilder>> SceneFileBuilder::FromDocument(const std::filesystem::path& assetDirectory,
                                                                         const std::string& file,
                                                                         Result<Json> document,
                                                                         TemplateCache& templates) {
    auto impl = std::make_unique<Impl>(assetDirectory, file, templates);
    // Only a document that cannot be indexed fails at this point. Faults inside objects wait for
    // Finish, so having a builder does not mean the file is accepted.
    if (Status parsed = impl->Parse(std::move(document)); !parsed) return Error{parsed.ErrorText()};
    // The constructor is private, which rules out make_unique.
    return std::unique_ptr<SceneFileBuilder>(new SceneFileBuilder(std::move(impl)));
}

Result<std::unique_ptr<SceneFileBuilder>> SceneFileBuilder::FromText(const std::filesystem::path& assetDirectory,
                                                                     const std::string& file, const std::string& text,
                                                                     TemplateCache& templates) {
    // The file name serves only to label errors here; the file itself is not read.
    return FromDocument(assetDirectory, file, ParseJsonText(text, file), templates);
}

// Counts the objects written in the file, children included, but not those a template's copy
// brings along.
int SceneFileBuilder::TotalObjects() const { return static_cast<int>(m_impl->entries.size()); }

int SceneFileBuilder::BuiltObjects() const { return static_cast<int>(m_impl->nextEntry); }

// With 5 entries and a budget of 3, the first call builds 3 and returns false, the second builds 2
// and returns true. A placed template counts as one however large its copy is. A budget of 0
// builds nothing, and a file without objects is done at once.
bool SceneFileBuilder::BuildSome(int budget) {
    for (; m_impl->nextEntry < m_impl->entries.size() && budget > 0; --budget) m_impl->Build(m_impl->nextEntry++);
    return BuiltObjects() == TotalObjects();
}

Status SceneFileBuilder::Finish() { return m_impl->Finish(); }

// Hands over ownership and leaves roots empty. References by path search roots, hence Finish has
// to come first.
std::vector<std::unique_ptr<SceneObject>> SceneFileBuilder::TakeRoots() { return std::move(m_impl->roots); }

Result<std::vector<std::unique_ptr<SceneObject>>> ReadObjectFile(const std::filesystem::path& assetDirectory,
                                                                 const std::string& file, TemplateCache& templates) {
    return ReadObjectFile(assetDirectory, file, ReadSceneDocument(assetDirectory, file), templates);
}

Result<std::vector<std::unique_ptr<SceneObject>>> ReadObjectFile(const std::filesystem::path& assetDirectory,
                                                                 const std::string& file,
                                                                 Result<nlohmann::json> document,
                                                                 TemplateCache& templates) {
    auto builder = SceneFileBuilder::FromDocument(assetDirectory, file, std::move(document), templates);
    if (!builder) return Error{builder.ErrorText()};
    // The budget exceeds any ordinary file, so one call normally builds everything.
    while (!builder.Value()->BuildSome(1 << 30)) {
    }
    // On an error the builder goes out of scope and takes the built objects with it, so the caller
    // gets none of them.
    if (Status finished = builder.Value()->Finish(); !finished) return Error{finished.ErrorText()};
    return builder.Value()->TakeRoots();
}

}  // namespace engine

/*
 * Turns the JSON of scenes and templates into trees of scene objects. The work has two passes:
 * SceneBuilder::Object creates objects and components recursively and queues the components' data,
 * then ReadPending reads their fields, so a reference can name an object that comes later in the
 * file. BuildScene and BuildTemplate run both passes and differ in how they resolve a path. Bad
 * content throws a ContentError with the file and the path inside it, which LoadSceneFile turns
 * into an error text.
 */
#include "SceneLoader.h"

#include <cfloat>
#include <cmath>
#include <optional>

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/log/Utf8.h"
#include "platform/scene/Assets.h"
#include "platform/scene/JsonFields.h"
#include "platform/scene/ObjectCloner.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/scene/Types.h"

using nlohmann::json;

namespace {
// Levels below `o`, itself included. Iterative: it runs on copies of
// templates, whose depth was checked when they loaded.
int HierarchyDepth(const SceneObject& o) {
    int deepest = 0;
    std::vector<std::pair<const SceneObject*, int>> stack{{&o, 1}};
    while (!stack.empty()) {
        auto [obj, d] = stack.back();
        stack.pop_back();
        deepest = std::max(deepest, d);
        for (int i = 0; i < obj->ChildCount(); ++i) stack.push_back({obj->Child(i), d + 1});
    }
    return deepest;
}

// A string as written; a placeholder of a number too big for a double is no string.
bool IsText(const json& v) { return v.is_string() && !IsOutOfRangeNumber(v); }

// A component whose fields are still to be read. data points into the parsed document, which must
// therefore outlive ReadPending; component stays valid when its owning pointer moves into the
// object's list.
struct PendingFields {
    Component* component;
    const json* data;
    std::string path;
};
}  // namespace

// Not in the anonymous namespace: scene objects and components befriend it.
struct SceneBuilder {
    std::string file;
    AssetStore& store;
    std::vector<PendingFields> pending;

    // Paths look like /objects/0/children/2/tag; an empty one stands for the whole document and is
    // shown as a single slash.
    [[noreturn]] void Fail(const std::string& path, const std::string& what) const {
        throw ContentError{file + ": " + (path.empty() ? "/" : path) + ": " + what};
    }

    // A float of a transform member; nullopt (with a warning) for a number
    // a float cannot hold.
    std::optional<float> Float(const json& v, const std::string& path, const char* expected) const {
        std::string huge;
        // Huge numbers come in two forms. One too big for a double arrives as a placeholder
        // string, so this test must precede the is_number check; one like 1e39 fits a double but
        // exceeds FLT_MAX, about 3.4e38. The negated comparison also catches NaN.
        if (IsOutOfRangeNumber(v, &huge) || (v.is_number() && !(std::fabs(v.get<double>()) <= FLT_MAX))) {
            Log::Warning(file + ": " + path + ": " + (huge.empty() ? v.dump() : huge) +
                         " is beyond the range of a float; the transform keeps its value");
            return std::nullopt;
        }
        if (!v.is_number()) Fail(path, expected);
        return static_cast<float>(v.get<double>());
    }

    // All or nothing: for [1, 1e39, 3] the second number yields no value, so the caller skips the
    // setter and the old vector stays whole.
    std::optional<Vector3> Vec3(const json& v, const std::string& path) const {
        if (!v.is_array() || v.size() != 3) Fail(path, "expected an array of 3 numbers");
        float f[3];
        for (int i = 0; i < 3; ++i) {
            auto x = Float(v[i], path, "expected an array of 3 numbers");
            if (!x) return std::nullopt;
            f[i] = *x;
        }
        return Vector3{f[0], f[1], f[2]};
    }

    // `depth` is the level of this object (a root is 1).
    std::unique_ptr<SceneObject> Object(const json& j, const std::string& path, int depth) {
        // Checked before going any deeper, which also bounds the recursion of this function.
        if (depth > kMaxObjectDepth)
            Fail(path, "objects nested deeper than " + std::to_string(kMaxObjectDepth) + " levels");
        if (!j.is_object()) Fail(path, "expected an object");
        static const char* allowed[] = {"name", "tag",        "layer",    "active",  "position",
                                        "rotation", "scale", "components", "children", "template"};
        for (auto it = j.begin(); it != j.end(); ++it) {
            bool ok = false;
            for (auto* a : allowed) ok |= it.key() == a;
            if (!ok) Fail(path + "/" + it.key(), "unknown member of an object");
        }
        std::unique_ptr<SceneObject> obj;
        // The template comes first because its copy supplies the starting values. Members below
        // overwrite them, while components and children are added to those the copy already has.
        if (j.contains("template")) {
            if (!IsText(j["template"])) Fail(path + "/template", "expected a template id");
            std::string id = j["template"].get<std::string>();
            const auto& building = store.TemplatesBeingBuilt();
            for (size_t i = 0; i < building.size(); ++i) {
                // With A, B and C being built and C asking for B, the match is found at B and the
                // message reads B -> C -> B.
                if (building[i] != id) continue;
                std::string chain;
                for (size_t k = i; k < building.size(); ++k) chain += building[k] + " -> ";
                Fail(path + "/template", "templates nest each other: " + chain + id);
            }
            std::string err;
            Asset* a = store.LoadAny(id, &err);
            if (!a) Fail(path + "/template", "missing template \"" + id + "\" (" + err + ")");
            auto* t = dynamic_cast<Template*>(a);
            if (!t) Fail(path + "/template", "asset \"" + id + "\" is not a template");
            // The copy's root takes this object's own level, hence the minus one: at level 3, a
            // template 4 levels deep reaches level 3 - 1 + 4 = 6.
            if (depth - 1 + HierarchyDepth(t->Root()) > kMaxObjectDepth)
                Fail(path + "/template", "objects nested deeper than " + std::to_string(kMaxObjectDepth) +
                                             " levels with the copy of \"" + id + "\"");
            obj = ObjectCloner().Clone(t->Root());
        } else {
            obj = std::make_unique<SceneObject>("SceneObject");
        }
        SceneObject& o = *obj;
        if (j.contains("name")) {
            if (!IsText(j["name"])) Fail(path + "/name", "expected a string");
            o.name = j["name"].get<std::string>();
        }
        if (j.contains("tag")) {
            if (!IsText(j["tag"])) Fail(path + "/tag", "expected a string");
            o.SetTag(j["tag"].get<std::string>());
        }
        if (j.contains("layer")) {
            const json& l = j["layer"];
            int layer = -1;
            // The range is tested on 64 bits before narrowing to int, since 4294967296 could
            // otherwise turn into layer 0. A value written as 5.0 is no integer to the parser and
            // fails.
            if (l.is_number_integer() && l.get<int64_t>() >= 0 && l.get<int64_t>() <= 31) layer = l.get<int>();
            else if (IsText(l)) layer = LayerMask::NameToLayer(l.get<std::string>());
            if (layer < 0 || layer > 31) Fail(path + "/layer", "expected a layer number 0..31 or a layer name");
            o.SetLayer(layer);
        }
        if (j.contains("active")) {
            if (!j["active"].is_boolean()) Fail(path + "/active", "expected true or false");
            o.activeSelf_ = j["active"].get<bool>();
        }
        Transform& t = o.GetTransform();
        if (j.contains("position"))
            if (auto p = Vec3(j["position"], path + "/position")) t.SetLocalPosition(*p);
        if (j.contains("rotation")) {
            const json& r = j["rotation"];
            std::string rp = path + "/rotation";
            // Four elements mean a quaternion, passed on in file order; any other shape goes to
            // Vec3, which takes three Euler angles or fails.
            if (r.is_array() && r.size() == 4) {
                const char* expected = "expected an array of 3 Euler angles or 4 quaternion numbers";
                float q[4];
                bool ok = true;
                // Stops at the first number out of range, and the rotation is then left as it was.
                for (int i = 0; i < 4 && ok; ++i) {
                    auto x = Float(r[i], rp, expected);
                    ok = x.has_value();
                    if (ok) q[i] = *x;
                }
                if (ok) t.SetLocalRotation(Quaternion(q[0], q[1], q[2], q[3]));
            } else if (auto e = Vec3(r, rp)) {
                t.SetLocalRotation(Quaternion::Euler(*e));
            }
        }
        if (j.contains("scale"))
            if (auto s = Vec3(j["scale"], path + "/scale")) t.SetLocalScale(*s);
        if (j.contains("components")) {
            const json& cs = j["components"];
            if (!cs.is_array()) Fail(path + "/components", "expected an array");
            for (size_t i = 0; i < cs.size(); ++i) {
                std::string cp = path + "/components/" + std::to_string(i);
                const json& c = cs[i];
                if (!c.is_object() || !c.contains("type") || !IsText(c["type"]))
                    Fail(cp, "expected an object with a \"type\"");
                std::string type = c["type"].get<std::string>();
                auto comp = Types::CreateComponent(type);
                if (!comp) Fail(cp + "/type", "unknown component type \"" + type + "\"");
                if (c.contains("enabled")) {
                    if (!c["enabled"].is_boolean()) Fail(cp + "/enabled", "expected true or false");
                    comp->enabled_ = c["enabled"].get<bool>();
                }
                comp->owner_ = &o;
                // The raw pointer must be taken before the move on the next line empties comp.
                pending.push_back({comp.get(), &c, cp});
                o.components_.push_back(std::move(comp));
            }
        }
        if (j.contains("children")) {
            const json& ch = j["children"];
            if (!ch.is_array()) Fail(path + "/children", "expected an array");
            for (size_t i = 0; i < ch.size(); ++i) {
                auto child = Object(ch[i], path + "/children/" + std::to_string(i), depth + 1);
                // The recursive call returns a child without a parent, so the link back is made
                // here, next to the list that takes ownership.
                child->parent_ = &o;
                o.children_.push_back(std::move(child));
            }
        }
        return obj;
    }

    // Must run once the whole tree exists. Components are read in the order Object met them, a
    // parent's before those of its children.
    void ReadPending(const std::function<SceneObject*(std::string_view)>& resolve) {
        JsonReadContext ctx;
        ctx.file = file;
        ctx.resolveObject = resolve;
        ctx.assets = &store;
        for (auto& p : pending) {
            Component* c = p.component;
            // type and enabled are named here because Object has already dealt with them.
            ReadFields(*p.data, p.path, [c](FieldVisitor& v) { c->VisitFields(v); }, ctx, {"type", "enabled"});
        }
    }
};

void SceneLoader::BuildTemplate(Template& t, const json& j, const std::string& file, AssetStore& store) {
    SceneBuilder b{file, store, {}};
    auto root = b.Object(j, "", 1);
    SceneObject* r = root.get();
    // Moving the owning pointer does not move the object, so r stays good for the lookups below.
    t.root_ = std::move(root);
    // Paths start below the template's root: a hand under an arm is Arm/Hand, without the root's
    // own name.
    b.ReadPending([r](std::string_view p) { return r->FindChild(p); });
}

void SceneLoader::BuildScene(const json& j, const std::string& file, AssetStore& store,
                             std::vector<std::unique_ptr<SceneObject>>& roots, json& settings) {
    SceneBuilder b{file, store, {}};
    if (!j.is_object()) b.Fail("", "expected an object with \"objects\"");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "objects" && it.key() != "settings") b.Fail("/" + it.key(), "unknown member of a scene");
    if (j.contains("settings")) {
        if (!j["settings"].is_object()) b.Fail("/settings", "expected an object");
        settings = j["settings"];
    }
    if (j.contains("objects")) {
        const json& objs = j["objects"];
        if (!objs.is_array()) b.Fail("/objects", "expected an array");
        // Roots go straight into the caller's vector, so a failure leaves the ones built so far
        // for the caller to drop, as LoadSceneFile does.
        for (size_t i = 0; i < objs.size(); ++i) roots.push_back(b.Object(objs[i], "/objects/" + std::to_string(i), 1));
    }
    // The same lookup as Scene::Find, done on the vector of roots. A path begins with a root's
    // name here, unlike in a template.
    b.ReadPending([&roots](std::string_view p) -> SceneObject* {
        size_t slash = p.find('/');
        std::string_view head = p.substr(0, slash);
        for (auto& r : roots)
            if (r->name == head) {
                if (slash == std::string_view::npos) return r.get();
                if (SceneObject* o = r->FindChild(p.substr(slash + 1))) return o;
            }
        return nullptr;
    });
}

bool LoadSceneFile(AssetStore& store, const std::string& id, std::vector<std::unique_ptr<SceneObject>>& roots,
                   json& settings, std::string& error) {
    json j;
    if (!store.ReadJson(id, j, error)) return false;
    std::string shown = store.Shown(id + ".json");
    try {
        SceneLoader::BuildScene(j, shown, store, roots, settings);
    } catch (const ContentError& e) {
        error = ValidUtf8(e.message);
        // Leaves no half-built scene behind. settings is not put back, so its value counts only
        // when the result is true.
        roots.clear();
        return false;
    } catch (const std::exception& e) {
        // Other exceptions, for instance from a JSON conversion, carry no file name, so it is
        // added here; Fail has already put it into a ContentError.
        error = ValidUtf8(shown + ": " + e.what());
        roots.clear();
        return false;
    }
    return true;
}

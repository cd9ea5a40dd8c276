/*
 * Turns the running sandbox scene into JSON slot files and back. Saving goes from the slot name to
 * a file name, captures the player, relations and spawned objects, draws a picture, and writes the
 * JSON last. Loading reads and parses the file, then hands it to a short-lived loader that clears
 * the old scene and rebuilds it part by part, noting in a report what it could not use. Both
 * directions rest on the mark that a template load step puts on spawnable templates: an object
 * without it is neither saved nor cleared. The step therefore has to be installed before those
 * templates are loaded.
 */
#include "SceneSaves.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "ai/EnemyHealth.h"
#include "ai/GroupIdentity.h"
#include "ai/GroupManager.h"
#include "ai/GroupRelations.h"
#include "ai/State.h"
#include "ai/StateController.h"
#include "health/BreakableHealth.h"
#include "health/HealthManager.h"
#include "platform/log/Log.h"
#include "platform/log/Utf8.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/TextureMaker.h"
#include "platform/scene/Engine.h"
#include "platform/scene/ProcessState.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/store/Prefs.h"
#include "player/InteractiveWeapon.h"
#include "player/ShootBehaviour.h"
#include "spawner/Freeze.h"
#include "spawner/ObjectForSpawn.h"
#include "spawner/ObjectSpawner.h"

namespace fs = std::filesystem;
using json = nlohmann::json;
using ojson = nlohmann::ordered_json;

void SavedTemplate::InstallLoadStep() {
    ProcessState::InstallOnce("saves.savedTemplateLoadStep", [] {
        Template::AddLoadStep([](Template& t) {
            SceneObject& root = t.Root();
            // A template without an id is left unmarked, because the id is what a save file uses
            // to find the template again.
            if (!root.GetComponent<ObjectForSpawn>() || t.Id().empty()) return;
            // A mark already on the root is reused and its id overwritten, so a template ends up
            // with one mark naming itself, whatever id was there before.
            auto* mark = root.GetComponent<SavedTemplate>();
            if (!mark) mark = root.AddComponent<SavedTemplate>();
            mark->id = t.Id();
        });
    });
}

namespace SceneSaves {
namespace {

// Spelled out as ranges instead of using isalnum, whose answer depends on the locale: a slot name
// has to give the same file name everywhere. Bytes from 128 up fall outside all three ranges.
bool IsAsciiAlnum(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

ojson Vec(Vector3 v) { return ojson::array({v.x, v.y, v.z}); }
// The order x, y, z, w is part of the file format; the loader reads the four numbers back by
// index.
ojson Quat(Quaternion q) { return ojson::array({q.x, q.y, q.z, q.w}); }

// UTC, with the largest unit first and zero padding, so that List can sort dates by comparing the
// text. Changing the pattern would break that order for slots already on disk.
std::string NowText() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
    return buf;
}

// Every live spawned object, in creation order.
std::vector<SceneObject*> SpawnedObjects(Engine& engine) {
    // Capture and Apply share this list, so the two agree: what is filtered out here is not
    // written to a save, and is not destroyed by a load either.
    std::vector<SceneObject*> out;
    SceneObject* preview = ObjectSpawner::Instance ? ObjectSpawner::Instance->previewObject.Get() : nullptr;
    for (SavedTemplate* mark : engine.FindObjectsOfType<SavedTemplate>()) {
        SceneObject& o = mark->Owner();
        // Only roots pass, so no entry is a child of another, and Apply can destroy the entries
        // one after the other without freeing a later one along with its parent.
        if (o.Parent() || &o == preview || !o.ActiveInHierarchy()) continue;
        if (o.Layer() == ObjectForSpawn::kPreviewLayer) continue;
        if (HealthManager* h = o.GetComponent<HealthManager>(); h && h->dead) continue;
        out.push_back(&o);
    }
    return out;
}

// Parts the object lacks get no key, and Loader::Object then keeps what the template gives. A
// crate with no group, for example, is written without "group" instead of with an invented number.
ojson CaptureObject(SceneObject& o, const std::string& templateId) {
    ojson j;
    Transform& t = o.GetTransform();
    j["template"] = templateId;
    j["position"] = Vec(t.Position());
    j["rotation"] = Quat(t.Rotation());
    // The local scale is the whole scale here, since SpawnedObjects lets only parentless objects
    // through.
    j["scale"] = Vec(t.LocalScale());
    if (PhysicsBody* b = o.GetComponent<PhysicsBody>()) {
        j["velocity"] = Vec(b->Velocity());
        j["angularVelocity"] = Vec(b->AngularVelocity());
    }
    if (const GroupIdentity* g = o.GetComponent<GroupIdentity>()) j["group"] = g->ID;
    const Freeze* f = o.GetComponent<Freeze>();
    j["frozen"] = f && f->isFreeze;
    // Loader::Object tests the two health components in this same order, so the number returns to
    // the component it came from. Keep both chains alike.
    if (auto* h = o.GetComponent<EnemyAI::EnemyHealth>())
        j["health"] = h->health;
    else if (auto* b = o.GetComponent<BreakableHealth>())
        j["health"] = b->health;
    if (auto* c = o.GetComponent<EnemyAI::StateController>())
        if (EnemyAI::State* s = c->currentState.Get()) j["state"] = s->Id();
    return j;
}

// Readers of a saved object's members: false with `why` when the member is
// there but unusable; a missing optional member leaves `out` as it is.
bool ReadFloats(const json& j, std::size_t n, float* out, std::string& why) {
    // The exact length is required: [1, 2] or [1, 2, 3, 4] for a vector is refused, not padded or
    // cut. On failure some of `out` may already be written, so callers read into a scratch array
    // first.
    if (!j.is_array() || j.size() != n) {
        why = "expected an array of " + std::to_string(n) + " numbers";
        return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (!j[i].is_number()) {
            why = "expected an array of " + std::to_string(n) + " numbers";
            return false;
        }
        const double d = j[i].get<double>();
        // Checked as a double, before narrowing, so the cast below cannot overflow a float. The
        // limit itself is allowed: 10000000 passes, 10000001 does not.
        if (!std::isfinite(d) || std::fabs(d) > 1e7) {
            why = "holds a number out of range";
            return false;
        }
        out[i] = static_cast<float>(d);
    }
    return true;
}

// A missing key counts as success and leaves the caller's default in place; a caller that needs
// the member must test for it first, as Object does for "position". `out` is assigned only after
// all three numbers have passed.
bool ReadVec(const json& obj, const char* key, Vector3& out, std::string& why) {
    auto it = obj.find(key);
    if (it == obj.end()) return true;
    float v[3];
    if (!ReadFloats(*it, 3, v, why)) return false;
    out = {v[0], v[1], v[2]};
    return true;
}

// The state of one Apply call. It holds references to the caller's engine, file name and report,
// so it must not outlive them. Each method deals with one part of the document and gives up on
// that part alone, leaving the rest to load.
struct Loader {
    Engine& engine;
    const std::string& file;
    LoadReport& report;

    // Returns void so that a caller can report and leave in one statement. It also records notes
    // about parts that still load, such as an odd version or an unknown NPC state, so the size of
    // `skipped` is not a count of lost objects.
    void Skip(const std::string& path, const std::string& why) {
        report.skipped.push_back(path + ": " + why);
        Log::Warning(file + ": " + path + ": " + why + "; left out");
    }

    Template* FindTemplate(const std::string& id) {
        AssetStore& store = engine.Assets();
        // An asset already in the store is used without touching the disk. The cast gives null
        // when the id belongs to an asset of another kind, which the caller reports like a missing
        // template.
        if (Asset* a = store.Find(id)) return dynamic_cast<Template*>(a);
        // Look before loading, so a template that is simply gone is one
        // skipped object and not an asset error.
        fs::path where;
        std::string error;
        if (!store.ResolvePath(id, ".json", where, error)) return nullptr;
        std::error_code ec;
        if (!fs::is_regular_file(where, ec)) return nullptr;
        return dynamic_cast<Template*>(store.LoadAny(id));
    }

    // Every member except "state" is checked before anything is instantiated, so a malformed entry
    // is dropped whole and leaves no half-configured copy in the scene. Keep new checks above the
    // Instantiate call.
    void Object(const json& j, const std::string& path) {
        if (!j.is_object()) return Skip(path, "expected an object");
        auto tid = j.find("template");
        if (tid == j.end() || !tid->is_string() || tid->get_ref<const std::string&>().empty())
            return Skip(path + "/template", "expected a template id");
        const std::string& id = tid->get_ref<const std::string&>();
        Vector3 position, scale{1, 1, 1}, velocity, angular;
        std::string why;
        // Position is the one pose member without a default: ReadVec would accept its absence and
        // the object would land at a made-up place.
        if (!j.contains("position")) return Skip(path + "/position", "missing");
        if (!ReadVec(j, "position", position, why)) return Skip(path + "/position", why);
        Quaternion rotation = Quaternion::identity();
        if (auto r = j.find("rotation"); r != j.end()) {
            float q[4];
            if (!ReadFloats(*r, 4, q, why)) return Skip(path + "/rotation", why);
            // Saved or hand-edited numbers may not have unit length, so they are scaled to it: [0,
            // 0, 0, 2] has length 2 and becomes [0, 0, 0, 1]. A length near zero has no direction
            // to recover and would mean dividing by almost nothing.
            const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
            if (len < 1e-6f) return Skip(path + "/rotation", "is not a rotation (zero length)");
            rotation = Quaternion(q[0] / len, q[1] / len, q[2] / len, q[3] / len);
        }
        if (!ReadVec(j, "scale", scale, why)) return Skip(path + "/scale", why);
        if (scale.x <= 0 || scale.y <= 0 || scale.z <= 0) return Skip(path + "/scale", "must be positive");
        if (!ReadVec(j, "velocity", velocity, why)) return Skip(path + "/velocity", why);
        if (!ReadVec(j, "angularVelocity", angular, why)) return Skip(path + "/angularVelocity", why);
        // Empty means "leave the group the template came with", which differs from group 0, a
        // valid number. A null in the file is treated like a missing key.
        std::optional<int> group;
        if (auto g = j.find("group"); g != j.end() && !g->is_null()) {
            if (!g->is_number_integer() || g->get<long long>() < 0 || g->get<long long>() > 1000)
                return Skip(path + "/group", "expected a group number from 0 to 1000");
            group = g->get<int>();
        }
        bool frozen = false;
        if (auto f = j.find("frozen"); f != j.end()) {
            if (!f->is_boolean()) return Skip(path + "/frozen", "expected true or false");
            frozen = f->get<bool>();
        }
        std::optional<float> health;
        if (auto h = j.find("health"); h != j.end() && !h->is_null()) {
            if (!h->is_number() || !std::isfinite(h->get<double>())) return Skip(path + "/health", "expected a number");
            health = static_cast<float>(h->get<double>());
        }
        // Looked up after the cheap checks, since it may load an asset from disk.
        Template* t = FindTemplate(id);
        if (!t) return Skip(path + "/template", "no template \"" + ValidUtf8(id) + "\"");

        SceneObject* o = Instantiate(t, position, rotation);
        if (!o) return Skip(path, "the template could not be copied");
        // Instantiate takes only position and rotation, so the scale is set on the finished copy.
        o->GetTransform().SetLocalScale(scale);
        if (PhysicsBody* b = o->GetComponent<PhysicsBody>()) {
            b->SetVelocity(velocity);
            b->SetAngularVelocity(angular);
        }
        if (group && GroupManager::Instance) GroupManager::Instance->AddToGroup(*group, o);
        if (health) {
            if (auto* e = o->GetComponent<EnemyAI::EnemyHealth>()) {
                e->health = *health;
                // The health field is written directly, so the bar has to be brought up to date
                // separately.
                e->UpdateHealthBar();
            } else if (auto* b = o->GetComponent<BreakableHealth>()) {
                b->health = *health;
            }
        }
        // From here a problem no longer drops the object: an unknown state is noted and the NPC
        // keeps the one it has. An object without a StateController ignores the key silently.
        if (auto s = j.find("state"); s != j.end() && !s->is_null()) {
            auto* c = o->GetComponent<EnemyAI::StateController>();
            EnemyAI::State* state = nullptr;
            // Requiring the controller here means a non-null `state` implies a non-null `c`, which
            // the assignment further down relies on.
            if (s->is_string() && c) {
                AssetStore& store = engine.Assets();
                fs::path where;
                std::string error;
                std::error_code ec;
                const std::string& sid = s->get_ref<const std::string&>();
                if (Asset* a = store.Find(sid))
                    state = dynamic_cast<EnemyAI::State*>(a);
                else if (store.ResolvePath(sid, ".json", where, error) && fs::is_regular_file(where, ec))
                    state = dynamic_cast<EnemyAI::State*>(store.LoadAny(sid));
            }
            if (state)
                c->currentState = state;
            else if (c)
                Skip(path + "/state", "no NPC state \"" + (s->is_string() ? ValidUtf8(s->get<std::string>()) : "?") +
                                          "\"; the NPC starts in its own");
        }
        // Freezing comes last, after velocity, group, health and state have been given to the
        // copy. A template may lack the component, in which case it is added and initialized by
        // hand first.
        if (frozen) {
            auto* f = o->GetComponent<Freeze>();
            if (!f) {
                f = o->AddComponent<Freeze>();
                f->Initialize();
            }
            f->FreezeObject(true);
        }
        ++report.placed;
    }

    void Relations(const json& j) {
        // A save lists only the pairs that are not hostile, so the old relations must go first;
        // otherwise an alliance from the previous scene would survive beside the loaded ones. This
        // happens even when the value turns out not to be an array.
        GroupRelations::Clear();
        if (!j.is_array()) return Skip("/relations", "expected an array of [group, group, relation]");
        for (std::size_t i = 0; i < j.size(); ++i) {
            const json& e = j[i];
            const std::string path = "/relations/" + std::to_string(i);
            if (!e.is_array() || e.size() != 3 || !e[0].is_number_integer() || !e[1].is_number_integer() ||
                !e[2].is_string())
            {
                Skip(path, "expected [group, group, \"hostile\", \"neutral\" or \"ally\"]");
                continue;
            }
            auto r = GroupRelations::Parse(e[2].get_ref<const std::string&>());
            // Read as 64-bit and range-checked before narrowing: 4294967297 cast straight to int
            // would usually turn into group 1.
            const long long a = e[0].get<long long>(), b = e[1].get<long long>();
            if (!r || a < 0 || b < 0 || a > 1000 || b > 1000 || !GroupRelations::Set(int(a), int(b), *r))
                Skip(path, "not a relation between two different groups");
        }
    }

    // The pose is read in full before any of it is applied, so a bad rotation also leaves the
    // position alone, and the weapons too. A missing member keeps the player's current value.
    // Without a player in the scene the part is passed over without a report.
    void Player(const json& j) {
        if (!j.is_object()) return Skip("/player", "expected an object");
        SceneObject* p = engine.FindWithTag("Player");
        if (!p) return;
        Vector3 position = p->GetTransform().Position();
        std::string why;
        if (!ReadVec(j, "position", position, why)) return Skip("/player/position", why);
        Quaternion rotation = p->GetTransform().Rotation();
        if (auto r = j.find("rotation"); r != j.end()) {
            float q[4];
            if (!ReadFloats(*r, 4, q, why)) return Skip("/player/rotation", why);
            const float len = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
            if (len < 1e-6f) return Skip("/player/rotation", "is not a rotation (zero length)");
            rotation = Quaternion(q[0] / len, q[1] / len, q[2] / len, q[3] / len);
        }
        p->GetTransform().SetPosition(position);
        p->GetTransform().SetRotation(rotation);
        // Stops the player, so that speed from before the load does not carry into the restored
        // place.
        if (PhysicsBody* b = p->GetComponent<PhysicsBody>()) b->SetVelocity(Vector3::zero());
        if (auto w = j.find("weapons"); w != j.end()) Weapons(*p, *w, j.value("activeWeapon", 0));
    }

    // The saved slots replace the weapons in hand; each saved one is made
    // anew from its template and picked up.
    void Weapons(SceneObject& player, const json& slots, const json& active) {
        ShootBehaviour* inventory = player.GetComponent<ShootBehaviour>();
        if (!inventory) return;
        if (!slots.is_array() || slots.size() != 3) return Skip("/player/weapons", "expected three slots");
        // Slot 0 holds no saved weapon; it is in the array so that indexes in the file equal
        // inventory slots.
        for (int slot = 1; slot < 3; ++slot) {
            const json& e = slots[slot];
            const std::string path = "/player/weapons/" + std::to_string(slot);
            if (!e.is_null() && !e.is_string()) {
                Skip(path, "expected a template id or null");
                continue;
            }
            // The held weapon goes before the replacement is looked up, so null or an unknown
            // template still takes the old one away. An entry of the wrong type has already been
            // skipped above and leaves the slot as it was.
            if (InteractiveWeapon* held = inventory->WeaponIn(slot)) engine.DestroyNow(&held->Owner());
            if (e.is_null()) continue;
            Template* t = FindTemplate(e.get<std::string>());
            SceneObject* o = t ? Instantiate(t, player.GetTransform().Position(), Quaternion::identity()) : nullptr;
            InteractiveWeapon* weapon = o ? o->GetComponent<InteractiveWeapon>() : nullptr;
            if (!weapon) {
                // The id may name a real template that is not a weapon; its copy already stands in
                // the scene and has to be removed.
                if (o) engine.DestroyNow(o);
                Skip(path, "no weapon template \"" + ValidUtf8(e.get<std::string>()) + "\"");
                continue;
            }
            weapon->PickUp(true);
        }
        // Clamped to the three slots: 5 becomes 2 and -1 becomes 0.
        const int want = active.is_number_integer() ? std::clamp(active.get<int>(), 0, 2) : 0;
        // Done after both slots are settled, and starting from the slot the inventory reports now,
        // as picking weapons up may have changed it.
        inventory->ChangeWeapon(inventory->GetActiveWeapon(), want);
    }
};

bool ReadFile(const fs::path& file, std::string& text, std::string& why) {
    std::error_code ec;
    auto st = fs::status(file, ec);
    if (ec || !fs::exists(st)) {
        why = "there is no such slot";
        return false;
    }
    // Tested before opening, since a folder cannot be read as text and opening a pipe could block.
    if (!fs::is_regular_file(st)) {
        why = "it is not a regular file";
        return false;
    }
    const auto size = fs::file_size(file, ec);
    if (ec || size > kMaxFileBytes) {
        why = "it is larger than " + std::to_string(kMaxFileBytes) + " bytes";
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        why = "it cannot be opened";
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    text = s.str();
    return true;
}

// Writes the thumbnail next to the slot: the main camera drawn into an
// offscreen picture (no menus or HUD in it), written to a temporary file and
// renamed into place. False headless.
bool WriteThumbnail(Engine& engine, const fs::path& png) {
    RenderModule* render = engine.Module<RenderModule>();
    Camera* cam = Camera::Main();
    if (!render || !render->DrawsPixels() || !cam) return false;
    const float aspect = cam->Aspect() > 0.1f ? cam->Aspect() : 16.0f / 9.0f;
    // The height follows from the fixed width: at 16:9, 320 / 1.778 gives 180. A tall view of
    // aspect 0.5 would give 640 and is held to 320; a very wide one gets at least 16 rows.
    const int h = std::clamp(static_cast<int>(std::lround(kThumbnailWidth / aspect)), 16, kThumbnailWidth);
    RenderTarget target(kThumbnailWidth, h);
    RenderTarget* before = cam->targetTexture;
    cam->targetTexture = &target;
    cam->Render();
    // `target` lives on this stack frame, so the camera must be given back its own target before
    // the function returns, on every path.
    cam->targetTexture = before;
    Texture picture;
    if (!target.ReadPixels(picture)) return false;
    fs::path tmp = png;
    // The temporary file sits in the same folder, so the rename stays on one file system and
    // replaces the old picture in one step. The process id keeps two running processes from
    // sharing the name.
    tmp += ".tmp-" + std::to_string(::getpid());
    std::string error;
    if (!ImageFile::WritePng(tmp, picture, error)) {
        Log::Warning("saves: the thumbnail was not written: " + error);
        return false;
    }
    std::error_code ec;
    fs::rename(tmp, png, ec);
    if (ec) {
        fs::remove(tmp, ec);
        return false;
    }
    return true;
}

}  // namespace

// Different names can share a file: "Scene 1" and "Scene_1" both give "Scene_1". Passing a result
// through again returns it unchanged, which List uses to recognize its own files.
std::optional<std::string> FileNameFor(std::string_view slot) {
    std::string out;
    bool any = false;
    for (unsigned char c : slot) {
        if (out.size() >= kMaxFileNameBytes) break;
        if (IsAsciiAlnum(c)) {
            any = true;
            out.push_back(static_cast<char>(c));
        } else if (c == '-' || c == '_') {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('_');
        }
    }
    // Only the bytes before the cut count: 64 dots followed by a letter is still refused.
    if (!any) return std::nullopt;
    return out;
}

fs::path Folder() { return Prefs::DataFolder() / "saves"; }

std::string LoadReport::Message() const {
    // When nothing was read, the first entry of `skipped` is the reason for the whole failure, so
    // Load and Apply must add it before returning such a report.
    if (!read) return "Nothing loaded: " + (skipped.empty() ? std::string("the slot could not be read") : skipped.front());
    std::string m = "Loaded " + std::to_string(placed) + (placed == 1 ? " object" : " objects");
    // Only the first reason is shown, to keep one line: three entries read as "(3 skipped:
    // <first>, ...)". The full list stays in the report and the log.
    if (!skipped.empty()) {
        m += " (" + std::to_string(skipped.size()) + " skipped: " + skipped.front();
        if (skipped.size() > 1) m += ", ...";
        m += ")";
    }
    return m;
}

ojson Capture(Engine& engine, std::string_view displayName) {
    ojson doc;
    doc["format"] = "sandbox-scene";
    doc["version"] = kFormatVersion;
    // The limit counts bytes and may cut through a multi-byte character, so the cut is made before
    // ValidUtf8. The JSON library throws when it writes out a string that is not valid UTF-8.
    std::string name = ValidUtf8(displayName.substr(0, kMaxDisplayNameBytes));
    doc["name"] = name;
    doc["savedAt"] = NowText();
    if (SceneObject* p = engine.FindWithTag("Player")) {
        ojson pj;
        pj["position"] = Vec(p->GetTransform().Position());
        pj["rotation"] = Quat(p->GetTransform().Rotation());
        // The weapons in the slots, by the template each was made from.
        if (ShootBehaviour* inventory = p->GetComponent<ShootBehaviour>()) {
            // Starts with a null for slot 0; the loop adds slots 1 and 2, giving the three entries
            // that Loader::Weapons insists on. A weapon without a usable mark is stored as null,
            // and loading that empties the slot.
            ojson slots = ojson::array({nullptr});
            for (int slot = 1; slot < 3; ++slot) {
                InteractiveWeapon* w = inventory->WeaponIn(slot);
                const SavedTemplate* mark = w ? w->Owner().GetComponent<SavedTemplate>() : nullptr;
                slots.push_back(mark && !mark->id.empty() ? ojson(mark->id) : ojson(nullptr));
            }
            pj["weapons"] = slots;
            pj["activeWeapon"] = inventory->GetActiveWeapon();
        }
        doc["player"] = pj;
    }
    ojson rel = ojson::array();
    for (const auto& [pair, r] : GroupRelations::NonHostile())
        rel.push_back(ojson::array({pair.first, pair.second, GroupRelations::Name(r)}));
    doc["relations"] = rel;
    ojson objects = ojson::array();
    for (SceneObject* o : SpawnedObjects(engine)) {
        const std::string& id = o->GetComponent<SavedTemplate>()->id;
        if (!id.empty()) objects.push_back(CaptureObject(*o, id));
    }
    doc["objects"] = std::move(objects);
    return doc;
}

// Once the document is known to be an object the old scene is given up: relations and player are
// still applied when "objects" is unusable, leaving no spawned objects. Checks that should protect
// the current scene belong before the destroy loop.
LoadReport Apply(Engine& engine, const json& doc, const std::string& fileShown) {
    LoadReport report;
    report.file = fileShown;
    Loader loader{engine, fileShown, report};
    if (!doc.is_object()) {
        loader.Skip("/", "expected an object; nothing was loaded");
        return report;
    }
    report.read = true;
    if (auto v = doc.find("version"); v == doc.end() || !v->is_number_integer())
        loader.Skip("/version", "missing or not a whole number; read as version 1");
    else if (v->get<long long>() > kFormatVersion)
        loader.Skip("/version", "version " + std::to_string(v->get<long long>()) + " is newer than " +
                                    std::to_string(kFormatVersion) + "; what this game knows of it is loaded");
    // The old scene goes at once, so the saved objects never share a physics step with it.
    for (SceneObject* o : SpawnedObjects(engine)) engine.DestroyNow(o);
    if (auto r = doc.find("relations"); r != doc.end())
        loader.Relations(*r);
    else
        GroupRelations::Clear();
    if (auto p = doc.find("player"); p != doc.end()) loader.Player(*p);
    auto objects = doc.find("objects");
    if (objects == doc.end() || !objects->is_array()) {
        loader.Skip("/objects", "missing or not an array");
        return report;
    }
    for (std::size_t i = 0; i < objects->size(); ++i) loader.Object((*objects)[i], "/objects/" + std::to_string(i));
    return report;
}

SaveResult Save(Engine& engine, std::string_view slot) {
    SaveResult result;
    auto name = FileNameFor(slot);
    if (!name) {
        result.error = "a slot name needs at least one letter or digit";
        return result;
    }
    const fs::path file = Folder() / (*name + ".json");
    result.file = file.string();
    std::error_code ec;
    fs::create_directories(Folder(), ec);
    // The name as the player typed it goes into the document, while the cleaned one names the
    // files, so the browser can show "Scene 1" for Scene_1.json.
    ojson doc = Capture(engine, slot);
    result.objects = static_cast<int>(doc["objects"].size());
    const fs::path png = Folder() / (*name + ".png");
    result.thumbnail = WriteThumbnail(engine, png);
    if (!result.thumbnail) fs::remove(png, ec);  // an old picture would show another scene
    // The picture is made before the JSON is written because the document records whether there is
    // one.
    doc["thumbnail"] = result.thumbnail;
    std::string why;
    if (!Prefs::WriteFileAtomically(file, doc.dump(1), why)) {
        result.error = "could not write " + result.file + ": " + why;
        Log::Warning("saves: " + result.error);
        return result;
    }
    result.ok = true;
    return result;
}

LoadReport Load(Engine& engine, std::string_view slot) {
    LoadReport report;
    auto name = FileNameFor(slot);
    if (!name) {
        report.skipped.push_back("a slot name needs at least one letter or digit");
        return report;
    }
    const fs::path file = Folder() / (*name + ".json");
    report.file = file.string();
    std::string text, why;
    if (!ReadFile(file, text, why)) {
        report.skipped.push_back(why);
        Log::Warning(report.file + ": not loaded: " + why);
        return report;
    }
    // The last argument turns exceptions off, so broken text comes back as a discarded value.
    // Valid JSON of the wrong shape, such as a bare number, goes on to Apply, which refuses it
    // before touching the scene.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) {
        report.skipped.push_back("the file is not valid JSON");
        Log::Warning(report.file + ": /: not valid JSON; nothing was loaded");
        return report;
    }
    return Apply(engine, doc, report.file);
}

bool Delete(std::string_view slot) {
    auto name = FileNameFor(slot);
    if (!name) return false;
    std::error_code ec;
    // The answer depends on the JSON file alone; a stray picture without one is still removed, but
    // the result is false.
    const bool had = fs::remove(Folder() / (*name + ".json"), ec);
    fs::remove(Folder() / (*name + ".png"), ec);
    return had;
}

std::vector<SlotInfo> List() {
    std::vector<SlotInfo> out;
    std::error_code ec;
    // With the error code a missing folder gives an empty list instead of an exception, as is the
    // case before the first save.
    for (fs::directory_iterator it(Folder(), ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.extension() != ".json" || !it->is_regular_file(ec)) continue;
        SlotInfo info;
        info.fileName = p.stem().string();
        // Skips files that no slot name can reach: "my scene.json" would be listed, but loading
        // "my scene" opens my_scene.json.
        if (!FileNameFor(info.fileName) || *FileNameFor(info.fileName) != info.fileName) continue;
        info.name = info.fileName;
        std::string text, why;
        // Each slot is read and parsed in full just for its name, date and object count, so the
        // cost of a listing grows with the total size of the saves.
        if (ReadFile(p, text, why)) {
            json doc = json::parse(text, nullptr, false);
            // Also false for text that failed to parse, so a corrupt slot stays in the list under
            // its file name and can still be deleted.
            if (doc.is_object()) {
                if (auto n = doc.find("name"); n != doc.end() && n->is_string() && !n->get_ref<const std::string&>().empty())
                    info.name = ValidUtf8(n->get_ref<const std::string&>());
                if (auto d = doc.find("savedAt"); d != doc.end() && d->is_string()) info.savedAt = ValidUtf8(d->get<std::string>());
                if (auto o = doc.find("objects"); o != doc.end() && o->is_array()) info.objects = int(o->size());
            }
        }
        fs::path png = p;
        png.replace_extension(".png");
        if (fs::is_regular_file(png, ec)) info.thumbnail = png;
        out.push_back(std::move(info));
    }
    std::sort(out.begin(), out.end(), [](const SlotInfo& a, const SlotInfo& b) {
        // Comparing text works because the dates are zero-padded from the year down. An unknown
        // date is the empty string, which is smaller than the rest and so sorts last; equal dates
        // fall back to the file name, keeping the order stable between listings.
        return a.savedAt != b.savedAt ? a.savedAt > b.savedAt : a.fileName < b.fileName;
    });
    return out;
}

}  // namespace SceneSaves

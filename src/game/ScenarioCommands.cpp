/*
 * Gives scenario scripts their commands for driving and inspecting the running game. A table near
 * the end pairs each command name with its argument rules and a lambda, which does the work itself
 * or calls a handler above. Handlers act on the engine, spawner, input, camera or services and
 * write their findings into an ordered JSON reply; one that cannot go on throws ScenarioError with
 * a message for the script. Commands that need the game to react step frames themselves, so their
 * reply or the next command sees the result. Further command families are registered after the
 * table.
 */
#include "ScenarioCommands.h"

#include <cctype>
#include <cmath>
#include <limits>
#include <set>

#include "ScenarioRunner.h"
#include "game/FreeCamera.h"
#include "game/ScenarioPauseCommands.h"
#include "game/ScenarioHashCommands.h"
#include "game/ScenarioMenuCommands.h"
#include "game/ScenarioPlayerCommands.h"
#include "game/ScenarioToolCommands.h"
#include "game/ScenarioWheelCommands.h"
#include "game/ScenarioWeaponCommands.h"
#include "game/ScenarioSyringeCommands.h"
#include "game/ScenarioSaveCommands.h"
#include "game/ScenarioSandboxCommands.h"
#include "game/ScenarioOddsCommands.h"
#include "ai/CoverLookup.h"
#include "ai/EnemyHealth.h"
#include "ai/GroupIdentity.h"
#include "ai/GroupManager.h"
#include "ai/State.h"
#include "ai/StateController.h"
#include "platform/ads/AdSdk.h"
#include "platform/analytics/AnalyticsSdk.h"
#include "platform/input/InputModule.h"
#include "platform/log/Log.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModule.h"
#include "platform/render/Texture.h"
#include "platform/render/TextureMaker.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Template.h"
#include "platform/scene/Time.h"
#include "platform/store/Prefs.h"
#include "platform/ui/UiRect.h"
#include "health/HealthManager.h"
#include "odds/FightStage.h"
#include "spawner/ObjectSpawner.h"

namespace {
using Args = ScenarioArgs;
using Reply = nlohmann::ordered_json;
namespace arg = scenario_arg;

// Group numbers a scenario may name.
constexpr int kMaxGroup = 1000;
// The largest single hit a scenario may deal.
constexpr double kMaxDamage = 1e6;

// Turns a missing spawner into an error the script can read, so callers use the reference without
// a null check. Instance is read on each call; fetch it again rather than keeping the reference
// across a scene change.
ObjectSpawner& RequireSpawner() {
    if (!ObjectSpawner::Instance) throw ScenarioError{"no spawner in this scene"};
    return *ObjectSpawner::Instance;
}

InputModule& RequireInput() {
    InputModule* m = InputModule::Current();
    if (!m) throw ScenarioError{"no input module"};
    return *m;
}

// A key name, or "mouse N" for mouse button N (0 left, 1 middle, 2 right, up to 4).
std::string CheckKeyName(const nlohmann::json& v) {
    // get_ref throws the JSON library's own type error when the value is not a string, so it must
    // already be known to be text.
    const std::string& s = v.get_ref<const std::string&>();
    // Searching backwards from position 0 can only match at the start, which makes this a prefix
    // test. An empty result means the name is accepted, so other key names pass here without being
    // looked up.
    if (s.rfind("mouse ", 0) != 0) return "";
    // "mouse 2" has 7 characters with its digit at index 6. "mouse 10" has 8 and "mouse 5" is out
    // of range, so both get the message below.
    if (s.size() == 7 && s[6] >= '0' && s[6] <= '4') return "";
    return "must be a key name or \"mouse N\" with N from 0 to 4";
}

// Presses or releases a key by name; "mouse N" names a mouse button.
void Press(const std::string& key, bool down) {
    InputModule& in = RequireInput();
    // The digit character becomes the button number: for "mouse 2", '2' - '0' is 2. Nothing is
    // checked here, so the name must have the form that CheckKeyName accepts.
    if (key.rfind("mouse ", 0) == 0) in.Inject(InputEvent::MouseButton(key[6] - '0', down, {0, 0}));
    else in.Inject(InputEvent::Key(key, down));
}

// Lists one catalogue category for the reply. Empty references are skipped, so positions in the
// reply need not match positions in the catalogue, and an entry without a prefab reports an empty
// template name.
Reply Entries(const std::vector<AssetRef<ObjectData>>& list) {
    Reply out = Reply::array();
    for (auto& e : list) {
        if (!e) continue;
        Reply d = Reply::object();
        d["name"] = ReplyText(e->Name);
        d["template"] = ReplyText(e->Prefab ? e->Prefab->Id() : "");
        d["lockedByAd"] = e->lockedByAd;
        d["savePurchase"] = e->savePurchase;
        d["countToBuy"] = e->countToBuy;
        out.push_back(d);
    }
    return out;
}

// Objects of the active scene, then of the persistent root.
template <class F> void ForEachObject(Engine& e, F&& f) {
    // The roots are walked by index while f runs, so f should only read or collect and leave
    // adding and removing of roots until the walk is over.
    for (Scene* s : {&e.ActiveScene(), &e.PersistentRoot()})
        for (int i = 0; i < s->RootCount(); ++i) s->Root(i)->ForEachInHierarchy(f);
}

// The filters given must all match. With at least one, whole hierarchies are searched; with none,
// only the roots are listed, which keeps the reply short. No match gives an empty list, not an
// error.
void Query(Engine& e, const Args& a, Reply& reply) {
    bool byName = a.Has("name"), byTag = a.Has("tag"), byGroup = a.Has("group");
    Reply list = Reply::array();
    auto consider = [&](SceneObject& o) {
        if (byName && o.name != a.Text("name")) return;
        if (byTag && !o.CompareTag(a.Text("tag"))) return;
        if (byGroup) {
            // The object must carry the identity itself: a child of a group member does not match
            // through its parent.
            auto* g = o.GetComponent<GroupIdentity>();
            if (!g || g->ID != a.Whole("group")) return;
        }
        list.push_back(DescribeForQuery(o));
    };
    if (byName || byTag || byGroup) ForEachObject(e, consider);
    else  // no filter: the roots
        for (Scene* s : {&e.ActiveScene(), &e.PersistentRoot()})
            for (int i = 0; i < s->RootCount(); ++i) consider(*s->Root(i));
    reply["objects"] = list;
}

void Place(Engine& e, const Args& a, Reply& reply) {
    const std::string& id = a.Text("template");
    // Refuse before anything is made, so a failed place leaves no object behind.
    if (a.Has("group") && !GroupManager::Instance) throw ScenarioError{"no group registry in this scene"};
    std::string error;
    // A failed load and an asset of another kind both end as null here, since dynamic_cast passes
    // null through. The message tells them apart: the loader's own text if it gave one, otherwise
    // "is not a template".
    auto* t = dynamic_cast<Template*>(e.Assets().LoadAny(id, &error));
    if (!t) throw ScenarioError{error.empty() ? "\"" + id + "\" is not a template" : error};
    SceneObject* o = PlaceTemplateCopy(e, *t, a.Point("at"), t->Root().GetTransform().LocalRotation());
    // Joins the group only after the copy is known to stand clear. PlaceTemplateCopy throws
    // otherwise, so the group never receives an object that was just destroyed.
    if (a.Has("group")) GroupManager::Instance->AddToGroup(a.Whole("group"), o);
    reply["object"] = DescribeForQuery(*o);
}

// Finds out what was spawned by comparing group membership before and after the call, so an object
// that joins no group is not listed under "spawned".
void Spawn(Engine& e, Reply& reply) {
    ObjectSpawner& s = RequireSpawner();
    // The preview follows the aim in the frame tick: let it catch up first.
    e.Frame(ScenarioRunner::kFrameTime);
    auto members = [] {
        std::set<int> ids;
        if (GroupManager::Instance)
            for (int id : GroupManager::Instance->GetGroupIDs())
                for (auto& r : GroupManager::Instance->GetGroup(id)) ids.insert(r->InstanceId());
        return ids;
    };
    // Taken after the catch-up frame, so members that joined during that frame do not count as
    // spawned. With {4, 7} before and {4, 7, 9} after, the reply lists 9.
    std::set<int> before = members();
    s.SpawnObject();
    Reply made = Reply::array();
    for (int id : members())
        if (!before.count(id)) made.push_back(id);
    reply["preview"] = s.previewObject ? ReplyPoint(s.previewObject->GetTransform().Position()) : Reply(nullptr);
    reply["spawned"] = made;
}

void Tap(Engine& e, const Args& a, Reply& reply) {
    const std::string& path = a.Text("path");
    SceneObject* target = e.Find(path);
    if (!target) throw ScenarioError{"no object at \"" + path + "\""};
    auto* widget = target->GetComponent<UiRect>();
    if (!widget) throw ScenarioError{"\"" + path + "\" is not a widget"};
    Rect screen = widget->ScreenRect();  // pixels, top-left origin, as input events take them
    // The centre of the widget: x 100 and width 40 give 120. The events below carry only this
    // position, not the widget, so the tap takes the same way through input as a real one.
    Vector2 at{screen.x + screen.width * 0.5f, screen.y + screen.height * 0.5f};
    // A finger-like tap: down, one frame, up, one frame.
    InputModule& in = RequireInput();
    in.Inject(InputEvent::MouseMove(at));
    in.Inject(InputEvent::MouseButton(0, true, at));
    e.Frame(ScenarioRunner::kFrameTime);
    in.Inject(InputEvent::MouseButton(0, false, at));
    // Lets the release be handled before the reply goes out, so the next command already meets the
    // result of the tap.
    e.Frame(ScenarioRunner::kFrameTime);
    reply["at"] = Reply::array({ReplyNumber(at.x), ReplyNumber(at.y)});
}

// Works on the virtual name from the input map, not on a physical key: it finds a key bound to
// that name and holds it. Buttons come before axes.
void HoldButton(ScenarioRunner& runner, const Args& a) {
    const std::string& name = a.Text("name");
    float hold = a.Has("hold") ? a.Number("hold") : ScenarioRunner::kFrameTime;
    const InputMap& map = RequireInput().Map();
    std::string key;
    // There is no break, so of several buttons with the same name the last one that has keys
    // decides, by its first key.
    for (auto& b : map.buttons)
        if (b.name == name && !b.keys.empty()) key = b.keys[0];
    // Runs only while no button has matched, and the first fitting axis wins. Only the positive
    // side of an axis can be held this way.
    for (auto& ax : map.axes)
        if (key.empty() && ax.name == name && !ax.positive.empty()) key = ax.positive[0];
    // Also reached when the name exists but has no key bound to it.
    if (key.empty()) throw ScenarioError{"no virtual button or axis named \"" + name + "\""};
    Press(key, true);
    // A hold shorter than a frame is raised to one frame, so at least one frame runs with the key
    // down. The frame after the release lets the game see the key go up.
    runner.Advance(std::max(hold, ScenarioRunner::kFrameTime));
    Press(key, false);
    runner.GetEngine().Frame(ScenarioRunner::kFrameTime);
}

// A part of an object by name (a bone or a collider's object), compared
// without regard to case so "head" finds the Head bone.
SceneObject* FindPart(SceneObject& root, const std::string& part) {
    auto lower = [](std::string t) {
        // tolower is undefined for negative values, which a plain char can have for bytes above
        // 127, hence the cast to unsigned char first.
        for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    const std::string wanted = lower(part);
    SceneObject* found = nullptr;
    // The walk cannot be stopped early, so the test on found keeps the first match and ignores
    // later ones.
    root.ForEachInHierarchy([&](SceneObject& o) {
        if (!found && lower(o.name) == wanted) found = &o;
    });
    return found;
}

void Damage(Engine& e, const Args& a, Reply& reply) {
    const std::string& name = a.Text("name");
    SceneObject* target = nullptr;
    ForEachObject(e, [&](SceneObject& o) {
        // Takes the first live object with this name. One already marked for destruction can still
        // be in the scene, and a hit on it would be lost on a dying object.
        if (!target && o.name == name && !o.IsDestroying()) target = &o;
    });
    if (!target) throw ScenarioError{"no object named \"" + name + "\""};
    // A hit on a named part comes from that part, with its collider as the
    // body part, as a bullet striking it would report it.
    SceneObject* at = target;
    Collider* bodyPart = nullptr;
    if (a.Has("part")) {
        at = FindPart(*target, a.Text("part"));
        if (!at) throw ScenarioError{"\"" + name + "\" has no part named \"" + a.Text("part") + "\""};
        bodyPart = at->GetComponent<Collider>();
        // A bone may hold its collider on a child. If there is none below it either, bodyPart
        // stays null and the hit is still sent.
        if (!bodyPart) bodyPart = at->GetComponentInChildren<Collider>(true);
    }
    // The message starts at the struck part and climbs through its parents, so a handler on the
    // character's root hears of a hit on a bone. The direction is zero, so the hit carries none.
    at->SendMessageUpwards("HitCallback", HealthManager::DamageInfo(at->GetTransform().Position(), Vector3::zero(),
                                                                  a.Number("amount"), bodyPart, nullptr));
    // The id is that of the named object even when a part was hit; the part is reported separately
    // by its own name.
    reply["id"] = target->InstanceId();
    if (a.Has("part")) reply["part"] = ReplyText(at->name);
}

// ---- NPCs ----------------------------------------------------------------------

// An NPC is a root object with an NPC's health; its brain goes when it dies.
template <class F> void ForEachNpc(Engine& e, F&& f) {
    // The spawner's see-through preview of an NPC entry is no fighter.
    const SceneObject* preview = ObjectSpawner::Instance ? ObjectSpawner::Instance->previewObject.Get() : nullptr;
    ForEachObject(e, [&](SceneObject& o) {
        // Tests objects at any depth. Without a spawner or a preview the pointer is null and the
        // comparison excludes nothing.
        if (o.IsDestroying() || &o == preview || !o.GetComponent<EnemyAI::EnemyHealth>()) return;
        f(o);
    });
}

// JSON has no infinity or NaN, so a point with such a coordinate is reported as null.
Reply PointOrNull(Vector3 p) { return p.IsFinite() ? ReplyPoint(p) : Reply(nullptr); }

// Needs an object with EnemyHealth, which is used without a check; ForEachNpc passes on only such
// objects. Without a brain, "state" and "aimTarget" are null, while fields such as "bullets" and
// "coverSpot" are left out altogether.
Reply DescribeNpc(SceneObject& o) {
    auto* health = o.GetComponent<EnemyAI::EnemyHealth>();
    auto* brain = o.GetComponent<EnemyAI::StateController>();
    auto* group = o.GetComponent<GroupIdentity>();
    Reply d = Reply::object();
    d["id"] = o.InstanceId();
    d["name"] = ReplyText(o.name);
    d["group"] = group ? Reply(group->ID) : Reply(nullptr);
    d["position"] = ReplyPoint(o.GetTransform().Position());
    if (brain) {
        d["state"] = brain->currentState ? Reply(ReplyText(brain->currentState->Id())) : Reply(nullptr);
        SceneObject* enemy = brain->aimTarget.Get();
        d["aimTarget"] = enemy ? Reply(enemy->InstanceId()) : Reply(nullptr);
        d["personalTarget"] = PointOrNull(brain->personalTarget);
        d["Aiming"] = brain->Aiming();
        d["Strafing"] = brain->Strafing();
        d["bullets"] = brain->bullets;
        d["reloading"] = brain->reloading;
        d["coverSpot"] = PointOrNull(brain->CoverSpot());
    } else {  // dead: the brain went with the body's behaviours
        d["state"] = nullptr;
        d["aimTarget"] = nullptr;
    }
    d["health"] = ReplyNumber(health->health);
    d["dead"] = health->dead;
    return d;
}

void Npcs(Engine& e, const Args& a, Reply& reply) {
    Reply list = Reply::array();
    ForEachNpc(e, [&](SceneObject& o) {
        if (!a.Has("id") || o.InstanceId() == a.Whole("id")) list.push_back(DescribeNpc(o));
    });
    // An empty list is a valid answer when all NPCs are asked for, but an error when one id was
    // named.
    if (a.Has("id") && list.empty()) throw ScenarioError{"no NPC with id " + std::to_string(a.Whole("id"))};
    reply["npcs"] = list;
}

void Covers(Engine& e, Reply& reply) {
    SceneObject* gc = e.FindWithTag("GameController");
    auto* index = gc ? gc->GetComponent<EnemyAI::CoverLookup>() : nullptr;
    if (!index) throw ScenarioError{"no cover index in this scene (the first NPC builds it)"};
    Reply list = Reply::array();
    const auto& covers = index->Covers();
    const auto& spots = index->AllCoverSpots();
    // Covers and spots are parallel lists joined by index, and the shorter one ends the loop. A
    // cover that is gone is skipped without shifting the pairs after it.
    for (size_t i = 0; i < covers.size() && i < spots.size(); ++i) {
        SceneObject* c = covers[i].Get();
        if (!c) continue;
        Reply item = Reply::object();
        item["id"] = c->InstanceId();
        item["name"] = ReplyText(c->name);
        Reply pts = Reply::array();
        for (Vector3 p : spots[i]) pts.push_back(ReplyPoint(p));
        item["spots"] = pts;
        list.push_back(item);
    }
    reply["covers"] = list;
}

// The groups of a fight: {"0": ["Rifleman", 5], "1": [["Brawler", 3], ["Rifleman", 2]]}.
std::string CheckFightGroups(const nlohmann::json& v) { return CheckOddsGroups(v); }

// Stages the fight as the odds workers do (the props, then the groups) and
// reports how it went.
void Fight(ScenarioRunner& runner, const Args& a, Reply& reply) {
    Engine& e = runner.GetEngine();
    // The result is not used; the call only makes the command fail before anything is staged in a
    // scene without a spawner.
    RequireSpawner();
    if (!GroupManager::Instance) throw ScenarioError{"no group registry in this scene"};
    OddsSpec fight;
    fight.groups = ReadOddsGroups(a.Object("groups"));
    if (a.Has("props")) fight.props = ReadOddsProps(a.Object("props"));
    fight.seconds = a.Has("seconds") ? a.Number("seconds") : 60.0f;
    // Adapts PlaceTemplateCopy for the stage: a copy that cannot be placed comes back as null
    // instead of an exception that would break off the whole fight.
    PlaceCopy place = [&e](Template& t, Vector3 at, Quaternion rotation) -> SceneObject* {
        try {
            return PlaceTemplateCopy(e, t, at, rotation);
        } catch (const ScenarioError&) {
            return nullptr;
        }
    };
    FightOutcome outcome;
    std::string error;
    if (!StageFight(e, fight, place, ScenarioRunner::kFrameTime, 0, outcome, error)) throw ScenarioError{error};
    Reply survivors = Reply::object(), deaths = Reply::object(), placed = Reply::object();
    // Survivors, deaths and placed run parallel to groups. JSON object keys are text, so group 0
    // is reported under "0".
    for (size_t s = 0; s < outcome.groups.size(); ++s) {
        std::string key = std::to_string(outcome.groups[s]);
        survivors[key] = outcome.survivors[s];
        deaths[key] = outcome.deaths[s];
        placed[key] = outcome.placed[s];
    }
    reply["placed"] = placed;
    if (a.Has("props")) reply["props"] = outcome.propsPlaced;
    reply["survivors"] = survivors;
    reply["deaths"] = deaths;
    // A negative time stands for no death and becomes null, which keeps it apart from a death at 0
    // seconds.
    reply["lastDeath"] = outcome.lastDeath < 0 ? Reply(nullptr) : ReplyNumber(static_cast<float>(outcome.lastDeath));
    reply["seconds"] = ReplyNumber(static_cast<float>(outcome.seconds));
}

void Select(const Args& a, Reply& reply) {
    ObjectSpawner& s = RequireSpawner();
    const std::string& name = a.Text("name");
    ObjectData* found = nullptr;
    // The loop runs to the end, so with duplicate names the last entry is the one selected.
    for (ObjectData* d : s.AllEntries())
        if (d->Name == name) found = d;
    if (!found) throw ScenarioError{"no catalogue entry named \"" + name + "\""};
    s.SelectItemToSpawn(found, false);
    // Read back from the spawner rather than echoed from the argument, so the script sees whether
    // the choice took effect or the entry is being held for an ad unlock.
    reply["selected"] = ReplyText(s.selectedObject ? s.selectedObject->Name : "");
    reply["adRequested"] = s.reservedForAdUnlock == found;
}

void Aim(const Args& a, Reply& reply) {
    Camera* cam = Camera::Main();
    if (!cam) throw ScenarioError{"no main camera"};
    // A camera that follows the character would move straight back: put it
    // in spectator mode first, so it stays where it is put.
    if (FreeCamera* free = cam->Owner().GetComponent<FreeCamera>(); free && !free->Spectating())
        free->SetSpectating(true);
    Transform& t = cam->GetTransform();
    if (a.Has("from")) t.SetPosition(a.Point("from"));
    // Checked after the move, so it measures from the new place. Looking at a point less than
    // 0.0001 units away would leave no usable direction to turn to.
    if (Vector3::Distance(t.Position(), a.Point("at")) < 1e-4f) throw ScenarioError{"\"at\" is where the camera is"};
    t.LookAt(a.Point("at"));
    reply["from"] = ReplyPoint(t.Position());
}

void Screenshot(Engine& e, const Args& a, Reply& reply) {
    const std::string& file = a.Text("file");
    RenderModule* r = e.Module<RenderModule>();
    Texture shot;
    // The module is tested first, so ReadScreen is called only when there is one; a missing module
    // and a failed read give the same error.
    if (!r || !r->ReadScreen(shot)) throw ScenarioError{"no picture to read: screenshots need a window"};
    std::string error;
    if (!ImageFile::WritePng(file, shot, error)) throw ScenarioError{error};
    reply["file"] = ReplyText(file);
}

void PrefsValues(Reply& reply) {
    // The store dumps with replacement characters; parse without throwing all the same.
    Reply values = Reply::parse(Prefs::Dump(), nullptr, false);
    // With exceptions turned off, a failed parse yields a discarded value, which must be caught
    // here before it gets into the reply.
    if (values.is_discarded()) throw ScenarioError{"the preference store could not be read back"};
    reply["values"] = values;
}

void Events(Reply& reply) {
    Reply list = Reply::array();
    for (auto& ev : analytics::Sdk::Events()) {
        Reply item = Reply::object();
        item["name"] = ReplyText(ev.name);
        Reply params = Reply::object();
        for (auto& p : ev.parameters) {
            // Numbers stay numbers and the rest goes out as text; a number that is not finite
            // becomes null. Parameters are keyed by name, so a repeated name keeps its last value.
            if (p.isNumber) params[ReplyText(p.name)] = std::isfinite(p.numberValue) ? Reply(p.numberValue) : Reply(nullptr);
            else params[ReplyText(p.name)] = ReplyText(p.stringValue);
        }
        item["parameters"] = params;
        list.push_back(item);
    }
    reply["events"] = list;
}

void LogLines(Reply& reply) {
    Reply lines = Reply::array();
    // Only errors are told apart; every other level is labelled a warning.
    for (auto& l : Log::History()) lines.push_back(ReplyText((l.level == LogLevel::Error ? "error: " : "warning: ") + l.text));
    reply["lines"] = lines;
}

// Changes only the settings that are given, and they stay in force for later ads. Without
// arguments the command just reads the counters.
void Ads(const Args& a, Reply& reply) {
    ads::Settings& s = ads::Service::Config();
    if (a.Has("fill")) s.fill = a.Flag("fill");
    if (a.Has("watch")) s.watch = a.Text("watch") == "skip" ? ads::Settings::Watch::Skip : ads::Settings::Watch::Complete;
    // A braced list of pairs that each start with a string becomes a JSON object, so this is one
    // object with two named values.
    reply["presented"] = {{"interstitial", ads::Service::Presented(ads::AdFormat::Interstitial)},
                          {"rewarded", ads::Service::Presented(ads::AdFormat::Rewarded)}};
    reply["rewards"] = ads::Service::Rewards();
}
}  // namespace

// Returns a copy that is never null, or throws. It is also used by the fight, which turns the
// exception into null.
SceneObject* PlaceTemplateCopy(Engine& e, Template& t, Vector3 at, Quaternion rotation) {
    SceneObject* o = Instantiate(&t, at, rotation);
    if (!o) throw ScenarioError{"\"" + t.Id() + "\" could not be copied"};
    // A copy standing inside static scenery is pushed clear of it, as the
    // spawner does; one that cannot be cleared is not placed.
    if (!Physics::PushOutOfScenery(*o)) {
        // Destroyed at once, not at the end of a frame, so no trace of the copy is left in the
        // scene when the error reaches the script.
        e.DestroyNow(o);
        throw ScenarioError{"\"" + t.Id() + "\" stands inside the scenery there and cannot be pushed clear"};
    }
    return o;
}

void RegisterScenarioCommands(ScenarioRunner& runner) {
    // The lambdas outlive this function. They refer to the engine itself and to the runner through
    // a copied pointer, so both must live as long as the commands can be run.
    Engine& e = runner.GetEngine();
    ScenarioRunner* r = &runner;
    using C = ScenarioRunner::Command;
    // Each row holds the name, the argument rules and the action. Arguments not marked Required
    // may be absent, so the handlers ask Has before reading them.
    const std::vector<C> table = {
        {"advance", {arg::Duration("seconds").Required()}, [r](const Args& a, Reply&) { r->Advance(a.Number("seconds")); }},
        {"query",
         {arg::Text("name", false), arg::Text("tag", false), arg::Whole("group", 0, kMaxGroup)},
         [&e](const Args& a, Reply& reply) { Query(e, a, reply); }},
        {"place",
         {arg::Text("template").Required(), arg::Point("at").Required(), arg::Whole("group", 0, kMaxGroup)},
         [&e](const Args& a, Reply& reply) { Place(e, a, reply); }},
        {"ads",
         {arg::Flag("fill"), arg::Choice("watch", {"complete", "skip"})},
         [](const Args& a, Reply& reply) { Ads(a, reply); }},
        {"catalogue", {}, [](const Args&, Reply& reply) {
             ObjectSpawner& s = RequireSpawner();
             reply["npc"] = Entries(s.npcObjects);
             reply["props"] = Entries(s.propsObjects);
             reply["weapons"] = Entries(s.weaponsObjects);
             reply["syringes"] = Entries(s.syringeObjects);
         }},
        {"select", {arg::Text("name").Required()}, [](const Args& a, Reply& reply) { Select(a, reply); }},
        {"aim", {arg::Point("from"), arg::Point("at").Required()}, [](const Args& a, Reply& reply) { Aim(a, reply); }},
        {"spawn", {}, [&e](const Args&, Reply& reply) { Spawn(e, reply); }},
        {"tap", {arg::Text("path").Required()}, [&e](const Args& a, Reply& reply) { Tap(e, a, reply); }},
        {"key",
         {[] {
             // Built in a lambda that is called on the spot, because the extra check has to be set
             // on the argument before it goes into the table.
             ScenarioArg name = arg::Text("name").Required();
             name.check = CheckKeyName;
             return name;
         }()},
         [&e](const Args& a, Reply&) {
             Press(a.Text("name"), true);
             e.Frame(ScenarioRunner::kFrameTime);
             Press(a.Text("name"), false);
             e.Frame(ScenarioRunner::kFrameTime);
         }},
        {"button", {arg::Text("name").Required(), arg::Duration("hold")}, [r](const Args& a, Reply&) { HoldButton(*r, a); }},
        {"damage",
         {arg::Text("name").Required(), arg::Number("amount", 0.0, kMaxDamage).Required(), arg::Text("part")},
         [&e](const Args& a, Reply& reply) { Damage(e, a, reply); }},
        {"npc", {arg::Whole("id", std::numeric_limits<int>::min(), std::numeric_limits<int>::max())},
         [&e](const Args& a, Reply& reply) { Npcs(e, a, reply); }},
        {"cover", {}, [&e](const Args&, Reply& reply) { Covers(e, reply); }},
        {"fight",
         {arg::Object("groups", CheckFightGroups).Required(), arg::List("props", CheckOddsProps),
          arg::Duration("seconds")},
         [r](const Args& a, Reply& reply) { Fight(*r, a, reply); }},
        {"screenshot", {arg::Text("file").Required()}, [&e](const Args& a, Reply& reply) { Screenshot(e, a, reply); }},
        {"prefs", {}, [](const Args&, Reply& reply) { PrefsValues(reply); }},
        {"events", {}, [](const Args&, Reply& reply) { Events(reply); }},
        {"log", {}, [](const Args&, Reply& reply) { LogLines(reply); }},
    };
    for (const C& c : table) runner.Add(c);
    // A new command family needs its call here, or the runner will not know its commands.
    RegisterPauseCommands(runner);
    RegisterMenuCommands(runner);
    RegisterPlayerCommands(runner);
    RegisterToolCommands(runner);
    RegisterWeaponCommands(runner);
    RegisterSyringeCommands(runner);
    RegisterSaveCommands(runner);
    RegisterSandboxCommands(runner);
    RegisterHashCommands(runner);
    RegisterOddsCommands(runner);
    RegisterWheelCommands(runner);
}

/*
 * Drives the running game with a random but repeatable stream of player actions and stops at a
 * broken check, a limit or a quit request. Run loops over StepFrame, which either advances the
 * action in progress by one frame or plans a new one from the seed and frame number and hands it
 * to Start. Actions reach the game as scenario commands, injected input events or direct messages,
 * and those that last several frames leave their ending in held_ through Hold. The SoakWatch
 * module supplies the violations and object counts, while summary_ and recent_ gather what the
 * final report prints.
 */
#include "game/soak/SoakDriver.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <unistd.h>

#include "ai/EnemyHealth.h"
#include "ai/GroupManager.h"
#include "game/FreeCamera.h"
#include "game/ScenarioCommands.h"
#include "game/ScenarioRunner.h"
#include "game/soak/SoakChecks.h"
#include "health/HealthManager.h"
#include "platform/input/InputModule.h"
#include "platform/math/Quaternion.h"
#include "platform/physics/Collider.h"
#include "platform/render/Camera.h"
#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"
#include "platform/scene/Template.h"
#include "player/ShootBehaviour.h"
#include "spawner/ObjectData.h"
#include "spawner/ObjectForSpawn.h"
#include "spawner/ObjectSpawner.h"

namespace {
// Each frame stepped here advances the game by this fixed time, however long it took to compute,
// so game time follows the frame count and not the machine's speed.
constexpr float kFrame = ScenarioRunner::kFrameTime;
// Frames between two looks at the NPC population.
constexpr int kUpkeepFrames = 30;
// NPCs placed at most per look, so a wiped-out crowd comes back over a few seconds.
constexpr int kNpcsPerUpkeep = 8;
// Actions kept for the violation report.
constexpr size_t kRecentActions = 12;
// The colour groups of the group selector.
constexpr int kGroups = 3;
// Save slots the soak writes and reads back.
constexpr int kSaveSlots = 3;

// DoSpawnMenu draws an index below 5 into this list, so a category added here also needs that
// number raised.
const char* const kCategories[] = {"npc", "props", "weapons", "syringes", "tools"};

// Pause menu widgets under the level's HUD.
const std::string kHud = "GameController/ScreenHUD/";
// Each row holds the button that opens a panel and the button that leaves it, both relative to
// kHud. DoPauseMenu draws a row below 4, so that number has to follow the row count.
const char* const kPausePanels[][2] = {
    {"MainMenuUI/Buttons/Settings", "SettingsUI/Buttons/Back"},
    {"MainMenuUI/Buttons/Keyboard", "KeyboardUI/Buttons/Back"},
    {"MainMenuUI/Buttons/Gamepad", "GamepadUI/Buttons/Back"},
    {"MainMenuUI/Buttons/About", "AboutUI/Buttons/Back"},
};

// Objects sorted by id, so a choice among them is the same in every run.
template <class T> void ById(std::vector<T*>& list) {
    // Comparing the pointers themselves would order the objects by address, which changes between
    // runs.
    std::sort(list.begin(), list.end(), [](T* a, T* b) { return a->InstanceId() < b->InstanceId(); });
}

// Null both when there is no spawner and when the spawner holds no preview; IsPreviewPart copes
// with either.
const SceneObject* Preview() {
    return ObjectSpawner::Instance ? ObjectSpawner::Instance->previewObject.Get() : nullptr;
}

// Climbs from the object to its root looking for the preview. With no preview the answer is false,
// because the loop ends before p could be null and match it.
bool IsPreviewPart(const SceneObject& o) {
    const SceneObject* preview = Preview();
    for (const SceneObject* p = &o; p; p = p->Parent())
        if (p == preview) return true;
    return false;
}
}  // namespace

double ResidentMegabytes() {
    // The second number in statm is the resident size in pages, so 25600 pages of 4096 bytes come
    // out as 100 MB. An unreadable file gives 0, which the report then shows as 0.0 MB.
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    if (!(statm >> pages >> resident)) return 0;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

SoakDriver::SoakDriver(Engine& engine, SoakOptions options, std::ostream& out)
    : engine_(engine), options_(std::move(options)), out_(out) {
    runner_ = std::make_unique<ScenarioRunner>(engine_);
    RegisterScenarioCommands(*runner_);
    auto watch = std::make_unique<SoakWatch>();
    // The plain pointer has to be taken before the move below hands the module to the engine. From
    // then on watch_ only refers to it and must not delete it.
    watch_ = watch.get();
    watch_->SetFrameLimit(options_.frames);
    engine_.AddModule(std::move(watch));
    // The pointer starts in the middle of the window, so button events sent before any MouseTo
    // already carry a position inside it.
    mouse_ = {Screen::Width() * 0.5f, Screen::Height() * 0.5f};
}

SoakDriver::~SoakDriver() = default;

// ---- the loop ----------------------------------------------------------------------

bool SoakDriver::ShouldStop() const {
    // Reaching the frame limit or a quit request ends the run even with keepGoing; only violations
    // are let through by it.
    if ((watch_->Violation() && !options_.keepGoing) || watch_->LimitReached() || engine_.QuitRequested()) return true;
    // With a frame limit the run goes to that frame, whatever the clock says.
    if (options_.frames >= 0) return false;
    // Reached only with a negative frame limit. Wall time differs between machines, so a run ended
    // by the clock may stop at a different frame each time.
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    return wall >= options_.seconds;
}

// Runs one frame of the held action, or starts a new action when none is held. During a hold the
// callback gets the frames left, counting the coming one: Hold(3) sees 3, 2 and 1, and its end
// runs after the third frame.
void SoakDriver::StepFrame() {
    if (held_.frames > 0) {
        if (held_.each) held_.each(held_.frames);
        engine_.Frame(kFrame);
        if (--held_.frames == 0 && held_.end) {
            // The end callback is moved out and held_ cleared before the call, so an end that
            // starts a hold of its own keeps it. Clearing afterwards would wipe that new hold.
            auto end = std::move(held_.end);
            held_ = {};
            end();
        }
        return;
    }
    // Upkeep happens only between actions, since a held one returns above. Commands can move the
    // frame count by more than one, so the test is for reaching the mark and not for hitting it
    // exactly.
    if (engine_.FrameCount() >= nextUpkeep_) {
        nextUpkeep_ = engine_.FrameCount() + kUpkeepFrames;
        KeepNpcs();
        if (ShouldStop()) return;
    }
    // Only the seed and the current frame go into the plan, so the number of draws an earlier
    // action made does not shift the later ones.
    Start(PlanSoakStep(options_.seed, engine_.FrameCount()));
    // Every action lets at least one frame run, so a run of instant actions still moves the world.
    if (held_.frames == 0 && !ShouldStop()) engine_.Frame(kFrame);
}

// Returns 1 when a violation was found and 0 otherwise, also when keepGoing carried the run on
// past it.
int SoakDriver::Run() {
    started_ = std::chrono::steady_clock::now();
    gameStart_ = engine_.GameTime();
    summary_.residentStartMb = ResidentMegabytes();
    // The level first: the runner passes the menu and waits for the spawner, as a scenario does.
    Command({{"cmd", "ads"}, {"fill", true}});
    while (!ShouldStop()) {
        StepFrame();
        // With keepGoing, violations are printed as they appear, and violationsShown_ remembers
        // how many are already out. Without it, Report prints the single one at the end.
        if (options_.keepGoing)
            for (; violationsShown_ < watch_->Violations().size(); ++violationsShown_)
                ReportViolation(out_, watch_->Violations()[violationsShown_]);
    }
    // The frame figure is the engine's own count, the same one the violation report and recent_
    // use, while game seconds are measured from the start of Run.
    summary_.frames = engine_.FrameCount();
    summary_.gameSeconds = engine_.GameTime() - gameStart_;
    summary_.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
    summary_.objectsAtEnd = watch_->Objects();
    summary_.peakObjects = watch_->PeakObjects();
    summary_.npcsAtEnd = LiveNpcs();
    summary_.residentEndMb = ResidentMegabytes();
    summary_.violation = watch_->Violation().has_value();
    summary_.violations = static_cast<int>(watch_->Violations().size());
    Report(out_);
    return summary_.violation ? 1 : 0;
}

// Prints the violation, the actions leading up to it and a command line that leads back to its
// frame. That line carries a frame limit, and ShouldStop does not look at the clock when there is
// one, so the large soak time in it does not decide the end.
void SoakDriver::ReportViolation(std::ostream& out, const SoakViolation& v) {
    out << "soak: VIOLATION at frame " << v.frame << " (seed " << options_.seed << "): \"" << v.object << "\" (id "
        << v.id << ") " << v.what << "\n";
    out << "soak: the actions before it (frame: action):";
    for (const std::string& a : recent_) out << " " << a << ";";
    out << "\n";
    out << "soak: rerun to that frame with: " << (options_.command.empty() ? "sandbox --headless" : options_.command)
        << " --seed " << options_.seed << " --soak 100000 --frames " << v.frame
        << (options_.npcs > 0 ? " --npcs " + std::to_string(options_.npcs) : std::string()) << "\n";
    out.flush();
}

void SoakDriver::Report(std::ostream& out) {
    // With keepGoing the loop in Run has already printed each violation, so printing here would
    // repeat the first one.
    if (!options_.keepGoing)
        if (const auto v = watch_->Violation()) ReportViolation(out, *v);
    const SoakSummary& s = summary_;
    out << std::fixed << std::setprecision(1);
    out << "soak: seed " << options_.seed << ", " << s.frames << " frames, " << s.gameSeconds << " game seconds, "
        << s.wallSeconds << " wall seconds\n";
    out << "soak: actions:";
    int total = 0;
    // The position in the actions array is the numeric value of the SoakKind, as Start counts
    // them, so the index casts straight back to a name.
    for (size_t i = 0; i < s.actions.size(); ++i) {
        out << " " << SoakKindName(static_cast<SoakKind>(i)) << " " << s.actions[i];
        total += s.actions[i];
    }
    out << " (" << total << " in all; " << s.commandErrors << " commands refused by the game)\n";
    out << "soak: objects alive at the end " << s.objectsAtEnd << ", peak " << s.peakObjects << "; NPCs alive at the end "
        << s.npcsAtEnd << ", peak " << s.peakNpcs << ", " << s.npcsPlaced << " placed to keep the population\n";
    out << "soak: resident memory " << s.residentStartMb << " MB at the start, " << s.residentEndMb << " MB at the end\n";
    if (!s.violation) out << "soak: no violations\n";
    else if (options_.keepGoing) out << "soak: " << s.violations << " violations (the first of each object)\n";
    else out << "soak: 1 violation\n";
    out.flush();
}

// ---- helpers -----------------------------------------------------------------------

SoakDriver::Json SoakDriver::Command(const Json& command) {
    // Wraps the command in a one-element array, because the runner takes a list. The runner may
    // step frames while it works, so objects looked up before a call can be gone after it.
    std::ostringstream replies, errors;
    int code = runner_->Run(Json::array({command}), replies, errors);
    // Parsing with exceptions off marks bad text as discarded, and the return below turns that
    // into an empty object. Callers can then test for a field without checking for failure first.
    Json reply = Json::parse(replies.str(), nullptr, false);
    // Any nonzero code counts towards the refused commands in the report, but only code 2 is also
    // printed.
    if (code != 0) ++summary_.commandErrors;
    if (code == 2) {
        // The soak wrote a command the runner refuses: its own mistake, said once per kind.
        out_ << "soak: a command the runner refused: " << errors.str();
    }
    return reply.is_discarded() ? Json::object() : reply;
}

// Without a current input module the event is dropped silently, and the same goes for the mouse
// helpers.
void SoakDriver::Key(const std::string& name, bool down) {
    if (InputModule* in = InputModule::Current()) in->Inject(InputEvent::Key(name, down));
}

// The release waits for a Hold of one frame, so the game runs a frame with the key down. As this
// takes the hold slot, it suits an action's last step; a tap in the middle of one goes through the
// "key" command.
void SoakDriver::TapKey(const std::string& name) {
    Key(name, true);
    Hold(1, [this, name] { Key(name, false); });
}

void SoakDriver::Mouse(int button, bool down) {
    if (InputModule* in = InputModule::Current()) in->Inject(InputEvent::MouseButton(button, down, mouse_));
}

void SoakDriver::MouseTo(Vector2 window) {
    // Keeps the pointer on a real pixel: in a window 1280 wide, x stays within 0 and 1279. The
    // clamped result is stored because Mouse sends its button events from that position.
    mouse_ = {std::clamp(window.x, 0.0f, static_cast<float>(Screen::Width() - 1)),
              std::clamp(window.y, 0.0f, static_cast<float>(Screen::Height() - 1))};
    if (InputModule* in = InputModule::Current()) in->Inject(InputEvent::MouseMove(mouse_));
}

void SoakDriver::Click() {
    // AimAt turns the camera to its target, so the middle of the screen is where a click meets it.
    MouseTo({Screen::Width() * 0.5f, Screen::Height() * 0.5f});
    Mouse(0, true);
    Hold(1, [this] { Mouse(0, false); });
}

// There is one hold slot. A second call before the first has ended replaces it, and the first end
// callback then never runs, so whatever that was to release stays pressed. Zero or negative counts
// become one frame.
void SoakDriver::Hold(int frames, std::function<void()> end, std::function<void(int)> each) {
    held_.frames = std::max(frames, 1);
    held_.end = std::move(end);
    held_.each = std::move(each);
}

Vector3 SoakDriver::GroundPoint(SoakRandom& r) const {
    const LevelExtent& level = watch_->Level();
    float x0 = -50, x1 = 50, z0 = -50, z1 = 50;
    if (level.known) {
        // Stays 5 units inside the bounds of the static geometry: an extent of -40 to 60 gives
        // points from -35 to 55. Until the extent is known, the square of 50 units each way around
        // the origin serves.
        x0 = level.statics.min().x + 5, x1 = level.statics.max().x - 5;
        z0 = level.statics.min().z + 5, z1 = level.statics.max().z - 5;
    }
    // Values in braces are evaluated left to right, so x is drawn before z with every compiler.
    return {r.Range(x0, x1), 0.0f, r.Range(z0, z1)};
}

void SoakDriver::AimAt(SoakRandom& r, Vector3 at, float distance) {
    float angle = r.Range(0, 6.2831853f);
    // The distance is measured along the ground, with the height drawn on top of it: 4 units out
    // and 3 up puts the camera 5 units from the target. It must be at least 1.5, or the height
    // range would be upside down.
    Vector3 from = at + Vector3{std::cos(angle) * distance, r.Range(1.5f, distance), std::sin(angle) * distance};
    Command({{"cmd", "aim"}, {"from", {from.x, from.y, from.z}}, {"at", {at.x, at.y, at.z}}});
}

SceneObject* SoakDriver::RandomSpawned(SoakRandom& r) {
    std::vector<SceneObject*> live;
    for (int i = 0; i < engine_.ActiveScene().RootCount(); ++i) {
        // Only root objects are considered, so parts of a spawned object are not picked
        // separately.
        SceneObject* o = engine_.ActiveScene().Root(i);
        if (o->IsDestroying() || IsPreviewPart(*o) || !o->ActiveInHierarchy()) continue;
        if (o->GetComponent<ObjectForSpawn>()) live.push_back(o);
    }
    // Null means nothing spawned is left. No draw is used up in that case, and callers still carry
    // on without a target.
    if (live.empty()) return nullptr;
    ById(live);
    return live[static_cast<size_t>(r.Below(static_cast<int>(live.size())))];
}

Vector3 SoakDriver::PlayerPosition() {
    SceneObject* p = engine_.FindWithTag("Player");
    return p ? p->GetTransform().Position() : Vector3::zero();
}

// Leaves out the dead, those already being destroyed and the spawner's preview, so a preview of an
// NPC does not count towards the population.
int SoakDriver::LiveNpcs() {
    int n = 0;
    for (auto* h : engine_.FindObjectsOfType<EnemyAI::EnemyHealth>())
        if (!h->dead && !h->Owner().IsDestroying() && !IsPreviewPart(h->Owner())) ++n;
    return n;
}

// Places a random NPC directly, without the spawn command or the camera, and puts it into the
// given group. Null means nothing was placed: KeepNpcs then does not count it, and DoFight simply
// leaves a gap in the row.
SceneObject* SoakDriver::PlaceNpc(SoakRandom& r, Vector3 at, Quaternion facing, int group) {
    ObjectSpawner* s = ObjectSpawner::Instance;
    if (!s || s->npcObjects.empty() || !GroupManager::Instance) return nullptr;
    ObjectData* entry = s->npcObjects[static_cast<size_t>(r.Below(static_cast<int>(s->npcObjects.size())))].Get();
    if (!entry || !entry->Prefab) return nullptr;
    try {
        // The copy starts slightly above the given point, so it does not begin level with the
        // ground.
        SceneObject* o = PlaceTemplateCopy(engine_, *entry->Prefab.Get(), at + Vector3{0, 0.1f, 0}, facing);
        GroupManager::Instance->AddToGroup(group, o);
        return o;
    } catch (const ScenarioError&) {
        return nullptr;  // inside a prop there: tried again at the next look
    }
}

void SoakDriver::KeepNpcs() {
    int live = LiveNpcs();
    // Updated before the early return, so the peak is tracked even when no population is asked
    // for. It is sampled only at these looks, and a shorter peak between two of them goes unseen.
    summary_.peakNpcs = std::max(summary_.peakNpcs, live);
    if (options_.npcs <= 0 || !ObjectSpawner::Instance) return;
    // The population's draws have a stream of their own, apart from the actions'.
    SoakRandom r(options_.seed ^ 0x5eed, static_cast<uint64_t>(engine_.FrameCount()) | (1ull << 62));
    // The limit counts attempts, so a failed placement uses one up. With 20 wanted and 5 alive, a
    // look without failures brings 13, and the next one stops at 20 after 7.
    for (int i = 0; i < kNpcsPerUpkeep && live < options_.npcs; ++i) {
        float yaw = r.Range(0, 360);
        if (PlaceNpc(r, GroundPoint(r), Quaternion::Euler(0, yaw, 0), r.Below(kGroups))) {
            ++live;
            ++summary_.npcsPlaced;
        }
    }
}

// ---- actions -----------------------------------------------------------------------

void SoakDriver::Start(SoakStep step) {
    SoakRandom& r = step.draws;
    // Counted and recorded before the check for a spawner, so a step planned outside the level
    // still appears in the report although only the way back is run.
    ++summary_.actions[static_cast<size_t>(step.kind)];
    recent_.push_back(std::to_string(engine_.FrameCount()) + ": " + std::string(SoakKindName(step.kind)));
    if (recent_.size() > kRecentActions) recent_.pop_front();
    ObjectSpawner* s = ObjectSpawner::Instance;
    if (!s) {
        // Not in the level (the main menu after leaving it): any command goes back, as a scenario does.
        Command({{"cmd", "player"}});
        return;
    }
    switch (step.kind) {
        // The category number indexes the lists in DoSpawn: 0 NPCs, 1 props, 2 weapons, 3
        // syringes. NpcGroup below fixes it at 0 and asks for 2 to 5 copies.
        case SoakKind::Spawn: DoSpawn(r, r.Below(4), 1); break;
        case SoakKind::NpcGroup: DoSpawn(r, 0, 2 + r.Below(4)); break;
        case SoakKind::Fight: DoFight(r); break;
        case SoakKind::Remove: DoTool(r, 1); break;
        case SoakKind::Freeze: DoTool(r, 2); break;
        case SoakKind::UnfreezeAll:
            // Half of the time the message goes out with the menu as it stands, otherwise with the
            // tools page opened first and closed again.
            if (r.Chance(0.5f)) {
                if (SceneObject* menu = engine_.Find("SpawnMenu")) menu->SendMessage("UnfreezeAll");
            } else {
                Command({{"cmd", "menu"}, {"open", true}, {"category", "tools"}});
                if (SceneObject* menu = engine_.Find("SpawnMenu")) menu->SendMessage("UnfreezeAll");
                Command({{"cmd", "menu"}, {"open", false}});
            }
            break;
        case SoakKind::Drag: DoDrag(r); break;
        case SoakKind::Damage: DoDamage(r); break;
        case SoakKind::SpawnMenu: DoSpawnMenu(r); break;
        case SoakKind::PauseMenu: DoPauseMenu(r); break;
        case SoakKind::Move: DoMove(r); break;
        case SoakKind::Jump:
            if (r.Chance(0.5f)) {
                Key("w", true);
                Key("space", true);
                // Both keys stay down for 2 to 41 frames, which makes this a jump on the run; the
                // other branch taps space alone.
                Hold(2 + r.Below(40), [this] {
                    Key("space", false);
                    Key("w", false);
                });
            } else {
                TapKey("space");
            }
            break;
        case SoakKind::Look: {
            float dx = r.Range(-12, 12), dy = r.Range(-6, 6);
            int frames = 5 + r.Below(60);
            // The offset is drawn once and added every frame, so the pointer moves in a straight
            // line at a steady speed until MouseTo stops it at the edge.
            Hold(frames, [] {}, [this, dx, dy](int) { MouseTo(mouse_ + Vector2{dx, dy}); });
            // A pointer pinned at the window's edge still turns the camera by its motion:
            // start from the middle each time.
            MouseTo({Screen::Width() * 0.5f, Screen::Height() * 0.5f});
            break;
        }
        case SoakKind::AimHold: DoAimHold(r); break;
        case SoakKind::Fire: DoFire(r); break;
        case SoakKind::Reload:
            if (r.Chance(0.5f)) TapKey("r");
            else Command({{"cmd", "reload"}});
            break;
        case SoakKind::WeaponSlot:
            // The keys are named 1 to 3, while the ids of the command run from 0 to 2.
            if (r.Chance(0.5f)) TapKey(std::to_string(1 + r.Below(3)));
            else Command({{"cmd", "slot"}, {"id", r.Below(3)}});
            break;
        case SoakKind::PickUp: DoPickUp(r); break;
        case SoakKind::Drop: TapKey("g"); break;
        case SoakKind::Inject: {
            if (s->syringeObjects.empty()) break;
            ObjectData* e = s->syringeObjects[static_cast<size_t>(r.Below(static_cast<int>(s->syringeObjects.size())))].Get();
            if (e) Command({{"cmd", "inject"}, {"name", e->Name}, {"gun", r.Chance(0.3f)}});
            break;
        }
        case SoakKind::Ads: DoAds(r); break;
        // Saving and loading draw from the same names, soak-1 to soak-3, so slots get overwritten
        // and a load can come before any save of this run.
        case SoakKind::Save: Command({{"cmd", "save"}, {"slot", "soak-" + std::to_string(1 + r.Below(kSaveSlots))}}); break;
        case SoakKind::Load: Command({{"cmd", "load"}, {"slot", "soak-" + std::to_string(1 + r.Below(kSaveSlots))}}); break;
        case SoakKind::Undo:
        case SoakKind::Redo: {
            bool undo = step.kind == SoakKind::Undo;
            if (r.Chance(0.5f)) {
                Command({{"cmd", undo ? "undo" : "redo"}});
                break;
            }
            // The keys: ctrl+z, ctrl+shift+z or ctrl+y.
            bool shifted = !undo && r.Chance(0.5f);
            std::string key = undo || shifted ? "z" : "y";
            // The modifiers go down before the letter and come up after it. In another order the
            // game could see a bare z or y.
            Key("left ctrl", true);
            if (shifted) Key("left shift", true);
            Key(key, true);
            Hold(1, [this, key, shifted] {
                Key(key, false);
                if (shifted) Key("left shift", false);
                Key("left ctrl", false);
            });
            break;
        }
        case SoakKind::CameraMode: TapKey("f"); break;
        case SoakKind::GroupKey: TapKey("t"); break;
        case SoakKind::Wheel: {
            // The pointer moves first, so the wheel event arrives with the pointer at a random
            // place in the window.
            MouseTo({r.Range(0, static_cast<float>(Screen::Width())), r.Range(0, static_cast<float>(Screen::Height()))});
            if (InputModule* in = InputModule::Current()) in->Inject(InputEvent::MouseWheel(r.Chance(0.5f) ? 1.0f : -1.0f));
            break;
        }
        case SoakKind::Touch: DoTouch(r); break;
        case SoakKind::Wait: Hold(10 + r.Below(170), [] {}); break;
        case SoakKind::Count: break;
    }
}

// Selects a random entry of the category, then aims at a spot near one common point for each copy
// and spawns it there. An empty list or missing entry ends the action before any command is sent.
void SoakDriver::DoSpawn(SoakRandom& r, int category, int copies) {
    ObjectSpawner& s = *ObjectSpawner::Instance;
    const std::vector<AssetRef<ObjectData>>* lists[] = {&s.npcObjects, &s.propsObjects, &s.weaponsObjects, &s.syringeObjects};
    const auto& list = *lists[std::clamp(category, 0, 3)];
    if (list.empty()) return;
    ObjectData* entry = list[static_cast<size_t>(r.Below(static_cast<int>(list.size())))].Get();
    if (!entry) return;
    if (r.Chance(0.3f)) DoAds(r);
    for (int i = r.Below(3); i > 0; --i) Command({{"cmd", "key"}, {"name", "t"}});
    // The commands above run frames, in which the level may have restarted
    // (the character died) and the spawner with it: look it up again.
    ObjectSpawner* now = ObjectSpawner::Instance;
    if (!now) return;
    // Selecting and spawning need the spawner tool, type 0, and an earlier action may have left
    // another one active.
    if (now->currentTool != ObjectSpawner::toolType::objectSpawner) Command({{"cmd", "tool"}, {"type", 0}});
    Command({{"cmd", "select"}, {"name", entry->Name}});
    Vector3 at = GroundPoint(r);
    for (int i = 0; i < copies; ++i) {
        AimAt(r, at + Vector3{r.Range(-3, 3), 0, r.Range(-3, 3)}, r.Range(4, 14));
        // Only the last copy may come from a click, because its release waits for frames that run
        // after this method returns. Returning at once also keeps the tap below from replacing the
        // click's hold.
        if (i == copies - 1 && r.Chance(0.3f)) {
            Click();  // a click in the middle of the screen, where the aim is
            return;
        }
        Command({{"cmd", "spawn"}});
    }
    if (r.Chance(0.3f)) TapKey("f");  // back to following the character
}

void SoakDriver::DoFight(SoakRandom& r) {
    if (!GroupManager::Instance) return;
    // The added 1 or 2 is never a multiple of 3, so the two groups always differ: a = 2 with a
    // draw of 1 gives (2 + 1 + 1) % 3 = 1.
    int a = r.Below(kGroups), b = (a + 1 + r.Below(kGroups - 1)) % kGroups;
    // Works out as hostile in 70% of cases, and neutral and ally in 15% each.
    const char* relation = r.Chance(0.7f) ? "hostile" : (r.Chance(0.5f) ? "neutral" : "ally");
    Command({{"cmd", "relations"}, {"set", Json::array({Json::array({a, b, relation})})}});
    Vector3 centre = GroundPoint(r);
    float angle = r.Range(0, 6.2831853f);
    Vector3 axis{std::cos(angle), 0, std::sin(angle)};
    // A quarter turn of the axis on the ground. The two sides stand at opposite ends of the axis,
    // 12 to 30 units apart, and each forms its row along this direction.
    Vector3 across{-axis.z, 0, axis.x};
    float half = r.Range(6, 15);
    for (int side = 0; side < 2; ++side) {
        Vector3 base = centre + axis * (side == 0 ? -half : half);
        Vector3 inward = side == 0 ? axis : axis * -1.0f;
        Quaternion facing = Quaternion::LookRotation(inward, Vector3::up());
        int count = 1 + r.Below(6);
        // Neighbours stand 2 units apart: a count of 3 gives offsets of -3, -1 and 1 across the
        // axis.
        for (int i = 0; i < count; ++i)
            PlaceNpc(r, base + across * (static_cast<float>(i) * 2.0f - static_cast<float>(count)), facing, side == 0 ? a : b);
    }
    Hold(30 + r.Below(300), [] {});
}

// The number is the type the tool command takes: 1 for Remove, 2 for Freeze. Without a target the
// tool is still used, wherever the camera happens to look.
void SoakDriver::DoTool(SoakRandom& r, int tool) {
    SceneObject* target = RandomSpawned(r);
    Command({{"cmd", "tool"}, {"type", tool}});
    if (target) AimAt(r, target->GetTransform().Position(), r.Range(2.5f, 4.5f));
    if (r.Chance(0.3f)) {
        Click();
        return;
    }
    Command({{"cmd", "use"}});
    // In the remaining cases the tool stays selected, so later actions also start with something
    // other than the spawner tool.
    if (r.Chance(0.6f)) Command({{"cmd", "tool"}, {"type", 0}});
}

void SoakDriver::DoDrag(SoakRandom& r) {
    SceneObject* target = RandomSpawned(r);
    Command({{"cmd", "tool"}, {"type", 3}});
    if (target) AimAt(r, target->GetTransform().Position(), r.Range(2.5f, 4.5f));
    Command({{"cmd", "drag"}, {"hold", true}, {"pull", r.Range(-3, 3)}, {"turn", r.Range(-180, 180)}});
    // Carried while the view swings round, then thrown.
    float yaw = r.Range(-4, 4), climb = r.Range(-0.05f, 0.15f);
    Hold(5 + r.Below(90), [this] { Command({{"cmd", "drag"}, {"hold", false}}); },
         [yaw, climb](int) {
             if (Camera* cam = Camera::Main()) {
                 Transform& t = cam->GetTransform();
                 t.SetPosition(t.Position() + Vector3{0, climb, 0});
                 t.SetRotation(Quaternion::Euler(0, yaw, 0) * t.Rotation());
             }
         });
}

void SoakDriver::DoDamage(SoakRandom& r) {
    std::vector<HealthManager*> targets;
    for (HealthManager* h : engine_.FindObjectsOfType<HealthManager>())
        if (!h->Owner().IsDestroying() && !IsPreviewPart(h->Owner())) targets.push_back(h);
    if (targets.empty()) return;
    // ById does not fit here, because the order has to come from the id of the owning object and
    // not of the component.
    std::sort(targets.begin(), targets.end(),
              [](HealthManager* a, HealthManager* b) { return a->Owner().InstanceId() < b->Owner().InstanceId(); });
    HealthManager* h = targets[static_cast<size_t>(r.Below(static_cast<int>(targets.size())))];
    SceneObject* at = &h->Owner();
    Collider* part = nullptr;
    // Half of the hits start at a random collider of the target. The message travels upwards, so
    // from a child part it still reaches the health manager on the owner.
    if (r.Chance(0.5f)) {
        std::vector<Collider*> parts = at->GetComponentsInChildren<Collider>(false);
        if (!parts.empty()) {
            part = parts[static_cast<size_t>(r.Below(static_cast<int>(parts.size())))];
            at = &part->Owner();
        }
    }
    // One hit in ten deals 1000, far above the usual 1 to 120, so that sudden large damage occurs
    // as well.
    float amount = r.Chance(0.1f) ? 1000.0f : r.Range(1, 120);
    Vector3 dir = Vector3{r.Range(-1, 1), r.Range(-1, 1), r.Range(-1, 1)};
    at->SendMessageUpwards("HitCallback",
                           HealthManager::DamageInfo(at->GetTransform().Position(), dir, amount, part, nullptr));
}

void SoakDriver::DoSpawnMenu(SoakRandom& r) {
    if (r.Chance(0.2f)) {
        TapKey("m");  // the key opens (or closes) it
        return;
    }
    // The reply lists the slots of the opened page. Only those on screen are kept as candidates
    // for the tap, and a failed command gives no slots and therefore no tap.
    Json reply = Command({{"cmd", "menu"}, {"open", true}, {"category", kCategories[r.Below(5)]}});
    std::vector<std::string> paths;
    if (reply.contains("slots"))
        for (const Json& slot : reply["slots"])
            if (slot.value("onScreen", false)) paths.push_back(slot.value("path", ""));
    if (!paths.empty() && r.Chance(0.7f)) {
        Command({{"cmd", "tap"}, {"path", paths[static_cast<size_t>(r.Below(static_cast<int>(paths.size())))]}});
        // A syringe slot asks inject or gun; answered or left to go away by itself.
        if (r.Chance(0.6f)) Command({{"cmd", "inject"}, {"gun", r.Chance(0.4f)}});
    }
    if (r.Chance(0.3f)) {
        MouseTo({r.Range(0, static_cast<float>(Screen::Width())), r.Range(0, static_cast<float>(Screen::Height()))});
        if (InputModule* in = InputModule::Current()) in->Inject(InputEvent::MouseWheel(r.Range(-3, 3)));
    }
    // Otherwise the menu stays open and the next actions run with it on screen.
    if (r.Chance(0.6f)) Command({{"cmd", "menu"}, {"open", false}});
}

void SoakDriver::DoPauseMenu(SoakRandom& r) {
    // The spawn menu is closed first, so that the Escape below is meant for the pause menu.
    if (ObjectSpawner::Instance && ObjectSpawner::Instance->IsMenuOpen()) Command({{"cmd", "menu"}, {"open", false}});
    Command({{"cmd", "key"}, {"name", "escape"}});
    for (int i = r.Below(3); i > 0; --i) {
        const auto& panel = kPausePanels[r.Below(4)];
        Command({{"cmd", "tap"}, {"path", kHud + panel[0]}});
        if (r.Chance(0.3f)) Command({{"cmd", "key"}, {"name", "escape"}});  // Escape goes back too
        else Command({{"cmd", "tap"}, {"path", kHud + panel[1]}});
    }
    // One draw decides the way out: below 0.04 restarts, up to 0.06 exits, up to 0.5 resumes, and
    // the rest taps nothing. A draw of 0.3 therefore taps Resume.
    float end = r.Unit();
    if (end < 0.04f) Command({{"cmd", "tap"}, {"path", kHud + "MainMenuUI/Buttons/Restart"}});
    else if (end < 0.06f) Command({{"cmd", "tap"}, {"path", kHud + "MainMenuUI/Buttons/Exit"}});
    else if (end < 0.5f) Command({{"cmd", "tap"}, {"path", kHud + "MainMenuUI/Buttons/Resume"}});
    // Whatever was tapped, time runs again (as RESUME does) unless the level went.
    if (ObjectSpawner::Instance && engine_.TimeScale() == 0 && end >= 0.06f) Command({{"cmd", "pause"}, {"on", false}});
}

void SoakDriver::DoMove(SoakRandom& r) {
    int frames = 10 + r.Below(120);
    bool sprint = r.Chance(0.3f);
    // Sent as a command and not with TapKey, since the movement below needs the hold slot.
    if (r.Chance(0.3f)) Command({{"cmd", "key"}, {"name", "f"}});  // back to following the character, or away
    if (sprint) Key("left shift", true);
    if (r.Chance(0.5f)) {
        // The keys: one or two of W A S D.
        const char* keys[] = {"w", "a", "s", "d"};
        std::string k1 = keys[r.Below(4)], k2 = r.Chance(0.4f) ? keys[r.Below(4)] : "";
        Key(k1, true);
        if (!k2.empty()) Key(k2, true);
        // The callback runs after this method has returned, so it takes its own copies of the key
        // names. An empty k2 means that one key was drawn.
        Hold(frames, [this, k1, k2, sprint] {
            Key(k1, false);
            if (!k2.empty()) Key(k2, false);
            if (sprint) Key("left shift", false);
        });
    } else {
        // The stick, anywhere in its square.
        float h = r.Range(-1, 1), v = r.Range(-1, 1);
        if (InputModule* in = InputModule::Current()) {
            in->Inject(InputEvent::GamepadAxis(InputEvent::LeftX, h));
            in->Inject(InputEvent::GamepadAxis(InputEvent::LeftY, -v));
        }
        Hold(frames, [this, sprint] {
            if (InputModule* in = InputModule::Current()) {
                // Zeros on both axes let the stick go; they undo the deflection sent before the
                // hold.
                in->Inject(InputEvent::GamepadAxis(InputEvent::LeftX, 0));
                in->Inject(InputEvent::GamepadAxis(InputEvent::LeftY, 0));
            }
            if (sprint) Key("left shift", false);
        });
    }
}

void SoakDriver::DoAimHold(SoakRandom& r) {
    MouseTo({Screen::Width() * 0.5f, Screen::Height() * 0.5f});
    Mouse(1, true);
    bool fire = r.Chance(0.5f);
    float dx = r.Range(-8, 8), dy = r.Range(-4, 4);
    // The callback counts down, so firing starts when half the frames are left: with 20 frames the
    // button goes down at the eleventh and stays down for the last 10.
    int frames = 20 + r.Below(90), fireAt = frames / 2;
    if (r.Chance(0.3f)) TapKey("q");  // the shoulder swaps first
    Hold(frames, [this] { Mouse(1, false); Mouse(0, false); },
         [this, dx, dy, fire, fireAt](int left) {
             MouseTo(mouse_ + Vector2{dx, dy});
             if (fire && left == fireAt) Mouse(0, true);
         });
}

void SoakDriver::DoFire(SoakRandom& r) {
    // Half of the shots go through the fire command, the others through the mouse button held for
    // 1 to 60 frames at a point away from the window's edges.
    if (r.Chance(0.5f)) {
        Command({{"cmd", "fire"}, {"seconds", r.Range(0.05f, 1.5f)}});
        return;
    }
    MouseTo({r.Range(0.2f, 0.8f) * Screen::Width(), r.Range(0.3f, 0.8f) * Screen::Height()});
    Mouse(0, true);
    Hold(1 + r.Below(60), [this] { Mouse(0, false); });
}

void SoakDriver::DoPickUp(SoakRandom& r) {
    ObjectSpawner& s = *ObjectSpawner::Instance;
    if (s.weaponsObjects.empty()) return;
    ObjectData* entry = s.weaponsObjects[static_cast<size_t>(r.Below(static_cast<int>(s.weaponsObjects.size())))].Get();
    if (!entry) return;
    if (s.currentTool != ObjectSpawner::toolType::objectSpawner) Command({{"cmd", "tool"}, {"type", 0}});
    Command({{"cmd", "select"}, {"name", entry->Name}});
    Vector3 feet = PlayerPosition();
    // The weapon is aimed to land within 0.8 units of the character on each axis, so that it lies
    // near enough for the pickup that follows.
    AimAt(r, feet + Vector3{r.Range(-0.8f, 0.8f), 0, r.Range(-0.8f, 0.8f)}, 3.0f);
    Command({{"cmd", "spawn"}});
    // The camera goes back to the character, which can then take it once it has landed.
    Command({{"cmd", "key"}, {"name", "f"}});
    // The pickup waits 20 to 39 frames as the end of a hold, which gives the weapon time to fall
    // and the camera time to return.
    Hold(20 + r.Below(20), [this] { Command({{"cmd", "pickup"}}); });
}

void SoakDriver::DoTouch(SoakRandom& r) {
    InputModule* in = InputModule::Current();
    if (!in) return;
    Vector2 at{r.Range(0, static_cast<float>(Screen::Width())), r.Range(0, static_cast<float>(Screen::Height()))};
    in->Inject(InputEvent::FingerDown(0, at));
    float style = r.Unit();
    // Below 0.4 a short touch of 1 to 4 frames, below 0.8 a drag of 5 to 64, otherwise a long
    // press of 20 to 59. A style of 0.5 is a drag.
    int frames = style < 0.4f ? 1 + r.Below(4) : style < 0.8f ? 5 + r.Below(60) : 20 + r.Below(40);
    Vector2 step = style < 0.8f ? Vector2{r.Range(-15, 15), r.Range(-15, 15)} : Vector2{0, 0};  // a long press keeps still
    bool second = r.Chance(0.15f);  // a second finger: pinch or twist
    Vector2 other{r.Range(0, static_cast<float>(Screen::Width())), r.Range(0, static_cast<float>(Screen::Height()))};
    if (second) in->Inject(InputEvent::FingerDown(1, other));
    // Both callbacks outlive this method and need the same position, so it is shared: the finger
    // is lifted where the last move left it. The second finger stays where it came down.
    auto pos = std::make_shared<Vector2>(at);
    Hold(frames,
         [pos, second, other] {
             if (InputModule* m = InputModule::Current()) {
                 m->Inject(InputEvent::FingerUp(0, *pos));
                 if (second) m->Inject(InputEvent::FingerUp(1, other));
             }
         },
         [pos, step](int) {
             *pos = *pos + step;
             // The position is clamped after every step, so a fast drag slides along the window's
             // edge instead of leaving it.
             pos->x = std::clamp(pos->x, 0.0f, static_cast<float>(Screen::Width() - 1));
             pos->y = std::clamp(pos->y, 0.0f, static_cast<float>(Screen::Height() - 1));
             if (InputModule* m = InputModule::Current()) m->Inject(InputEvent::FingerMove(0, *pos));
         });
}

void SoakDriver::DoAds(SoakRandom& r) {
    Command({{"cmd", "ads"}, {"fill", r.Chance(0.8f)}, {"watch", r.Chance(0.7f) ? "complete" : "skip"}});
    // The command may have run frames in which the level went away, so the spawner is looked up
    // only after it.
    if (!ObjectSpawner::Instance) return;
    ObjectSpawner& s = *ObjectSpawner::Instance;
    // A locked entry asks for the rewarded ad.
    std::vector<ObjectData*> locked;
    // Null entries are skipped. If nothing is locked, the action ends with the ad settings changed
    // and no entry selected.
    for (ObjectData* e : s.AllEntries())
        if (e && e->lockedByAd) locked.push_back(e);
    if (!locked.empty() && r.Chance(0.5f))
        Command({{"cmd", "select"}, {"name", locked[static_cast<size_t>(r.Below(static_cast<int>(locked.size())))]->Name}});
}

// The NPCs' state graphs as content: every NPC template starts in its
// graph, the graphs load whole, and a graph that does not load leaves the
// NPC standing idle with the broken file named in the log.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>

#include "ai/Action.h"
#include "ai/Decision.h"
#include "ai/State.h"
#include "ai/StateController.h"
#include "game/ContentTextures.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/audio/AudioSystem.h"
#include "platform/nav/NavTypes.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/render/RenderModule.h"
#include "platform/render/RenderTypes.h"
#include "platform/scene/Template.h"
#include "support/GameFixture.h"

using namespace EnemyAI;

namespace {

// What an NPC template needs to load and stand: the built-in meshes and
// textures, physics, navigation and animation, a ground to stand on.
void ReadyForNpcs(Engine& e) {
    // The types and built-in assets are registered before any template is loaded, because loading
    // looks them up by name.
    RegisterAnimTypes();
    RegisterNavTypes();
    RegisterRenderAssets(e.Assets());
    RegisterContentTextures(e.Assets());
    e.AddModule(std::make_unique<PhysicsWorld>());
    e.AddModule(std::make_unique<NavigationSystem>());
    e.AddModule(std::make_unique<AnimationSystem>());
    e.AddModule(std::make_unique<AudioSystem>(AudioOptions{AudioOptions::Device::Silent}));
    e.AddModule(RenderModule::Headless());
    SceneObject* ground = e.CreateObject("Ground");
    // The box is one unit high and centred at -0.5, so its top lies at y = 0. Scaled to 30, it
    // reaches 15 units from the origin each way, and an NPC placed at the origin stands on it.
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->GetTransform().SetLocalScale({30, 1, 30});
    ground->AddComponent<BoxCollider>();
}

class StateGraph : public GameFixture {
protected:
    void SetUp() override {
        // The base SetUp has to run first, since the next line uses the engine it provides.
        GameFixture::SetUp();
        ReadyForNpcs(*engine);
    }
};

// Every state reachable from `start`, remain excluded.
std::set<State*> Reachable(State* start, State* remain) {
    // This set is both the result and the guard against loops: a graph that leads back to patrol
    // would otherwise be walked forever.
    std::set<State*> seen;
    std::vector<State*> todo{start};
    while (!todo.empty()) {
        State* s = todo.back();
        todo.pop_back();
        // Null states, the sentinel and states already seen are all dropped here. If patrol leads
        // to A and A back to patrol, the second patrol is popped, insert reports it as present,
        // and its transitions are not pushed again.
        if (!s || s == remain || !seen.insert(s).second) continue;
        for (auto& t : s->transitions) {
            // Both sides are pushed unchecked, because the filter sits where states are popped.
            todo.push_back(t.trueState.Get());
            todo.push_back(t.falseState.Get());
        }
    }
    return seen;
}

TEST_F(StateGraph, EveryNpcStartsInAGraphThatLoadsWholeAndGoesBeyondItsFirstState) {
    struct Case {
        const char* npcTemplate;
        const char* firstState;
        // A lower bound, not an exact count, so a graph can gain states without a change here.
        size_t atLeastStates;
    };
    const Case cases[] = {
        {"templates/npc/rifleman", "ai/states/shooter/patrol", 8},
        {"templates/npc/pistol_fighter", "ai/states/shooter/patrol", 8},
        {"templates/npc/brawler", "ai/states/melee/patrol", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.npcTemplate);
        auto* t = engine->Assets().Load<Template>(c.npcTemplate);
        ASSERT_NE(t, nullptr);
        auto* brain = t->Root().GetComponent<StateController>();
        ASSERT_NE(brain, nullptr);
        ASSERT_NE(brain->currentState.Get(), nullptr);
        EXPECT_EQ(brain->currentState->Id(), c.firstState);
        State* remain = brain->remainState.Get();
        // The sentinel comes from the brain itself. A transition side that points to it means
        // staying in the current state, so it is kept out of the walk and compared by address
        // below.
        ASSERT_NE(remain, nullptr);
        std::set<State*> states = Reachable(brain->currentState.Get(), remain);
        EXPECT_GE(states.size(), c.atLeastStates);
        std::set<std::string> colours;
        for (State* s : states) {
            SCOPED_TRACE(s->Id());
            // The sentinel is its own object, never a real state.
            EXPECT_NE(s, remain);
            EXPECT_FALSE(s->actions.empty());
            for (auto& a : s->actions) EXPECT_NE(a.Get(), nullptr);
            EXPECT_FALSE(s->transitions.empty()) << "a state with no way out traps the NPC";
            for (auto& tr : s->transitions) {
                EXPECT_NE(tr.decision.Get(), nullptr);
                EXPECT_NE(tr.trueState.Get(), nullptr);
                EXPECT_NE(tr.falseState.Get(), nullptr);
                // A transition whose both sides stay is dead content.
                EXPECT_FALSE(tr.trueState.Get() == remain && tr.falseState.Get() == remain) << tr.decision->Id();
            }
            const Color& g = s->sceneGizmoColor;
            // Colours are compared as text with six decimals and without alpha, so two states that
            // differ only in alpha count as the same colour and make the set smaller than the
            // state count.
            colours.insert(std::to_string(g.r) + "," + std::to_string(g.g) + "," + std::to_string(g.b));
        }
        // Each state of a graph shows in its own colour.
        EXPECT_EQ(colours.size(), states.size());
        // A dead enemy sends every fighting state back towards patrol.
        for (State* s : states) {
            // The starting state is what the others must return to, so it needs no such way back
            // itself.
            if (s == brain->currentState.Get()) continue;
            bool backOnDeath = false;
            for (auto& tr : s->transitions)
                backOnDeath |= tr.decision->Id() == "ai/decisions/target_dead" && tr.trueState.Get() == brain->currentState.Get();
            // A state with look_around in its id passes without a target_dead transition. The
            // match is on the id's text, so renaming such a state brings it under the stricter
            // rule.
            backOnDeath |= s->Id().find("look_around") != std::string::npos;  // it patrols once its wait is over
            EXPECT_TRUE(backOnDeath) << s->Id();
        }
    }
    // Counted after all the templates have loaded, so a single warning from any one of them fails
    // the test.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

// A copy of the game's content with a broken graph and an NPC template
// that starts in it, in a temporary folder of the test's own.
class BrokenGraph : public ::testing::Test {
protected:
    // This fixture does not open an engine here: the test has to write its files first and then
    // call Open, once per case.
    void SetUp() override {
        ResetProcessState();
        RegisterGameTypes();
        // The process id keeps test processes running at the same time out of each other's
        // folders. Whatever an earlier run left under the same name is removed before the copy.
        root = std::filesystem::temp_directory_path() / ("state-graph-" + std::to_string(::getpid()));
        std::filesystem::remove_all(root);
        std::filesystem::copy(GameAssetsRoot(), root, std::filesystem::copy_options::recursive);
        // Write does not create folders, so the one for the broken states has to exist before the
        // first call.
        std::filesystem::create_directories(root / "ai" / "states" / "broken");
    }
    void TearDown() override {
        // The engine goes before its folder, so it never runs on content that has been deleted.
        engine.reset();
        std::filesystem::remove_all(root);
    }
    void Write(const std::string& id, const std::string& text) {
        // An id becomes a path by adding the extension: ai/states/broken/start is written to
        // ai/states/broken/start.json under root. The stream is a temporary, so it is flushed and
        // closed at the end of this statement, before an engine can read the file.
        std::ofstream(root / (id + ".json"), std::ios::binary) << text;
    }
    void Open() {
        EngineOptions o;
        o.assetsRoot = root.string();
        engine = std::make_unique<Engine>(o);
        ReadyForNpcs(*engine);
    }
    std::filesystem::path root;
    std::unique_ptr<Engine> engine;
    LogCapture log;
};

TEST_F(BrokenGraph, AGraphThatDoesNotLoadIsNamedInTheLogAndItsNpcStillSpawnsAndStandsIdle) {
    struct Case {
        const char* label;
        std::string start;    // the state the template starts in
        std::string second;   // a state the start leads to
        const char* named;    // what the log must name: the file, then the JSON path
        const char* path;
    };
    // A sound start state whose transition leads to the second one. The cases that use it put
    // their fault one step away from the start, which shows that a fault deeper in the graph also
    // counts as the graph not loading.
    const std::string hop =
        R"({"type":"State","actions":["ai/actions/patrol"],"transitions":[{"decision":"ai/decisions/look",)"
        R"("trueState":"ai/states/broken/second","falseState":"ai/states/remain"}]})";
    const Case cases[] = {
        {"an action where a decision belongs", hop,
         R"({"type":"State","transitions":[{"decision":"ai/actions/patrol","trueState":"ai/states/remain","falseState":"ai/states/remain"}]})",
         "ai/states/broken/second.json", "/transitions/0/decision"},
        {"decision asset of an unknown type", hop,
         R"({"type":"State","transitions":[{"decision":"ai/decisions/broken_guess","trueState":"ai/states/remain","falseState":"ai/states/remain"}]})",
         "ai/decisions/broken_guess.json", "/type"},
        {"unknown action type", hop, R"({"type":"State","actions":["ai/actions/broken_dance"]})",
         "ai/actions/broken_dance.json", "/type"},
        {"transition to a missing state",
         R"({"type":"State","actions":["ai/actions/patrol"],"transitions":[{"decision":"ai/decisions/look",)"
         R"("trueState":"ai/states/broken/nowhere","falseState":"ai/states/remain"}]})",
         "", "ai/states/broken/nowhere.json", "/transitions/0/trueState"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The old engine is destroyed before the process-wide state it may use is reset, and the
        // types are registered again after that reset. The log is cleared so that a line from an
        // earlier case cannot satisfy this one.
        engine.reset();
        ResetProcessState();
        RegisterGameTypes();
        log.Clear();
        Write("ai/states/broken/start", c.start);
        // When a case has no second state, the file from the case before stays on disk, so such a
        // case must not lead to it. The last one points to nowhere instead.
        if (!c.second.empty()) Write("ai/states/broken/second", c.second);
        Write("ai/decisions/broken_guess", R"({"type":"GuessDecision"})");
        Write("ai/actions/broken_dance", R"({"type":"DanceAction"})");
        // The rifleman as he is, but starting in the broken graph.
        std::ifstream in(root / "templates" / "npc" / "rifleman.json", std::ios::binary);
        std::string rifleman((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string from = "\"ai/states/shooter/patrol\"";
        // The search includes the quotes, so only a complete id matches and not the beginning of a
        // longer one. The assert catches a rifleman whose first state has changed; otherwise
        // replace would be given npos and throw.
        ASSERT_NE(rifleman.find(from), std::string::npos);
        rifleman.replace(rifleman.find(from), from.size(), "\"ai/states/broken/start\"");
        Write("templates/npc/broken_rifleman", rifleman);
        Open();
        auto* t = engine->Assets().Load<Template>("templates/npc/broken_rifleman");
        ASSERT_NE(t, nullptr) << "the template itself is fine";
        SceneObject* npc = Instantiate(t, Vector3{0, 0, 0}, Quaternion::identity());
        ASSERT_NE(npc, nullptr);
        auto* brain = npc->GetComponent<StateController>();
        ASSERT_NE(brain, nullptr);
        ASSERT_NE(brain->currentState.Get(), nullptr);
        // The brain does not keep the broken start state or end up without one: it falls back to
        // the idle state.
        EXPECT_EQ(brain->currentState->Id(), "ai/states/idle");
        bool named = false;
        // Both the file and the JSON path have to be in the same line. Two separate lines that
        // hold one each would not tell a content author where to look.
        for (auto& l : log.Lines()) named |= l.text.find(c.named) != std::string::npos && l.text.find(c.path) != std::string::npos;
        EXPECT_TRUE(named) << "the log names " << c.named << " at " << c.path;
        EXPECT_TRUE(log.Contains("templates/npc/broken_rifleman.json"));
        // Ninety frames of 1/60 s make 1.5 s, enough for a brain that still patrols to change
        // state or move away. Only x and z are checked afterwards, so settling onto the ground is
        // allowed.
        for (int i = 0; i < 90; ++i) engine->Frame(1.0f / 60.0f);
        EXPECT_EQ(brain->currentState->Id(), "ai/states/idle");
        Vector3 p = npc->GetTransform().Position();
        EXPECT_NEAR(p.x, 0.0f, 0.05f);
        EXPECT_NEAR(p.z, 0.0f, 0.05f);
    }
}

}  // namespace

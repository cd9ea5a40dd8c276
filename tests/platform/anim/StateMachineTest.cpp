/*
 * Runs a three-layer state machine through its parameters and checks which state each layer is in,
 * when a cross-fade starts and ends, and which set-ups are refused. The tests set a parameter,
 * advance by a chosen time and then read the current and next state; the refusal test only parses.
 * The layers are read by index: 0 for movement, 1 for weapons and 2 for the hit reaction. Fade
 * lengths from the JSON decide how far time must advance before a target counts as current.
 */
#include "AnimFixture.h"

namespace {
// Idle -> Hit on the trigger "Hit"; Hit back to Idle when it has played;
// Idle -> Run when Speed > 2; Run -> Idle when Speed < 1; Any -> Aim on Aim.
const char* kMachine = R"({
  "parameters": [{"name": "Hit", "kind": "trigger"}, {"name": "Speed", "kind": "float"},
                 {"name": "Aim", "kind": "bool"}, {"name": "Weapon", "kind": "int"}],
  "layers": [
    {"name": "Base", "defaultState": "Idle",
     "states": [{"name": "Idle", "clip": "idle"}, {"name": "Run", "clip": "run"}, {"name": "Aim", "clip": "aim_short"}],
     "transitions": [{"from": "Idle", "to": "Run", "duration": 0.2,
                      "conditions": [{"parameter": "Speed", "mode": "greater", "threshold": 2}]},
                     {"from": "Run", "to": "Idle", "duration": 0,
                      "conditions": [{"parameter": "Speed", "mode": "less", "threshold": 1}]},
                     {"from": "Any", "to": "Aim", "duration": 0,
                      "conditions": [{"parameter": "Aim", "mode": "true"}]},
                     {"from": "Aim", "to": "Idle", "duration": 0,
                      "conditions": [{"parameter": "Aim", "mode": "false"}]}]},
    {"name": "Weapons", "defaultState": "None",
     "states": [{"name": "None", "clip": "empty"}, {"name": "Short", "clip": "guard_short"}],
     "transitions": [{"from": "None", "to": "Short", "duration": 0,
                      "conditions": [{"parameter": "Weapon", "mode": "equals", "threshold": 1}]},
                     {"from": "Short", "to": "None", "duration": 0,
                      "conditions": [{"parameter": "Weapon", "mode": "notEqual", "threshold": 1}]}]},
    {"name": "HitReaction", "defaultState": "No hit",
     "states": [{"name": "No hit", "clip": "empty"}, {"name": "Hit", "clip": "hit"}],
     "transitions": [{"from": "No hit", "to": "Hit", "duration": 0.05,
                      "conditions": [{"parameter": "Hit", "mode": "trigger"}]},
                     {"from": "Hit", "to": "No hit", "duration": 0.1, "hasExitTime": true, "exitTime": 1}]}]})";
}  // namespace

TEST_F(AnimFixture, TriggerFiresOneTransitionAndIsConsumed) {
    AnimationController* c = Character(Setup(nlohmann::json::parse(kMachine)));
    Frame();
    ASSERT_TRUE(c->GetCurrentState(2).IsName("No hit"));
    c->SetTrigger("Hit");
    Frame();
    // The fade lasts 0.05 s, longer than one frame, so after a single frame the target is still
    // the next state and not yet the current one.
    EXPECT_TRUE(c->IsInTransition(2));
    EXPECT_TRUE(c->GetNextState(2).IsName("Hit"));
    EXPECT_FALSE(c->GetBool("Hit")) << "the firing transition consumes its trigger";
    engine->Advance(0.1f);
    EXPECT_TRUE(c->GetCurrentState(2).IsName("Hit"));
    EXPECT_FALSE(c->IsInTransition(2));
    // The clip plays out (0.5 s), fades back, and does not fire again.
    engine->Advance(0.8f);
    // 0.9 s have passed since the transition began, against 0.5 s of clip and 0.1 s of fade back.
    EXPECT_TRUE(c->GetCurrentState(2).IsName("No hit"));
    // One more second gives a trigger that had survived the first hit the time to show itself.
    engine->Advance(1.0f);
    EXPECT_TRUE(c->GetCurrentState(2).IsName("No hit"));
    EXPECT_FALSE(c->IsInTransition(2));

    // A trigger reset before the update fires nothing.
    c->SetTrigger("Hit");
    c->ResetTrigger("Hit");
    Frame();
    EXPECT_TRUE(c->GetCurrentState(2).IsName("No hit"));
    EXPECT_FALSE(c->IsInTransition(2));
    // Set while the layer is busy, it waits until a transition can use it.
    c->SetTrigger("Hit");
    Frame();
    // The first trigger was consumed in the frame above, so this one is a second request. The
    // "Hit" state has no transition that uses it, and 0.3 s later the clip is still playing.
    c->SetTrigger("Hit");
    engine->Advance(0.3f);
    EXPECT_TRUE(c->GetBool("Hit"));
    engine->Advance(0.4f);  // back in "No hit": the waiting trigger fires the second hit
    // About 0.7 s after the first hit began, the second may still be fading in or already be
    // current, so either answer is accepted.
    EXPECT_TRUE(c->GetCurrentState(2).IsName("Hit") || c->GetNextState(2).IsName("Hit"));
    EXPECT_FALSE(c->GetBool("Hit"));
}

TEST_F(AnimFixture, ConditionsHoldOnTheRightSideOfEachThreshold) {
    AnimationController* c = Character(Setup(nlohmann::json::parse(kMachine)));
    // The order of the cases matters, because the state carries over from one to the next. A Speed
    // of 1 expects "Run" only since the case before started the run; from "Idle" the same value
    // would change nothing.
    struct Case {
        const char* what;
        float speed;
        const char* state;
    } cases[] = {
        {"exactly 2 is not greater than 2", 2.0f, "Idle"},
        {"2.01 is", 2.01f, "Run"},
        {"1 is not less than 1", 1.0f, "Run"},
        {"0.99 is", 0.99f, "Idle"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        c->SetFloat("Speed", k.speed);
        // Longer than the 0.2 s fade into "Run", so the target has become the current state by the
        // time it is read.
        engine->Advance(0.5f);
        EXPECT_TRUE(c->GetCurrentState(0).IsName(k.state)) << c->GetCurrentState(0).name;
    }
    struct IntCase {
        int weapon;
        const char* state;
    } ints[] = {{1, "Short"}, {2, "None"}, {1, "Short"}, {0, "None"}};
    for (const IntCase& k : ints) {
        c->SetInteger("Weapon", k.weapon);
        // One frame is enough, as the transitions of this layer have no duration.
        Frame();
        EXPECT_TRUE(c->GetCurrentState(1).IsName(k.state)) << "Weapon " << k.weapon;
    }
}

TEST_F(AnimFixture, CrossFadesReportSourceAndTargetForTheirDuration) {
    AnimationController* c = Character(Setup(nlohmann::json::parse(kMachine)));
    Frame();
    c->SetFloat("Speed", 3.0f);
    Frame(0.05f);
    ASSERT_TRUE(c->IsInTransition(0));
    // While a fade runs, the source remains the current state and the target is reported as the
    // next one.
    EXPECT_TRUE(c->GetCurrentState(0).IsName("Idle"));
    EXPECT_TRUE(c->GetNextState(0).IsName("Run"));
    Frame(0.1f);
    EXPECT_TRUE(c->IsInTransition(0));
    Frame(0.1f);  // 0.2 s of fade have passed
    EXPECT_FALSE(c->IsInTransition(0));
    EXPECT_TRUE(c->GetCurrentState(0).IsName("Run"));
    // The target's time runs from the start of the fade, not from its end. The run clip lasts 0.7
    // s, so after 0.2 s it stands at about 0.286.
    EXPECT_GT(c->GetCurrentState(0).normalizedTime, 0.2f / 0.7f - 0.01f);

    // Any-state transitions do not restart the state they lead to.
    c->SetBool("Aim", true);
    Frame();
    ASSERT_TRUE(c->GetCurrentState(0).IsName("Aim"));
    engine->Advance(0.5f);
    // Aim is still true, so the Any transition's condition holds in every frame. A restart would
    // keep the time near 0, while undisturbed play reaches 0.5 / 2.5 = 0.2.
    EXPECT_GT(c->GetCurrentState(0).normalizedTime, 0.5f / 2.5f - 0.02f);
    // Play and CrossFade by name.
    c->SetBool("Aim", false);
    // Speed has to drop too, or "Idle" would go straight on to "Run" with the 3 set earlier.
    c->SetFloat("Speed", 0.0f);
    Frame();
    // No layer is given; the name is found in layer 2, the only one with a "Hit" state.
    c->CrossFade("Hit", 0.2f);
    Frame();
    EXPECT_TRUE(c->GetNextState(2).IsName("Hit"));
    c->Play("Run", 0, 0.5f);
    // Read without a frame in between: Play switches at once, with no fade, and starts at exactly
    // the given normalized time.
    EXPECT_TRUE(c->GetCurrentState(0).IsName("Run"));
    EXPECT_FLOAT_EQ(c->GetCurrentState(0).normalizedTime, 0.5f);
    // An unknown state name is reported in the log and does not stop the caller.
    c->Play("Nowhere");
    EXPECT_TRUE(log.Contains("Nowhere", LogLevel::Warning));
    EXPECT_EQ(c->GetLayerIndex("HitReaction"), 2);
    EXPECT_EQ(c->GetLayerIndex("Missing"), -1);
}

TEST_F(AnimFixture, BadSetUpsAreRefusedWithThePlaceNamed) {
    // message is a fragment to look for in the error, so the rest of the wording is free to
    // change. The first case also pins down the path to the faulty member.
    struct Case {
        const char* what;
        const char* json;
        const char* message;
    } cases[] = {
        {"unknown clip", R"({"layers": [{"states": [{"name": "A", "clip": "moonwalk"}]}]})",
         "/layers/0/states/0/clip: no clip \"moonwalk\""},
        {"condition on a missing parameter",
         R"({"layers": [{"states": [{"name": "A", "clip": "idle"}],
             "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "Jump", "mode": "true"}]}]}]})",
         "no parameter \"Jump\""},
        {"mode that does not suit the kind",
         R"({"parameters": [{"name": "Speed", "kind": "float"}],
             "layers": [{"states": [{"name": "A", "clip": "idle"}],
             "transitions": [{"from": "A", "to": "A", "conditions": [{"parameter": "Speed", "mode": "true"}]}]}]})",
         "does not suit"},
        {"transition to a missing state",
         R"({"layers": [{"states": [{"name": "A", "clip": "idle"}], "transitions": [{"to": "B", "hasExitTime": true}]}]})",
         "no state \"B\""},
        {"transition that would fire every frame",
         R"({"layers": [{"states": [{"name": "A", "clip": "idle"}], "transitions": [{"from": "A", "to": "A"}]}]})",
         "needs an exit time"},
        {"unknown bone in a mask",
         R"({"layers": [{"mask": ["Tail"], "states": [{"name": "A", "clip": "idle"}]}]})", "no bone \"Tail\""},
        {"no layers", R"({"parameters": []})", "at least one layer"},
        {"unknown member", R"({"layers": [{"states": [{"name": "A", "clip": "idle", "loop": true}]}]})", "loop"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // A fresh string for each case, so text left by an earlier refusal can't satisfy a later
        // check.
        std::string error;
        // The texts are all valid JSON, so parse succeeds and the refusal comes from FromJson,
        // which returns null and fills in the error.
        EXPECT_EQ(AnimatorSetup::FromJson(nlohmann::json::parse(k.json), error), nullptr);
        EXPECT_NE(error.find(k.message), std::string::npos) << error;
    }
}

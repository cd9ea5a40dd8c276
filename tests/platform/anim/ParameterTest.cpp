/*
 * Checks how a controller stores its parameters: damped floats nearing a target, each kind read
 * back through its getter, and the answers given for a wrong kind, an unknown name or no set-up at
 * all. The parameter tests run no frames, because a write can be read back at once. The fixture's
 * log shows which refused writes were reported.
 */
#include <cmath>

#include "AnimFixture.h"

namespace {
// The text is spliced in as raw JSON, so it must be a complete array. The single state is there
// because a set-up needs at least one layer.
nlohmann::json OneStateWith(const std::string& params) {
    return nlohmann::json::parse(R"({"parameters": )" + params +
                                 R"(, "layers": [{"name": "Base", "states": [{"name": "Idle", "clip": "idle"}]}]})");
}
}  // namespace

TEST_F(AnimFixture, DampedFloatsFollowAFirstOrderLagWithTheGivenTimeConstant) {
    AnimationController* c = Character(Setup(OneStateWith(R"([{"name": "Speed", "kind": "float"}])")));
    // expected is the share of the way to the target of 2. With damping 0.1 over 0.1 s it is 1 -
    // 1/e = 0.632, so Speed should read about 1.264.
    struct Case {
        float dampTime, dt, seconds, expected;
    } cases[] = {
        {0.1f, 1.0f / 60, 0.1f, 1 - std::exp(-1.0f)},   // one time constant: 63%
        {0.1f, 1.0f / 60, 0.3f, 1 - std::exp(-3.0f)},   // three: 95%
        {0.5f, 1.0f / 30, 0.5f, 1 - std::exp(-1.0f)},   // the same at another frame rate
        {0.5f, 1.0f / 240, 0.5f, 1 - std::exp(-1.0f)},
        {0.0f, 1.0f / 60, 1.0f / 60, 1.0f},            // no damping: at once
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << "damp " << k.dampTime << " dt " << k.dt);
        c->SetFloat("Speed", 0.0f);
        // Rounded, since 0.1 / (1/60) may land just below 6 in floating point and truncation would
        // lose a frame. The cases give 6, 18, 15, 120 and 1 frames.
        int frames = static_cast<int>(std::lround(k.seconds / k.dt));
        for (int i = 0; i < frames; ++i) c->SetFloat("Speed", 2.0f, k.dampTime, k.dt);
        EXPECT_NEAR(c->GetFloat("Speed"), 2.0f * k.expected, 2e-3f);
    }
    // By id, the same parameter.
    c->SetFloat(AnimationController::ParameterId("Speed"), 0.25f);
    EXPECT_FLOAT_EQ(c->GetFloat("Speed"), 0.25f);
}

TEST_F(AnimFixture, ParametersKeepTheirKindAndUnknownNamesWarnOnce) {
    AnimationController* c = Character(Setup(OneStateWith(R"([{"name": "Speed", "kind": "float", "value": 1.5},
                                                            {"name": "Weapon", "kind": "int"},
                                                            {"name": "Aim", "kind": "bool"},
                                                            {"name": "Hit", "kind": "trigger"}])")));
    EXPECT_FLOAT_EQ(c->GetFloat("Speed"), 1.5f);  // start value from the set-up
    c->SetInteger("Weapon", 2);
    c->SetBool("Aim", true);
    EXPECT_EQ(c->GetInteger("Weapon"), 2);
    EXPECT_TRUE(c->GetBool("Aim"));
    c->SetTrigger("Hit");
    EXPECT_TRUE(c->GetBool("Hit"));
    c->ResetTrigger("Hit");
    EXPECT_FALSE(c->GetBool("Hit"));

    c->SetFloat("Weapon", 3.0f);  // wrong kind: refused
    EXPECT_EQ(c->GetInteger("Weapon"), 2);
    c->SetFloat("Missing", 1.0f);
    c->SetFloat("Missing", 2.0f);
    // Reading the unknown name gives zero, and the count below shows that it adds no further
    // warning.
    EXPECT_FLOAT_EQ(c->GetFloat("Missing"), 0.0f);
    int warnings = 0;
    for (auto& l : log.Lines()) warnings += l.text.find("\"Missing\"") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(log.Contains("Weapon", LogLevel::Warning));
}

TEST_F(AnimFixture, ControllerWithoutASetupIsHarmless) {
    SceneObject* o = engine->CreateObject("Bare");
    auto* c = o->AddComponent<AnimationController>();
    c->SetFloat("Speed", 1.0f);
    c->SetTrigger("Hit");
    c->Play("Idle");
    Frame();
    EXPECT_EQ(c->LayerCount(), 0);
    EXPECT_FALSE(c->IsInTransition(3));
    EXPECT_EQ(c->GetCurrentState(3).name, "");
    EXPECT_EQ(c->DeltaPosition(), Vector3{});
    EXPECT_EQ(c->GetBoneTransform(HumanBone::Head), nullptr);
}

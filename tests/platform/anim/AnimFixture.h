/*
 * Turns JSON into a playing character in two steps: Setup parses the text into a set-up, and
 * Character puts a built rig and a controller on a new object and hands that set-up over. The
 * fixture owns the set-ups and the engine creates the objects, so tests only borrow the pointers
 * they get back. The comparison helpers at the end return assertion results, so a failed check
 * prints the values.
 */
#pragma once
// A headless engine with the animation module, and characters made of a
// built rig and a controller playing a set-up given as JSON.
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

#include "support/EngineFixture.h"
#include "platform/anim/AnimTypes.h"
#include "platform/anim/AnimationController.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/AnimatorSetup.h"
#include "platform/anim/HumanoidRig.h"

// Counts the named messages its object receives.
class MessageCounter final : public Component {
public:
    std::vector<std::string> received;
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override {
        if (name == "EndReloadWeapon" || name == "Step" || name == "Ping") {
            received.emplace_back(name);
            return true;
        }
        return Component::ReceiveMessage(name, arg);
    }
    int Count(const std::string& n) const {
        int c = 0;
        for (auto& r : received) c += r == n;
        return c;
    }
};

class AnimFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterAnimTypes();
        engine->AddModule(std::make_unique<AnimationSystem>());
    }

    AnimatorSetup* Setup(const nlohmann::json& j) {
        std::string error;
        auto s = AnimatorSetup::FromJson(j, error);
        // EXPECT and not ASSERT, because a fatal assertion is only allowed in a void function; the
        // failure is recorded and the caller gets null.
        EXPECT_TRUE(s) << error;
        if (!s) return nullptr;
        auto* raw = s.get();
        // Numbered by how many came before, so two set-ups in one test get "test/setup0" and
        // "test/setup1".
        raw->SetId("test/setup" + std::to_string(setups_.size()));
        setups_.push_back(std::move(s));
        return raw;
    }

    AnimationController* Character(AnimatorSetup* setup, const std::string& name = "Character") {
        SceneObject* o = engine->CreateObject(name);
        o->AddComponent<HumanoidRig>()->Build(1.8f);
        auto* c = o->AddComponent<AnimationController>();
        c->SetSetup(setup);
        return c;
    }

    // Growing the vector moves the owning pointers, not the set-ups, so pointers handed out
    // earlier stay valid.
    std::vector<std::unique_ptr<AnimatorSetup>> setups_;
};

inline ::testing::AssertionResult Near(Vector3 a, Vector3 b, float tol) {
    if ((a - b).Magnitude() <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not within " << tol
                                         << " of (" << b.x << ", " << b.y << ", " << b.z << ")";
}
inline ::testing::AssertionResult SameRotation(Quaternion a, Quaternion b, float degrees) {
    float ang = Quaternion::Angle(a, b);
    if (ang <= degrees) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "rotations differ by " << ang << " degrees";
}

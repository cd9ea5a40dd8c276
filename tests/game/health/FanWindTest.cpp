// The industrial fan blows what stands in front of it away, and only that.
#include "health/FanWind.h"
#include "spawner/ObjectForSpawn.h"
#include "support/SpawnerRig.h"

namespace {
class FanWindTest : public SpawnerRig {
protected:
    // Objects are placed unrotated, so the fan's direction comes from its template and the tests
    // can reason in plain world x and z.
    SceneObject* Place(const std::string& templ, Vector3 at) {
        return Instantiate(engine->Assets().Load<Template>(templ), at, Quaternion::identity());
    }
};

// The fan stands at the origin facing -z (its rotor is on that side).
TEST_F(FanWindTest, ACrateInFrontIsPushedAwayAndOthersStayPut) {
    struct Case {
        const char* where;
        float z;
        bool pushed;
    };
    const Case cases[] = {
        {"in front, near", -2.0f, true},
        {"in front, past the wind's reach", -9.0f, false},
        {"behind", 2.0f, false},
        {"beside", 0.0f, false},
    };
    Build();
    Aim({0, 50, 100});  // the spawner's preview hangs in the sky, out of the way
    Place("templates/props/industrial_fan", {0, 1.0f, 0});
    std::vector<Ref<SceneObject>> crates;
    // The "beside" case has z = 0, where the fan itself stands, so its crate is moved 3 to the
    // side; the others stay on the fan's axis at x = 0.
    for (const Case& c : cases)
        crates.emplace_back(Place("templates/props/wooden_crate", {c.z == 0.0f ? 3.0f : 0.0f, 0.5f, c.z}));
    // The starting points are read after two frames, so what happens right after placing does not
    // count as being blown.
    Frames(2);
    std::vector<Vector3> start;
    for (auto& c : crates) start.push_back(c->GetTransform().Position());
    engine->Advance(2.0f);
    for (size_t i = 0; i < crates.size(); ++i) {
        SCOPED_TRACE(cases[i].where);
        Vector3 moved = crates[i]->GetTransform().Position() - start[i];
        // A pushed crate must travel more than 0.5 towards -z in two seconds. The others may drift
        // 0.05 in x and z; height is not compared, so settling on the ground cannot fail the test.
        if (cases[i].pushed) {
            EXPECT_LT(moved.z, -0.5f) << "blown away from the fan";
        } else {
            EXPECT_LT(std::fabs(moved.z), 0.05f);
            EXPECT_LT(std::fabs(moved.x), 0.05f);
        }
    }
}

TEST_F(FanWindTest, TheWindFadesWithDistanceAndOnlyAlongTheAxis) {
    Build();
    SceneObject* fan = Place("templates/props/industrial_fan", {0, 1.0f, 0});
    FanWind* wind = fan->GetComponentInChildren<FanWind>(true);
    ASSERT_NE(wind, nullptr);
    Vector3 origin = wind->GetTransform().Position();
    Vector3 axis = wind->GetTransform().Forward();
    EXPECT_LT(axis.z, -0.99f) << "it blows out of the rotor's side";
    float nearPush = wind->PushAt(origin + axis * 1.0f).Magnitude();
    float farPush = wind->PushAt(origin + axis * 5.0f).Magnitude();
    EXPECT_GT(nearPush, farPush);
    EXPECT_GT(farPush, 0.0f);
    // Past the range the push must be exactly zero, a hard edge rather than a very small
    // remainder. The same holds just behind the origin.
    EXPECT_EQ(wind->PushAt(origin + axis * (wind->range + 0.01f)), Vector3::zero());
    EXPECT_EQ(wind->PushAt(origin - axis * 0.01f), Vector3::zero());
}

TEST_F(FanWindTest, APreviewFanBlowsNothing) {
    Build();
    SceneObject* fan = Place("templates/props/industrial_fan", {0, 1.0f, 0});
    // Preview is set before the first frame runs, so the fan has no frame in which to blow. The
    // crate stands 2 in front, where the first test shows a working fan moving it.
    fan->GetComponent<ObjectForSpawn>()->SetPreview(true);
    Ref<SceneObject> crate(Place("templates/props/wooden_crate", {0, 0.5f, -2.0f}));
    Frames(2);
    Vector3 start = crate->GetTransform().Position();
    engine->Advance(1.5f);
    EXPECT_LT((crate->GetTransform().Position() - start).Magnitude(), 0.05f);
}
}  // namespace

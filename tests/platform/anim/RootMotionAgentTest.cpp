// An NPC-like walker: the agent plans, the animation walks, and the root
// motion drives the agent along the mesh (the way the NPC body does it).
#include <cmath>

#include "AnimFixture.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavTypes.h"
#include "platform/nav/NavigationSystem.h"

namespace {
// Closes a loop between agent and animation. Tick turns the body toward the velocity the agent
// wants and feeds the Speed parameter; OnRootMotion measures what the clips really moved and gives
// that back to the agent as its velocity.
class Walker final : public Component {
public:
    AnimationController* anim = nullptr;
    NavAgent* agent = nullptr;
    float fastestRoot = 0;
    void Tick() override {
        Vector3 dv = agent->DesiredVelocity();
        Transform& t = GetTransform();
        // Only the part of the wish along the facing counts: 2 units per second at 60 degrees off
        // gives 1, and a wish to the rear gives 0, so the body turns before it walks.
        float speed = std::max(0.0f, Vector3::Dot(dv, t.Forward()));
        // A wish this close to zero has no usable direction to look along.
        if (dv.SqrMagnitude() > 1e-6f) {
            Quaternion want = Quaternion::LookRotation({dv.x, 0, dv.z});
            // A fifth of the remaining turn per frame: 90 degrees off becomes 72, then 57.6.
            t.SetRotation(Quaternion::Slerp(t.Rotation(), want, 0.2f));
        }
        anim->SetFloat("Speed", speed, 0.1f, Engine::Get().DeltaTime());
    }
    void OnRootMotion() override {
        float dt = Engine::Get().DeltaTime();
        // A frame without time has no velocity, and the division below needs dt above zero.
        if (dt <= 0) return;
        Vector3 v = anim->DeltaPosition() / dt;
        fastestRoot = std::max(fastestRoot, v.Magnitude());
        agent->SetVelocity(v);
    }
};
}  // namespace

TEST_F(AnimFixture, RootMotionCarriesANavigationAgentAroundAWall) {
    RegisterNavTypes();
    engine->AddModule(std::make_unique<NavigationSystem>());
    auto* nav = engine->Module<NavigationSystem>();
    // A floor with a wall across the middle, x from -4 to 4 at z = 0.
    std::vector<Vector3> v = {{-8, 0, -8}, {8, 0, -8}, {8, 0, 8}, {-8, 0, 8}};
    std::vector<int> idx = {0, 2, 1, 0, 3, 2};
    Vector3 lo{-4, 0, -0.2f}, hi{4, 2, 0.2f};
    int b = static_cast<int>(v.size());
    // The bits of i pick the low or high side for x, y and z: i = 5 gives (4, 0, 0.2).
    for (int i = 0; i < 8; ++i) v.push_back({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
    const int f[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    // Each face becomes two triangles. b is 4, the number of floor corners already in the list, so
    // the first face gives 4, 8, 10 and 4, 10, 6.
    for (auto& q : f) idx.insert(idx.end(), {b + q[0], b + q[1], b + q[2], b + q[0], b + q[2], b + q[3]});
    ASSERT_TRUE(nav->BakeFromTriangles(v, idx));

    AnimationController* anim = Character(Setup(nlohmann::json::parse(R"({
      "parameters": [{"name": "Speed", "kind": "float"}],
      "layers": [{"states": [{"name": "Move", "blendX": "Speed",
        "motions": [{"clip": "idle", "x": 0}, {"clip": "walk", "x": 1.5}, {"clip": "run", "x": 4}]}]}]})")));
    SceneObject& npc = anim->Owner();
    npc.GetTransform().SetPosition({0, 0, -4});
    auto* agent = npc.AddComponent<NavAgent>();
    agent->speed = 2.0f;
    agent->stoppingDistance = 0.5f;
    // Walker does the turning, and the agent must not write the rotation as well.
    agent->updateRotation = false;
    auto* walker = npc.AddComponent<Walker>();
    walker->anim = anim;
    walker->agent = agent;
    Frame();
    ASSERT_TRUE(agent->SetDestination({0, 0, 4}));
    bool arrived = false;
    for (int i = 0; i < 60 * 20 && !arrived; ++i) {
        Frame();
        Vector3 p = npc.GetTransform().Position();
        // The wall's footprint widened by 0.1 on each side; the first step into it ends the test.
        ASSERT_FALSE(std::fabs(p.x) < 4.1f && std::fabs(p.z) < 0.3f) << "through the wall at " << p.x << ", " << p.z;
        arrived = agent->HasPath() && agent->RemainingDistance() <= agent->stoppingDistance;
    }
    EXPECT_TRUE(arrived);
    // The walk came from the clips: close to the agent's speed, never beyond the run.
    EXPECT_GT(walker->fastestRoot, 1.5f);
    EXPECT_LT(walker->fastestRoot, 2.2f);
    EXPECT_LT(Vector3::Distance(npc.GetTransform().Position(), {0, 0, 4}), 0.9f);
}

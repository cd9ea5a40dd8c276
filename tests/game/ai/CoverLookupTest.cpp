// The cover index: spots around cover colliders snapped to the navigation
// mesh, and the filters of a search.
#include <cmath>

#include "ai/CoverLookup.h"
#include "ai/GeneralStats.h"
#include "ai/State.h"
#include "ai/StateController.h"
#include "platform/nav/NavTypes.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsWorld.h"
#include "support/GameFixture.h"

using namespace EnemyAI;

namespace {
constexpr int kCoverLayer = 8;

class Cover : public GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        RegisterNavTypes();
        engine->AddModule(std::make_unique<PhysicsWorld>());
        engine->AddModule(std::make_unique<NavigationSystem>());
        SceneObject* ground = engine->CreateObject("Ground");
        ground->GetTransform().SetPosition({0, -0.5f, 0});
        ground->GetTransform().SetLocalScale({60, 1, 60});
        ground->AddComponent<BoxCollider>();
        state = static_cast<State*>(engine->Assets().Add("test/s", std::make_unique<State>()));
        remain = static_cast<State*>(engine->Assets().Add("test/remain", std::make_unique<State>()));
        stats = static_cast<GeneralStats*>(engine->Assets().Add("test/stats", std::make_unique<GeneralStats>()));
        stats->coverMask = LayerMask(1u << kCoverLayer);
    }
    SceneObject* Block(Vector3 centre, Vector3 scale = {1, 1, 1}) {
        SceneObject* o = engine->CreateObject("Cover");
        o->SetLayer(kCoverLayer);
        o->GetTransform().SetPosition(centre);
        o->GetTransform().SetLocalScale(scale);
        o->AddComponent<BoxCollider>();
        return o;
    }
    void Bake() { ASSERT_TRUE(engine->Module<NavigationSystem>()->Bake()); }
    // The first NPC builds the index; fields set before its creation hook.
    StateController* Npc(Vector3 at, Vector3 target, float viewRadius = 30, float viewAngle = 120) {
        SceneObject* o = engine->CreateObject("Npc");
        o->SetActive(false);
        o->GetTransform().SetPosition(at);
        auto* c = o->AddComponent<StateController>();
        c->currentState = state;
        c->remainState = remain;
        c->generalStats = stats;
        c->viewRadius = viewRadius;
        c->viewAngle = viewAngle;
        o->SetActive(true);
        c->personalTarget = target;
        return c;
    }
    State* state = nullptr;
    State* remain = nullptr;
    GeneralStats* stats = nullptr;
};

TEST_F(Cover, AUnitCubeGetsTwelveSpotsAroundItsSidesOnTheGround) {
    SceneObject* cube = Block({0, 0.5f, 0});
    Bake();
    std::vector<Vector3> spots = CoverLookup::GetSpots(*cube, LayerMask(1u << kCoverLayer));
    ASSERT_EQ(spots.size(), 12u);
    // The naive points, in the order they are processed: side middles and
    // three-quarter points on each of the four faces.
    const Vector3 C{0, 0.5f, 0}, F{0, 0, 0.5f}, R{0.5f, 0, 0}, f = F * 0.75f, r = R * 0.75f;
    const Vector3 naive[12] = {C + R + f, C + F + r, C + F, C + F - r, C - R + f, C + R,
                               C + R - f, C - F + r, C - F, C - F - r, C - R - f, C - R};
    for (int i = 0; i < 12; ++i) {
        const Vector3 s = spots[i];
        EXPECT_NEAR(s.y, 0.0f, 0.1f) << "spot " << i << " is on the ground";
        EXPECT_TRUE(std::fabs(s.x) > 0.5f || std::fabs(s.z) > 0.5f) << "spot " << i << " is outside the cube";
        Vector3 flatNaive{naive[i].x, 0, naive[i].z};
        EXPECT_LE(Vector3::Distance(s, naive[i]), 1.0f) << "spot " << i << " within twice the half height";
        EXPECT_LT(Vector3::Distance(s, flatNaive), 0.9f) << "spot " << i << " is near its own point";
    }
}

TEST_F(Cover, ACoverWithoutWalkableGroundNearItGivesNoSpots) {
    SceneObject* high = Block({0, 8, 0});  // floating far above the ground
    Bake();
    EXPECT_TRUE(CoverLookup::GetSpots(*high, LayerMask(1u << kCoverLayer)).empty());
}

TEST_F(Cover, TheBestSpotHasItsOwnCoverBetweenItAndTheTarget) {
    SceneObject* a = Block({0, 0.5f, 5}, {1, 1, 1});
    Bake();
    StateController* npc = Npc({0, 0, 0}, {0, 0, 12});
    auto [hash, spot] = npc->coverLookup->GetBestCoverSpot(*npc);
    EXPECT_EQ(hash, a->InstanceId());
    EXPECT_LT(spot.z, 4.6f) << "on the near side of the cover";
    EXPECT_NEAR(spot.x, 0.0f, 0.5f);
}

TEST_F(Cover, SearchFilters) {
    SceneObject* a = Block({0, 0.5f, 5});
    SceneObject* b = Block({6, 0.5f, 5});
    Bake();
    StateController* npc = Npc({0, 0, 0}, {0, 0, 12});
    CoverLookup& index = *npc->coverLookup;
    const auto none = std::make_pair(-1, Vector3::positiveInfinity());

    // Out of sight range of the target from every spot.
    npc->viewRadius = 3;
    EXPECT_EQ(index.GetBestCoverSpot(*npc), none);
    npc->viewRadius = 30;

    // The cover taken last is skipped; the other one is offered instead.
    npc->coverHash = a->InstanceId();
    EXPECT_EQ(index.GetBestCoverSpot(*npc).first, b->InstanceId());
    npc->coverHash = -1;

    // Covers deactivated after set-up are skipped.
    a->SetActive(false);
    EXPECT_EQ(index.GetBestCoverSpot(*npc).first, b->InstanceId());
    b->SetActive(false);
    EXPECT_EQ(index.GetBestCoverSpot(*npc), none);
    a->SetActive(true);
    b->SetActive(true);

    // Covers made after set-up are never offered, even when nearer.
    Block({0, 0.5f, 2});
    EXPECT_EQ(index.GetBestCoverSpot(*npc).first, a->InstanceId());
    EXPECT_EQ(index.Covers().size(), 2u);
}

TEST_F(Cover, ASpotBeyondTheTargetNearTheLineOfApproachIsNotOffered) {
    // The target stands between the NPC and the cover, so the only spots with
    // the cover between them and the target are on its far side: beyond the
    // target. A quarter of the view angle decides which of them are too close
    // to the line of approach.
    Block({0, 0.5f, 5});
    Bake();
    StateController* npc = Npc({0, 0, 0}, {0, 0, 3}, 30, 120);
    EXPECT_EQ(npc->coverLookup->GetBestCoverSpot(*npc).first, -1) << "a 30 degree cone covers the whole far side";
    npc->viewAngle = 0;
    auto [hash, spot] = npc->coverLookup->GetBestCoverSpot(*npc);
    EXPECT_NE(hash, -1) << "with no cone only the spot exactly on the line is refused";
    EXPECT_GT(spot.z, 5.4f);
    EXPECT_GT(std::fabs(spot.x), 0.1f);
}

TEST_F(Cover, ASpotWhoseLineToTheTargetMeetsAnotherCoverFirstIsNotOffered) {
    // The NPC stands just behind cover A; a wider cover B stands between A
    // and the target. A's spots on the NPC's side are the nearest, but their
    // line to the target meets B first, so B's spots are offered instead.
    SceneObject* a = Block({0, 0.5f, 5});
    SceneObject* b = Block({0, 0.5f, 9}, {4, 1, 1});
    Bake();
    StateController* npc = Npc({0, 0, 6.9f}, {0, 0, 14});
    auto [hash, spot] = npc->coverLookup->GetBestCoverSpot(*npc);
    EXPECT_EQ(hash, b->InstanceId()) << "spot (" << spot.x << ", " << spot.y << ", " << spot.z << ")";
    EXPECT_GT(spot.z, 7.5f);
    // Without B in the way, A's spot right by the NPC wins.
    b->SetActive(false);
    Physics::SyncTransforms();
    EXPECT_EQ(npc->coverLookup->GetBestCoverSpot(*npc).first, a->InstanceId());
}

TEST_F(Cover, AnIndexSetUpBeforeTheNavigationMeshIsBuiltWhenTheMeshArrives) {
    // The first NPC of a level may be made while the level is still loading
    // (the copy that renders its menu icon), before the mesh is baked.
    SceneObject* a = Block({0, 0.5f, 5});
    StateController* npc = Npc({0, 0, 0}, {0, 0, 12});
    Bake();
    EXPECT_EQ(npc->coverLookup->GetBestCoverSpot(*npc).first, a->InstanceId());
    EXPECT_EQ(npc->coverLookup->AllCoverSpots().front().size(), 12u);
}

TEST(CoverGeometry, TargetInPath) {
    struct Case {
        const char* label;
        Vector3 spot, target;
        float angle;
        bool expect;
    };
    const Vector3 origin{0, 0, 0};
    const Case cases[] = {
        {"beyond the target on the line", {0, 0, 10}, {0, 0, 5}, 10, true},
        {"before the target", {0, 0, 3}, {0, 0, 5}, 10, false},
        {"beyond but off to the side", {6, 0, 8}, {0, 0, 5}, 10, false},
        {"at exactly the target distance", {0, 0, 5}, {0, 0, 5}, 10, true},
        {"spot on the origin", {0, 0, 0}, {0, 0, 5}, 10, false},
        {"target on the origin", {0, 0, 4}, {0, 0, 0}, 0, true},
    };
    for (const Case& c : cases) EXPECT_EQ(CoverLookup::TargetInPath(origin, c.spot, c.target, c.angle), c.expect) << c.label;
}

TEST_F(Cover, TheLayerMaskTestTakesActiveObjectsOnTheMaskOnly) {
    SceneObject* on = Block({0, 0.5f, 0});
    SceneObject* off = Block({3, 0.5f, 0});
    off->SetActive(false);
    SceneObject* other = engine->CreateObject("Other");
    other->SetLayer(3);
    auto found = CoverLookup::GetObjectsInLayerMask(1 << kCoverLayer);
    EXPECT_EQ(found, (std::vector<SceneObject*>{on}));
}
}  // namespace

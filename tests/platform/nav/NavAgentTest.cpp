#include <cmath>

#include "NavFixture.h"

namespace {
bool InsideWall(Vector3 p, float margin) { return std::fabs(p.x) < 5 + margin && std::fabs(p.z) < 0.2f + margin; }
}  // namespace

TEST_F(NavFixture, AgentWalksAroundTheWallAndReportsArrival) {
    ASSERT_TRUE(BakeWallLevel());
    NavAgent* a = Agent({0, 0, -4});
    a->stoppingDistance = 0.3f;
    Frame();
    ASSERT_TRUE(a->SetDestination({0, 0, 4}));
    EXPECT_TRUE(a->PathPending());
    Frame();
    EXPECT_FALSE(a->PathPending());
    ASSERT_TRUE(a->HasPath());
    EXPECT_EQ(a->PathStatus(), NavPathStatus::Complete);
    // Around either end of the wall: at least twice the way to a wall end.
    float first = a->RemainingDistance();
    EXPECT_GT(first, 2 * std::sqrt(5.4f * 5.4f + 4 * 4) - 0.5f);
    EXPECT_LT(first, 20.0f);

    float last = first;
    bool arrived = false;
    for (int i = 0; i < 60 * 15 && !arrived; ++i) {
        Frame();
        Vector3 p = a->GetTransform().Position();
        ASSERT_FALSE(InsideWall(p, 0.1f)) << "walked through the wall at " << p.x << ", " << p.z;
        float r = a->RemainingDistance();
        EXPECT_LE(r, last + 0.05f) << "remaining distance grew";
        last = r;
        arrived = r <= a->stoppingDistance;
    }
    ASSERT_TRUE(arrived);
    EXPECT_TRUE(Near(a->GetTransform().Position(), {0, 0, 4}, 0.45f));
    // Once there it stands still and wants nothing.
    for (int i = 0; i < 60; ++i) Frame();
    EXPECT_LT(a->Velocity().Magnitude(), 0.05f);
    EXPECT_LT(a->DesiredVelocity().Magnitude(), 1e-4f);
    EXPECT_TRUE(Near(a->GetTransform().Position(), {0, 0, 4}, 0.45f));
}

TEST_F(NavFixture, DesiredVelocityPointsAtTheNextCornerAtTheAgentsSpeed) {
    ASSERT_TRUE(BakeWallLevel());
    NavAgent* a = Agent({0, 0, -4});
    a->speed = 2.0f;
    a->updatePosition = false;  // stays put: only the steering is read
    Frame();
    a->SetDestination({0, 0, 4});
    Frame();
    Vector3 dv = a->DesiredVelocity();
    EXPECT_NEAR(dv.Magnitude(), 2.0f, 1e-3f);
    NavPath p = a->CurrentPath();
    ASSERT_GE(p.corners.size(), 3u);
    Vector3 toCorner = (p.corners[1] - p.corners[0]);
    toCorner.y = 0;
    EXPECT_GT(Vector3::Dot(dv.Normalized(), toCorner.Normalized()), 0.999f);
    EXPECT_TRUE(Near(a->GetTransform().Position(), {0, 0, -4}, 1e-4f));

    // A stopped agent keeps its path but neither wants nor makes a move.
    a->updatePosition = true;
    a->SetStopped(true);
    engine->RunFrames(30);
    EXPECT_TRUE(a->HasPath());
    EXPECT_EQ(a->DesiredVelocity(), Vector3{});
    EXPECT_TRUE(Near(a->GetTransform().Position(), {0, 0, -4}, 0.06f));  // on the mesh surface
    a->SetStopped(false);
    engine->RunFrames(30);
    EXPECT_GT(Vector3::Distance(a->GetTransform().Position(), {0, 0, -4}), 0.5f);
}

TEST_F(NavFixture, DisabledAgentDoesNotMoveItsObjectAndReportsHarmlessly) {
    ASSERT_TRUE(BakeWallLevel());
    NavAgent* a = Agent({-8, 0, -8});
    Frame();
    ASSERT_TRUE(a->SetDestination({8, 0, -8}));
    engine->RunFrames(30);
    Vector3 moved = a->GetTransform().Position();
    ASSERT_GT(moved.x, -7.5f);

    a->SetEnabled(false);
    EXPECT_FALSE(a->SetDestination({-8, 0, -8}));
    a->SetVelocity({3, 0, 0});
    engine->RunFrames(60);
    EXPECT_EQ(a->GetTransform().Position(), moved);
    EXPECT_TRUE(std::isinf(a->RemainingDistance()));
    EXPECT_FALSE(a->HasPath());
    EXPECT_FALSE(a->PathPending());
    EXPECT_EQ(a->Velocity(), Vector3{});
    EXPECT_EQ(a->DesiredVelocity(), Vector3{});
    // It remembers where it was going (a switched-off NPC's stored destination).
    EXPECT_EQ(a->Destination(), (Vector3{8, 0, -8}));

    // Back on: at the object's position, with no path until told again.
    a->GetTransform().SetPosition({-2, 0, -6});
    a->SetEnabled(true);
    Frame();
    EXPECT_TRUE(Near(a->NextPosition(), {-2, 0, -6}, 0.15f));
    EXPECT_FALSE(a->HasPath());
    EXPECT_TRUE(a->SetDestination({-2, 0, -3}));
    engine->RunFrames(120);
    EXPECT_TRUE(Near(a->GetTransform().Position(), {-2, 0, -3}, 0.3f));
}

TEST_F(NavFixture, RootMotionVelocityMovesOnTheSurfaceAndStopsAtWalls) {
    LevelGeometry g;
    // A ramp up to a raised floor, and the wall across the middle of the low floor.
    g.Floor(-10, -10, 10, 10).Box({-5, 0, -0.2f}, {5, 2, 0.2f});
    NavBuildSettings s;
    ASSERT_TRUE(nav->BakeFromTriangles(g.vertices, g.indices, s));
    NavAgent* a = Agent({0, 0, -4});
    Frame();
    // Pushed straight at the wall every frame, as animation would.
    for (int i = 0; i < 180; ++i) {
        a->SetVelocity({0, 0, 2});
        Frame();
        Vector3 p = a->GetTransform().Position();
        ASSERT_FALSE(InsideWall(p, 0.1f)) << "went through the wall at z = " << p.z;
        ASSERT_NEAR(p.y, 0.0f, 0.25f);
    }
    Vector3 p = a->GetTransform().Position();
    EXPECT_LT(p.z, -0.2f - s.agentRadius + 0.1f);
    EXPECT_GT(p.z, -0.2f - s.agentRadius - 0.3f);  // it did get there
    EXPECT_NEAR(p.x, 0.0f, 0.05f);
    // Sideways root motion slides along the wall.
    for (int i = 0; i < 30; ++i) {
        a->SetVelocity({2, 0, 1});
        Frame();
    }
    EXPECT_NEAR(a->GetTransform().Position().x, 1.0f, 0.1f);
    EXPECT_FALSE(InsideWall(a->GetTransform().Position(), 0.1f));
}

TEST_F(NavFixture, RootMotionFollowsSlopesAndStairsHeight) {
    LevelGeometry g;
    // Floor at 0 for z < 0, a ramp rising 1 unit over z = 0..4, a deck at 1 after.
    g.Floor(-3, -6, 3, 0);
    int b = static_cast<int>(g.vertices.size());
    g.vertices.insert(g.vertices.end(), {{-3, 0, 0}, {3, 0, 0}, {3, 1, 4}, {-3, 1, 4}});
    g.indices.insert(g.indices.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
    g.Floor(-3, 4, 3, 8, 1.0f);
    ASSERT_TRUE(nav->BakeFromTriangles(g.vertices, g.indices));
    NavAgent* a = Agent({0, 0, -4});
    Frame();
    for (int i = 0; i < 60 * 5; ++i) {
        a->SetVelocity({0, 0, 2});
        Frame();
        Vector3 p = a->GetTransform().Position();
        float ground = p.z <= 0 ? 0.0f : (p.z >= 4 ? 1.0f : p.z / 4);
        ASSERT_NEAR(p.y, ground, 0.25f) << "at z = " << p.z;
    }
    EXPECT_GT(a->GetTransform().Position().z, 4.0f);
}

TEST_F(NavFixture, DestinationsOffTheMeshOrInfiniteLeaveTheAgentWhereItIs) {
    ASSERT_TRUE(BakeWallLevel());
    NavAgent* a = Agent({-6, 0, -6});
    Frame();
    ASSERT_TRUE(a->SetDestination({6, 0, -6}));
    engine->RunFrames(20);
    struct Case {
        const char* what;
        Vector3 destination;
    } cases[] = {
        {"infinite", Vector3::positiveInfinity()},
        {"NaN", {std::nanf(""), 0, 0}},
        {"far off the mesh", {100, 0, 100}},
        {"far above it", {0, 30, -6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        a->SetDestination({6, 0, -6});
        engine->RunFrames(2);
        EXPECT_FALSE(a->SetDestination(c.destination));
        EXPECT_FALSE(a->HasPath());
        EXPECT_TRUE(std::isinf(a->RemainingDistance()));
        if (c.destination.IsFinite() || std::isinf(c.destination.x)) {
            EXPECT_EQ(a->Destination(), c.destination);
        }
        Vector3 before = a->GetTransform().Position();
        engine->RunFrames(60);
        // Coasts to a stop within a short distance, then stays.
        Vector3 after = a->GetTransform().Position();
        EXPECT_LT(Vector3::Distance(before, after), 1.0f);
        engine->RunFrames(30);
        EXPECT_EQ(a->GetTransform().Position(), after);
    }
}

TEST_F(NavFixture, UnreachableDestinationPlansAPartialPathToTheNearestPoint) {
    LevelGeometry g;
    // Two floors with a 3-unit gap: the far one is on the mesh but not reachable.
    g.Floor(-5, -5, 5, 5).Floor(8, -5, 18, 5);
    ASSERT_TRUE(nav->BakeFromTriangles(g.vertices, g.indices));
    NavAgent* a = Agent({0, 0, 0});
    Frame();
    ASSERT_TRUE(a->SetDestination({12, 0, 0}));
    Frame();
    EXPECT_EQ(a->PathStatus(), NavPathStatus::Partial);
    engine->RunFrames(60 * 5);
    Vector3 p = a->GetTransform().Position();
    EXPECT_GT(p.x, 4.0f);
    EXPECT_LT(p.x, 5.0f);
    EXPECT_LT(a->RemainingDistance(), 0.05f);
}

TEST_F(NavFixture, WarpAndExternalMovesKeepTheAgentOnTheMesh) {
    ASSERT_TRUE(BakeWallLevel());
    NavAgent* a = Agent({-6, 0, -6});
    Frame();
    EXPECT_TRUE(a->Warp({6, 0.5f, 6}));
    EXPECT_TRUE(Near(a->GetTransform().Position(), {6, 0, 6}, 0.15f));
    EXPECT_FALSE(a->Warp({60, 0, 60}));
    // Game code teleports the object: the agent picks it up from there.
    a->GetTransform().SetPosition({-6, 0, 6});
    a->SetDestination({-6, 0, 8});
    engine->RunFrames(120);
    EXPECT_TRUE(Near(a->GetTransform().Position(), {-6, 0, 8}, 0.3f));
}

TEST_F(NavFixture, AgentsCrossingHeadOnKeepApartAndBothArrive) {
    LevelGeometry g;
    g.Floor(-10, -3, 10, 3);
    ASSERT_TRUE(nav->BakeFromTriangles(g.vertices, g.indices));
    NavAgent* a = Agent({-6, 0, 0}, "A");
    NavAgent* b = Agent({6, 0, 0}, "B");
    Frame();
    a->SetDestination({6, 0, 0});
    b->SetDestination({-6, 0, 0});
    float closest = 100;
    for (int i = 0; i < 60 * 8; ++i) {
        Frame();
        closest = std::min(closest, Vector3::Distance(a->GetTransform().Position(), b->GetTransform().Position()));
    }
    EXPECT_GT(closest, 0.3f);
    EXPECT_TRUE(Near(a->GetTransform().Position(), {6, 0, 0}, 0.5f));
    EXPECT_TRUE(Near(b->GetTransform().Position(), {-6, 0, 0}, 0.5f));
}

TEST_F(NavFixture, AgentWithoutAMeshStaysAndReportsNoPath) {
    NavAgent* a = Agent({1, 0, 1});
    Frame();
    EXPECT_FALSE(a->SetDestination({3, 0, 3}));
    a->SetVelocity({1, 0, 0});
    engine->RunFrames(10);
    EXPECT_EQ(a->GetTransform().Position(), (Vector3{1, 0, 1}));
    EXPECT_FALSE(a->IsOnNavMesh());
    EXPECT_TRUE(std::isinf(a->RemainingDistance()));
}

TEST_F(NavFixture, ChasedDestinationsFollowTheTargetAndReplanWhenAWallCutsIn) {
    ASSERT_TRUE(BakeWallLevel());
    NavAgent* a = Agent({-3, 0, -5});
    Frame();
    // The target walks along the wall, a little every frame.
    for (int i = 0; i <= 60; ++i) {
        ASSERT_TRUE(a->SetDestination({-3.0f + i * 0.1f, 0, -2}));
        Frame();
        EXPECT_FALSE(a->PathPending());
    }
    engine->RunFrames(120);  // it runs slower than the target moved
    EXPECT_TRUE(Near(a->GetTransform().Position(), {3, 0, -2}, 0.3f));
    // Then it slips to the far side in small steps; the path's end cannot
    // slide through the wall, so the agent plans round the end instead.
    for (int i = 0; i <= 40; ++i) {
        a->SetDestination({3, 0, -2.0f + i * 0.1f});
        Frame();
        Vector3 p = a->GetTransform().Position();
        ASSERT_FALSE(InsideWall(p, 0.1f)) << "walked through the wall at " << p.x << ", " << p.z;
    }
    NavPath path = a->CurrentPath();
    ASSERT_FALSE(path.corners.empty());
    EXPECT_TRUE(Near(path.corners.back(), {3, 0, 2}, 0.15f));
    EXPECT_GT(a->RemainingDistance(), 4.0f);  // round the wall's end, not straight through
    engine->RunFrames(60 * 5);
    EXPECT_TRUE(Near(a->GetTransform().Position(), {3, 0, 2}, 0.3f));
}

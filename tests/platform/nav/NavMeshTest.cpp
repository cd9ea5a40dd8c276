/*
 * Bakes small triangle levels through the fixture's module and queries them through the static
 * NavMesh calls, which answer from the mesh baked last. Point sampling is checked for its range,
 * path finding for its three outcomes. Further tests cover queries before any bake and the effect
 * of the agent's settings on what is connected. Bake must come before the queries, and a second
 * bake in a test replaces the mesh for the calls that follow.
 */
#include <cmath>

#include "NavFixture.h"

TEST_F(NavFixture, SamplePositionFindsTheNearestPointWithinRangeOnly) {
    LevelGeometry g;
    g.Floor(-5, -5, 5, 5);
    ASSERT_TRUE(nav->BakeFromTriangles(g.vertices, g.indices));
    // The mesh edge sits about agentRadius (0.4) inside the floor edge at x = 5.
    struct Case {
        const char* what;
        Vector3 point;
        // A radius around the point. From x = 6.6 to the mesh edge near 4.5 is about 2.1, so a
        // range of 2.5 finds it and 1.5 does not.
        float range;
        bool found;
        Vector3 expected;
    } cases[] = {
        {"just above the floor", {1, 0.5f, 1}, 1.0f, true, {1, 0, 1}},
        {"beside the mesh, in range", {6.6f, 0, 0}, 2.5f, true, {4.5f, 0, 0}},
        {"beside the mesh, out of range", {6.6f, 0, 0}, 1.5f, false, {}},
        // Inside the search box but outside the sphere: 1.5 across and 1.5 up.
        {"box corner beyond the sphere", {5.9f, 1.5f, 0}, 1.6f, false, {}},
        {"far away", {50, 0, 50}, 3.0f, false, {}},
        {"infinite point", Vector3::positiveInfinity(), 3.0f, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NavMeshHit hit;
        EXPECT_EQ(NavMesh::SamplePosition(c.point, c.range, hit), c.found);
        EXPECT_EQ(hit.hit, c.found);
        if (c.found) {
            EXPECT_TRUE(Near(hit.position, c.expected, 0.2f));
            EXPECT_NEAR(hit.distance, Vector3::Distance(c.point, hit.position), 1e-4f);
            EXPECT_LE(hit.distance, c.range);
        } else {
            // A miss must leave an infinite distance, so code that compares distances without
            // looking at the flag does not take it for a near hit.
            EXPECT_TRUE(std::isinf(hit.distance));
        }
    }
}

TEST_F(NavFixture, CalculatePathReportsCompletePartialAndInvalid) {
    LevelGeometry g;
    // The second floor starts at x = 14, four units past the first one's edge at x = 10. It gets
    // its own mesh that no path can reach.
    g.Floor(-10, -10, 10, 10).Box({-5, 0, -0.2f}, {5, 2, 0.2f}).Floor(14, -2, 18, 2);
    ASSERT_TRUE(nav->BakeFromTriangles(g.vertices, g.indices));
    NavPath path;
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -4}, {0, 0, 4}, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    ASSERT_GE(path.corners.size(), 3u);  // around a wall end
    EXPECT_TRUE(Near(path.corners.front(), {0, 0, -4}, 0.15f));
    EXPECT_TRUE(Near(path.corners.back(), {0, 0, 4}, 0.15f));
    // The straight way is 8 long. Going round a wall end at x = 5 takes at least 2 * sqrt(5 * 5 +
    // 4 * 4), about 12.8.
    EXPECT_GT(path.Length(), 12.0f);
    for (size_t i = 1; i < path.corners.size(); ++i) {
        // No leg crosses the wall: each leg stays on one side or passes an end.
        Vector3 a = path.corners[i - 1], b = path.corners[i];
        if ((a.z < 0) != (b.z < 0)) {
            // The fraction of the leg at which z is zero. A leg from (0, 0, -4) to (6, 0, 2) gives
            // t = 4 / 6 and x = 4, which is inside the wall and would fail. The signs differ, so
            // the divisor cannot be zero.
            float t = a.z / (a.z - b.z);
            EXPECT_GT(std::fabs(a.x + (b.x - a.x) * t), 5.0f);
        }
    }

    // An unreachable goal that lies on the mesh still returns true, so callers must read the
    // status. The path ends on the first floor, short of the gap.
    ASSERT_TRUE(NavMesh::CalculatePath({0, 0, -4}, {16, 0, 0}, path));
    EXPECT_EQ(path.status, NavPathStatus::Partial);
    EXPECT_LT(path.corners.back().x, 10.0f);

    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, -4}, {40, 0, 0}, path));
    EXPECT_EQ(path.status, NavPathStatus::Invalid);
    // The same path object held corners from the partial result, so a failed call has to clear
    // them.
    EXPECT_TRUE(path.corners.empty());
    EXPECT_FALSE(NavMesh::CalculatePath(Vector3::positiveInfinity(), {0, 0, 4}, path));
}

TEST_F(NavFixture, QueriesWithoutAMeshReportNothing) {
    NavMeshHit hit;
    NavPath path;
    EXPECT_FALSE(NavMesh::IsBaked());
    EXPECT_FALSE(NavMesh::SamplePosition({0, 0, 0}, 10, hit));
    EXPECT_FALSE(NavMesh::CalculatePath({0, 0, 0}, {1, 0, 0}, path));
    LevelGeometry empty;
    EXPECT_FALSE(nav->BakeFromTriangles(empty.vertices, empty.indices));
    EXPECT_TRUE(log.Contains("no geometry", LogLevel::Warning));
}

TEST_F(NavFixture, AgentSizeSettingsShapeTheMesh) {
    LevelGeometry g;
    // A step of 0.3: climbable for the default agent, not for one that climbs 0.1.
    g.Floor(-5, -5, 0, 5).Floor(0, -5, 5, 5, 0.3f);
    NavPath path;
    ASSERT_TRUE(nav->BakeFromTriangles(g.vertices, g.indices));
    ASSERT_TRUE(NavMesh::CalculatePath({-3, 0, 0}, {3, 0.3f, 0}, path));
    EXPECT_EQ(path.status, NavPathStatus::Complete);
    NavBuildSettings low;
    // Below the 0.3 step, so the two floors are no longer joined and the same query drops from
    // complete to partial.
    low.agentClimb = 0.1f;
    ASSERT_TRUE(nav->BakeFromTriangles(g.vertices, g.indices, low));
    ASSERT_TRUE(NavMesh::CalculatePath({-3, 0, 0}, {3, 0.3f, 0}, path));
    EXPECT_EQ(path.status, NavPathStatus::Partial);
}

#pragma once
// A headless engine with the navigation module and helpers that build level
// geometry as plain triangles: floors (quads facing up) and solid boxes.
#include <memory>
#include <vector>

#include "support/EngineFixture.h"
#include "platform/nav/NavAgent.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavTypes.h"
#include "platform/nav/NavigationSystem.h"

struct LevelGeometry {
    std::vector<Vector3> vertices;
    std::vector<int> indices;

    // A floor rectangle at height y, from (x0, z0) to (x1, z1), facing up.
    LevelGeometry& Floor(float x0, float z0, float x1, float z1, float y = 0.0f) {
        int b = static_cast<int>(vertices.size());
        vertices.insert(vertices.end(), {{x0, y, z0}, {x1, y, z0}, {x1, y, z1}, {x0, y, z1}});
        // Wound so that (b - a) x (c - a) points up.
        indices.insert(indices.end(), {b, b + 2, b + 1, b, b + 3, b + 2});
        return *this;
    }
    // A solid box from min to max, every face facing out.
    LevelGeometry& Box(Vector3 lo, Vector3 hi) {
        int b = static_cast<int>(vertices.size());
        for (int i = 0; i < 8; ++i)
            vertices.push_back({(i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z});
        const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
        for (auto& f : faces) {
            indices.insert(indices.end(), {b + f[0], b + f[1], b + f[2], b + f[0], b + f[2], b + f[3]});
        }
        return *this;
    }
};

class NavFixture : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterNavTypes();
        engine->AddModule(std::make_unique<NavigationSystem>());
        nav = engine->Module<NavigationSystem>();
    }

    // A 20 x 20 floor with a wall across the middle (x from -5 to 5 at z = 0).
    bool BakeWallLevel() {
        LevelGeometry g;
        g.Floor(-10, -10, 10, 10).Box({-5, 0, -0.2f}, {5, 2, 0.2f});
        return nav->BakeFromTriangles(g.vertices, g.indices);
    }

    NavAgent* Agent(Vector3 at, const std::string& name = "Agent") {
        SceneObject* o = engine->CreateObject(name);
        o->GetTransform().SetPosition(at);
        return o->AddComponent<NavAgent>();
    }

    NavigationSystem* nav = nullptr;
};

inline ::testing::AssertionResult Near(Vector3 a, Vector3 b, float tol) {
    if ((a - b).Magnitude() <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not within " << tol
                                         << " of (" << b.x << ", " << b.y << ", " << b.z << ")";
}

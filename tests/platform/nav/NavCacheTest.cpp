// Baked meshes kept on disk: an unchanged level loads its kept mesh, a
// changed level or changed settings bake anew, and bad files or folders cost
// a warning and a bake, never the mesh.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "NavFixture.h"
#include "platform/nav/NavMeshData.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/scene/ProcessState.h"

namespace fs = std::filesystem;

namespace {
using Source = NavigationSystem::MeshSource;

// Binary mode keeps the bytes exact, which matters because tests flip, cut and compare whole
// files. A path that cannot be opened gives an empty string, not an error.
std::string ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
// Replaces whatever the path held. The stream closes when the function returns, so a bake that
// follows reads the complete bytes.
void WriteAll(const fs::path& p, const std::string& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// The corners of a few paths across the wall level, to compare two meshes by.
std::vector<Vector3> Probe() {
    // If any of the paths cannot be calculated the result is empty, so an empty list means failure
    // and callers have to rule it out before comparing two lists. A partial path still adds its
    // corners.
    std::vector<Vector3> all;
    // Each straight line between these ends passes through the origin, which lies inside the wall.
    // The paths therefore have to bend round a wall end, and their corners depend on the wall's
    // shape and not just on the floor.
    const Vector3 ends[][2] = {{{0, 0, -4}, {0, 0, 4}}, {{-8, 0, -8}, {8, 0, 8}}, {{7, 0, 3}, {-7, 0, -3}}};
    for (auto& e : ends) {
        NavPath p;
        if (!NavMesh::CalculatePath(e[0], e[1], p)) return {};
        all.insert(all.end(), p.corners.begin(), p.corners.end());
    }
    return all;
}

class NavCacheTest : public NavFixture {
protected:
    void SetUp() override {
        NavFixture::SetUp();
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process id keep runs that share a temporary directory apart. Clearing
        // the path first matters because process ids come round again, and a leftover mesh would
        // turn an expected bake into a cache hit.
        root = fs::path(::testing::TempDir()) /
               ("nav-cache-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        // Only the parent is created here. The cache folder does not exist yet, so the first bake
        // also covers making it.
        folder = root / "cache";
        nav->SetCacheFolder(folder);
        wall.Floor(-10, -10, 10, 10).Box({-5, 0, -0.2f}, {5, 2, 0.2f});
    }
    void TearDown() override {
        // The base teardown runs before the folder is removed, the reverse of the order in SetUp.
        // The error_code overload lets a failed removal pass without throwing out of the teardown.
        NavFixture::TearDown();
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    // The label stays "wall", so repeated calls compete for the same kept mesh. Tests that change
    // the geometry under that label call BakeFromTriangles themselves.
    bool BakeWall(const NavBuildSettings& s = {}) { return nav->BakeFromTriangles(wall.vertices, wall.indices, s, "wall"); }
    // Every file in the cache folder.
    std::vector<fs::path> Files() const {
        std::vector<fs::path> out;
        std::error_code ec;
        // With the error_code forms a missing folder gives an empty list instead of an exception.
        // Directory order is unspecified, so comparing whole lists is sound just when one file is
        // expected.
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) out.push_back(it->path());
        return out;
    }
    // Uses EXPECT because the ASSERT macros return from the function without a value and so need a
    // void one. With no file it returns an empty path, and with several it records a failure and
    // returns the first listed.
    fs::path OnlyFile() const {
        auto files = Files();
        EXPECT_EQ(files.size(), 1u);
        return files.empty() ? fs::path{} : files.front();
    }

    fs::path root, folder;
    LevelGeometry wall;
};

TEST_F(NavCacheTest, AnUnchangedLevelLoadsTheKeptMeshWithTheSamePolygonsAndPaths) {
    ASSERT_TRUE(BakeWall());
    EXPECT_EQ(nav->LastMeshSource(), Source::Baked);
    int polys = nav->Data()->PolyCount();
    std::vector<Vector3> paths = Probe();
    ASSERT_FALSE(paths.empty());
    fs::path file = OnlyFile();
    EXPECT_EQ(file.extension(), ".navmesh");

    // A later start: the module has nothing in memory, only the folder.
    nav->Clear();
    // Read after Clear, so the later comparison shows that loading from the cache itself raises
    // the version. Users of the mesh can then notice a loaded mesh just as they notice a baked
    // one.
    int version = nav->MeshVersion();
    ASSERT_TRUE(BakeWall());
    EXPECT_EQ(nav->LastMeshSource(), Source::Cache);
    EXPECT_GT(nav->MeshVersion(), version);
    EXPECT_EQ(nav->Data()->PolyCount(), polys);
    std::vector<Vector3> again = Probe();
    ASSERT_EQ(again.size(), paths.size());
    // Corners are compared exactly, without a tolerance: a mesh loaded from disk must answer like
    // the one that was saved.
    for (size_t i = 0; i < paths.size(); ++i) EXPECT_EQ(again[i], paths[i]) << "corner " << i;
    EXPECT_EQ(Files(), std::vector<fs::path>{file});  // no temporary left behind
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(NavCacheTest, ChangedGeometryOrSettingsBakeAnewAndReplaceTheKeptMesh) {
    struct Case {
        const char* what;
        LevelGeometry geometry;
        NavBuildSettings settings;
    };
    // Starts from the defaults and applies one change, so each settings case differs from BakeWall
    // in a single field and a cache hit would point at that field.
    auto settings = [](auto change) {
        NavBuildSettings s;
        change(s);
        return s;
    };
    LevelGeometry moved;
    // The same wall shifted by one along z, from -0.2..0.2 to 0.8..1.2. Vertex and index counts
    // stay equal, so a key made from counts alone would wrongly hit.
    moved.Floor(-10, -10, 10, 10).Box({-5, 0, 0.8f}, {5, 2, 1.2f});
    LevelGeometry extra = wall;
    extra.Box({6, 0, 6}, {7, 2, 7});
    Case cases[] = {
        {"wall moved by one", moved, {}},
        {"a box added", extra, {}},
        {"wider agent", wall, settings([](NavBuildSettings& s) { s.agentRadius = 0.6f; })},
        {"lower climb", wall, settings([](NavBuildSettings& s) { s.agentClimb = 0.2f; })},
        {"finer cells", wall, settings([](NavBuildSettings& s) { s.cellSize = 0.15f; })},
        {"flatter walkable slope", wall, settings([](NavBuildSettings& s) { s.agentSlope = 30.0f; })},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case kept. Otherwise the wall bake would start from a folder
        // holding another case's mesh.
        fs::remove_all(folder);
        ASSERT_TRUE(BakeWall());
        fs::path before = OnlyFile();
        // Same label, different input: this must miss, and then take the place of the wall's file.
        ASSERT_TRUE(nav->BakeFromTriangles(c.geometry.vertices, c.geometry.indices, c.settings, "wall"));
        EXPECT_EQ(nav->LastMeshSource(), Source::Baked);
        // Two things are checked here: OnlyFile fails if the old file is still present, and the
        // changed name shows that the file name depends on the input as well as on the label.
        fs::path after = OnlyFile();
        EXPECT_NE(after, before) << "the old level's mesh was kept beside the new one";
        // Repeating the changed bake proves that the new mesh was really stored and can be found
        // under its new key.
        ASSERT_TRUE(nav->BakeFromTriangles(c.geometry.vertices, c.geometry.indices, c.settings, "wall"));
        EXPECT_EQ(nav->LastMeshSource(), Source::Cache);
    }
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(NavCacheTest, EachLabelKeepsItsOwnMesh) {
    LevelGeometry other;
    other.Floor(-3, -3, 3, 3);
    // A label that starts like another: writing the shorter one's mesh must not take it for its own.
    ASSERT_TRUE(nav->BakeFromTriangles(other.vertices, other.indices, {}, "wall-2"));
    // Saving "wall" clears out older meshes of that label. If it matched by prefix alone it would
    // delete the "wall-2" file too, and the count below would be 1.
    ASSERT_TRUE(BakeWall());
    EXPECT_EQ(Files().size(), 2u);
    ASSERT_TRUE(BakeWall());
    EXPECT_EQ(nav->LastMeshSource(), Source::Cache);
    // The count of files does not tell whose they are, so the longer label is loaded again after
    // the shorter one was written.
    ASSERT_TRUE(nav->BakeFromTriangles(other.vertices, other.indices, {}, "wall-2"));
    EXPECT_EQ(nav->LastMeshSource(), Source::Cache);
}

TEST_F(NavCacheTest, BadFilesAreIgnoredWithAWarningAndReplaced) {
    LevelGeometry other;
    other.Floor(-3, -3, 3, 3);
    ASSERT_TRUE(nav->BakeFromTriangles(other.vertices, other.indices, {}, "other"));
    // A complete, valid cache file for different geometry, read before the folder is emptied. It
    // later stands under the wall's file name, where just the key stored inside can expose it.
    const std::string otherFile = ReadAll(OnlyFile());
    fs::remove_all(folder);

    struct Case {
        const char* what;
        // A plain function pointer is enough because none of the lambdas captures anything. Both
        // byte strings are passed in, and each case uses what it needs.
        std::string (*damage)(const std::string& good, const std::string& other);
        const char* why;
    } cases[] = {
        {"one byte of the mesh flipped",
         [](const std::string& g, const std::string&) {
             std::string s = g;
             // Flips one bit and leaves the length alone, so a size check cannot notice the
             // damage.
             s[s.size() / 2] = static_cast<char>(s[s.size() / 2] ^ 0x40);
             return s;
         },
         "checksum"},
        {"cut short", [](const std::string& g, const std::string&) { return g.substr(0, g.size() - 100); }, "truncated"},
        {"header only", [](const std::string& g, const std::string&) { return g.substr(0, 40); }, "truncated"},
        {"empty", [](const std::string&, const std::string&) { return std::string(); }, "shorter than its header"},
        {"someone else's file",
         [](const std::string&, const std::string&) { return std::string(64, 'x'); },
         "not a navigation mesh cache file"},
        {"another level's mesh under this name", [](const std::string&, const std::string& o) { return o; },
         "other geometry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two cases expect "truncated", so a warning left from the previous one could satisfy the
        // next.
        log.Clear();
        // Bakes in the first round; later rounds load the file that the previous case ended with.
        // Either way the file holds good bytes before it is damaged.
        ASSERT_TRUE(BakeWall());
        std::vector<Vector3> paths = Probe();
        fs::path file = OnlyFile();
        const std::string good = ReadAll(file);
        WriteAll(file, c.damage(good, otherFile));

        nav->Clear();
        ASSERT_TRUE(BakeWall());
        EXPECT_EQ(nav->LastMeshSource(), Source::Baked);
        EXPECT_EQ(Probe(), paths);
        EXPECT_TRUE(log.Contains(file.string(), LogLevel::Warning));
        EXPECT_TRUE(log.Contains(c.why, LogLevel::Warning));
        // Comparing byte for byte also requires that baking the same input twice writes an
        // identical file.
        EXPECT_EQ(ReadAll(file), good) << "the bad file was not replaced";
        ASSERT_TRUE(BakeWall());
        EXPECT_EQ(nav->LastMeshSource(), Source::Cache);
    }
}

TEST_F(NavCacheTest, AnUnwritableFolderStillBakesAndSaysSo) {
    // A plain file where a folder should be: no one, not even root, can make the folder.
    WriteAll(root / "blocked", "not a folder");
    nav->SetCacheFolder(root / "blocked" / "cache");
    // The second round starts with a cleared log and no mesh in memory. It shows that the failure
    // is reported again on a later start and that nothing was kept in between.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        log.Clear();
        nav->Clear();
        ASSERT_TRUE(BakeWall());
        EXPECT_EQ(nav->LastMeshSource(), Source::Baked);
        EXPECT_FALSE(Probe().empty());
        EXPECT_TRUE(log.Contains("cannot keep the mesh", LogLevel::Warning));
        EXPECT_TRUE(log.Contains((root / "blocked").string(), LogLevel::Warning));
    }
}

TEST_F(NavCacheTest, WithoutAFolderNothingIsKept) {
    nav->SetCacheFolder({});
    ASSERT_TRUE(BakeWall());
    ASSERT_TRUE(BakeWall());
    EXPECT_EQ(nav->LastMeshSource(), Source::Baked);
    // Files still looks at the folder chosen in SetUp, which no bake has created here, so the
    // listing comes back empty.
    EXPECT_TRUE(Files().empty());
    EXPECT_TRUE(NavigationSystem::DefaultCacheFolder().empty()) << "tests must not write into a real data folder";
}

TEST_F(NavCacheTest, TheDefaultFolderReachesNewModulesUntilAProcessReset) {
    // The default is set before the module is constructed, because a new module picks it up then.
    // The fixture's own module already exists and has its folder set explicitly.
    NavigationSystem::SetDefaultCacheFolder(folder);
    NavigationSystem fresh;
    EXPECT_EQ(fresh.CacheFolder(), folder);
    // Besides being under test, this keeps the default from leaking into later tests in the
    // process. The check above is an EXPECT, so the reset runs even if that check fails.
    ResetProcessState();
    EXPECT_TRUE(NavigationSystem::DefaultCacheFolder().empty());
    EXPECT_TRUE(NavigationSystem().CacheFolder().empty());
}

// The scene bake keys on the colliders' world triangles: moving one misses.
TEST_F(NavCacheTest, ASceneBakeMissesWhenAColliderMoves) {
    RegisterPhysicsTypes();
    SceneObject* ground = engine->CreateObject("Ground");
    // Half the height of 1 below zero puts the top face at y = 0. The block, 2 high and centred at
    // y = 1, then stands exactly on it.
    ground->GetTransform().SetPosition({0, -0.5f, 0});
    ground->AddComponent<BoxCollider>()->SetSize({20, 1, 20});
    SceneObject* block = engine->CreateObject("Block");
    block->GetTransform().SetPosition({0, 1, 0});
    block->AddComponent<BoxCollider>()->SetSize({10, 2, 0.4f});
    ASSERT_TRUE(nav->Bake());
    EXPECT_EQ(nav->LastMeshSource(), Source::Baked);
    ASSERT_TRUE(nav->Bake());
    EXPECT_EQ(nav->LastMeshSource(), Source::Cache);
    block->GetTransform().SetPosition({0, 1, 3});
    ASSERT_TRUE(nav->Bake());
    EXPECT_EQ(nav->LastMeshSource(), Source::Baked);
    // The moved scene replaced the earlier mesh instead of adding a second file, so both scene
    // bakes share one label.
    EXPECT_EQ(Files().size(), 1u);
}

// Packed tiles are checked against their own header before Detour reads them.
TEST_F(NavCacheTest, LoadRefusesABlobShorterThanItsHeaderSays) {
    std::vector<unsigned char> blob;
    std::string error;
    ASSERT_TRUE(NavMeshData::Bake(wall.vertices, wall.indices, {}, blob, error)) << error;
    NavMeshData data;
    ASSERT_TRUE(data.Load(blob.data(), blob.size(), {}, error)) << error;
    int polys = data.PolyCount();
    // The true size of the half is passed to Load, so the refusal has to come from comparing it
    // with what the header claims.
    std::vector<unsigned char> cut(blob.begin(), blob.begin() + blob.size() / 2);
    EXPECT_FALSE(data.Load(cut.data(), cut.size(), {}, error));
    EXPECT_NE(error.find("header"), std::string::npos) << error;
    std::vector<unsigned char> foreign = blob;
    // The length is right this time and just the first byte is wrong, so the message must speak of
    // the format and not of the size.
    foreign[0] ^= 0xff;
    EXPECT_FALSE(data.Load(foreign.data(), foreign.size(), {}, error));
    EXPECT_NE(error.find("format"), std::string::npos) << error;
    EXPECT_EQ(data.PolyCount(), polys);  // the mesh it had stays
    NavMeshHit hit;
    // The unchanged count alone could hide a broken mesh, so a query is run as well. The point (1,
    // 0, 1) is clear of the wall face at z = 0.2 even with the agent's radius of 0.4 added.
    EXPECT_TRUE(data.Sample({1, 0, 1}, 1.0f, hit));
}
}  // namespace

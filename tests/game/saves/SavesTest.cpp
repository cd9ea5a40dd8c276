// Saved scenes: a round trip of a full scene, damaged and foreign files that
// load what they can without being touched, and slot names that cannot reach
// outside the saves folder.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ai/EnemyHealth.h"
#include "ai/GroupIdentity.h"
#include "ai/GroupManager.h"
#include "ai/GroupRelations.h"
#include "ai/State.h"
#include "ai/StateController.h"
#include "platform/physics/PhysicsBody.h"
#include "platform/scene/Template.h"
#include "platform/store/Prefs.h"
#include "saves/SceneSaves.h"
#include "spawner/Freeze.h"
#include "support/NpcWorld.h"

namespace fs = std::filesystem;

namespace {
// Places objects, saves them, disturbs the scene, loads the file and compares what came back.
// Prints copies the facts worth comparing into plain values, so a test can hold them across a load
// that replaces the objects. Write bypasses Save to put any text into a slot, and Bytes reads it
// back to show that a load left it alone. The saves folder and the static relation table are
// shared by the steps of a test, so each check depends on the saves, clears and sets before it.
const char* const kProps[] = {"templates/props/wooden_crate", "templates/props/red_barrel", "templates/props/ball",
                              "templates/props/plank",        "templates/props/traffic_cone", "templates/props/metal_crate"};

// What a round trip must keep of one object.
struct Print {
    // The fields are held by value, so a print outlives the object it was taken from.
    std::string templateId;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale;
    // Stays -1 for an object without a GroupIdentity. The tests place objects only in groups from
    // 0 up, so a lost group shows as a difference.
    int group = -1;
    bool frozen = false;
};

class Saves : public NpcWorld {
protected:
    void SetUp() override {
        NpcWorld::SetUp();
        SetUpWorld(200);
        SceneObject* gc = engine->CreateObject("GameController");
        gc->SetTag("GameController");
        // Place reaches the manager through GroupManager::Instance, so it has to exist before the
        // first object is placed.
        gc->AddComponent<GroupManager>();
        std::error_code ec;
        fs::remove_all(SceneSaves::Folder(), ec);
    }
    SceneObject* Place(const std::string& id, Vector3 at, int group) {
        auto* t = engine->Assets().Load<Template>(id);
        EXPECT_NE(t, nullptr) << id;
        // The yaw follows from x: neighbours 5 units apart differ by 35 degrees, so a rotation
        // that is lost or mixed up shows in the comparison. An object at x = 0 is not turned.
        SceneObject* o = Instantiate(t, at, Quaternion::Euler(0, at.x * 7, 0));
        GroupManager::Instance->AddToGroup(group, o);
        return o;
    }
    // Prints come in the order in which FindObjectsOfType gives the marks. The round trip compares
    // them index by index, so a load has to bring the objects back in the same order.
    std::vector<Print> Prints() {
        std::vector<Print> out;
        for (SavedTemplate* m : engine->FindObjectsOfType<SavedTemplate>()) {
            SceneObject& o = m->Owner();
            // Only active roots count; a marked object that hangs under another one gets no print
            // of its own.
            if (o.Parent() || !o.ActiveInHierarchy()) continue;
            Print p{m->id, o.GetTransform().Position(), o.GetTransform().Rotation(), o.GetTransform().LocalScale()};
            if (auto* g = o.GetComponent<GroupIdentity>()) p.group = g->ID;
            if (auto* f = o.GetComponent<Freeze>()) p.frozen = f->isFreeze;
            out.push_back(p);
        }
        return out;
    }
    static std::string Bytes(const fs::path& f) {
        // Binary mode keeps line ends as they are, so the comparison is byte for byte.
        std::ifstream in(f, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // The slot is used as the file name unchanged, so it must already be a legal one. The folder
    // is created here because SetUp removes it.
    fs::path Write(const std::string& slot, const std::string& text) {
        fs::create_directories(SceneSaves::Folder());
        fs::path f = SceneSaves::Folder() / (slot + ".json");
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned.
        std::ofstream(f, std::ios::binary) << text;
        return f;
    }
};

TEST_F(Saves, AThreeHundredObjectSceneComesBackExactly) {
    for (int i = 0; i < 250; ++i) {
        // Two layers of 125 props in rows of 25. For i = 130 that gives x = -60 + 5 * 5 = -35, y =
        // 0.6 + 2 = 2.6, z = -50 + 5 * 9 = -5 and group 1.
        SceneObject* o = Place(kProps[i % 6], {-60.0f + (i % 25) * 5.0f, 0.6f + (i / 125) * 2.0f, -50.0f + (i / 25 % 10) * 9.0f}, i % 3);
        // The steps 7 and 5 share no factor, so some objects, such as 0 and 35, are both scaled
        // and frozen.
        if (i % 7 == 0) o->GetTransform().SetLocalScale({1.5f, 1.5f, 1.5f});
        if (i % 5 == 0) {
            auto* f = o->AddComponent<Freeze>();
            // No frame has run since the component was added, so Initialize is called by hand
            // before the freeze.
            f->Initialize();
            f->FreezeObject(false);
        }
    }
    // The NPCs start at z = 60, clear of the props, whose last row is at -50 + 9 * 9 = 31. For i =
    // 17 this places a rifleman at x = 25, z = 64 in group 2.
    for (int i = 0; i < 50; ++i)
        Place(i % 2 ? "templates/npc/rifleman" : "templates/npc/brawler", {-45.0f + (i % 10) * 10.0f, 0, 60.0f + (i / 10) * 4.0f}, i % 3);
    engine->RunFrames(3, 1.0f / 60.0f);
    // Taken after the frames and right before the save, with no frame in between, so any movement
    // so far is in both the prints and the file.
    const std::vector<Print> before = Prints();
    ASSERT_EQ(before.size(), 300u);

    SceneSaves::SaveResult saved = SceneSaves::Save(*engine, "fort");
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(saved.objects, 300);
    EXPECT_FALSE(saved.thumbnail) << "a headless run draws no thumbnail";
    EXPECT_EQ(fs::path(saved.file).parent_path(), SceneSaves::Folder());

    // Blow part of it away and move the rest, then load.
    std::vector<SceneObject*> now;
    // The roots are collected first and destroyed in a second loop, so no object goes away while
    // the marks are being walked.
    for (SavedTemplate* m : engine->FindObjectsOfType<SavedTemplate>())
        if (!m->Owner().Parent()) now.push_back(&m->Owner());
    for (std::size_t i = 0; i < now.size(); ++i) {
        // Objects at odd indices are destroyed and those at even indices are piled up at one
        // point, so the load must both remake missing objects and undo moves.
        if (i % 2)
            engine->DestroyNow(now[i]);
        else
            now[i]->GetTransform().SetPosition({0, 50, 0});
    }
    // This ball is not in the file. If the load kept it, the count below would be 301.
    Place("templates/props/ball", {0, 3, 0}, 1);

    SceneSaves::LoadReport loaded = SceneSaves::Load(*engine, "fort");
    EXPECT_TRUE(loaded.read);
    EXPECT_EQ(loaded.placed, 300);
    EXPECT_TRUE(loaded.skipped.empty()) << loaded.Message();
    const std::vector<Print> after = Prints();
    ASSERT_EQ(after.size(), before.size()) << "the objects of the scene before the load are gone";
    for (std::size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE("object " + std::to_string(i) + " " + before[i].templateId);
        EXPECT_EQ(after[i].templateId, before[i].templateId);
        EXPECT_LT(Vector3::Distance(after[i].position, before[i].position), 1e-4f);
        // A quaternion and its negative are the same rotation, hence the absolute value. This line
        // bounds the product from above and the next from below; a product of 1 - 1e-4 corresponds
        // to a turn of about 1.6 degrees.
        EXPECT_LT(std::fabs(Quaternion::Dot(after[i].rotation, before[i].rotation)) - 1.0f, 1e-4f);
        EXPECT_GT(std::fabs(Quaternion::Dot(after[i].rotation, before[i].rotation)), 1.0f - 1e-4f);
        EXPECT_LT(Vector3::Distance(after[i].scale, before[i].scale), 1e-4f);
        EXPECT_EQ(after[i].group, before[i].group);
        EXPECT_EQ(after[i].frozen, before[i].frozen);
    }
}

TEST_F(Saves, HealthStateAndRelationsComeBack) {
    SceneObject* npc = Place("templates/npc/rifleman", {0, 0, 0}, 2);
    engine->RunFrames(2, 1.0f / 60.0f);
    // Set after the frames and saved without another one, so nothing in between can change the
    // number.
    npc->GetComponent<EnemyAI::EnemyHealth>()->health = 37;
    auto* brain = npc->GetComponent<EnemyAI::StateController>();
    ASSERT_NE(brain->currentState.Get(), nullptr);
    // The id is copied into a string now, because the load replaces this NPC.
    const std::string stateId = brain->currentState->Id();
    GroupRelations::Set(0, 2, Relation::Allied);
    GroupRelations::Set(1, 2, Relation::Neutral);
    ASSERT_TRUE(SceneSaves::Save(*engine, "mixed").ok);

    // Clearing makes each pair hostile again, so the ally and neutral read below must come from
    // the file.
    GroupRelations::Clear();
    ASSERT_TRUE(SceneSaves::Load(*engine, "mixed").read);
    EXPECT_EQ(GroupRelations::Get(2, 0), Relation::Allied);
    EXPECT_EQ(GroupRelations::Get(1, 2), Relation::Neutral);
    // This pair was not set before the save and has to stay hostile.
    EXPECT_EQ(GroupRelations::Get(0, 1), Relation::Hostile);
    auto marks = engine->FindObjectsOfType<SavedTemplate>();
    SceneObject* back = nullptr;
    // One object was placed in this test, so the root found here is the NPC that was loaded.
    for (SavedTemplate* m : marks)
        if (!m->Owner().Parent()) back = &m->Owner();
    ASSERT_NE(back, nullptr);
    EXPECT_NE(back, npc);
    EXPECT_FLOAT_EQ(back->GetComponent<EnemyAI::EnemyHealth>()->health, 37);
    EXPECT_EQ(back->GetComponent<EnemyAI::StateController>()->currentState->Id(), stateId);

    // A file saved with every pair hostile puts the default table back.
    GroupRelations::Clear();
    ASSERT_TRUE(SceneSaves::Save(*engine, "plain").ok);
    // Changed after the save, so the load has to undo it, not merely leave the table alone.
    GroupRelations::Set(0, 1, Relation::Allied);
    SceneSaves::Load(*engine, "plain");
    EXPECT_TRUE(GroupRelations::AllHostile());
}

TEST_F(Saves, DamagedOrForeignFilesLoadWhatTheyCanAndStayUntouched) {
    // A good object to stand beside the bad ones: where it is counted as placed, the loader went
    // on past its faulty neighbour.
    const std::string crate = R"({"template":"templates/props/wooden_crate","position":[1,1,1]})";
    struct Case {
        const char* what;
        std::string text;
        bool read;
        int placed;
        const char* skippedPath;  // a JSON path the report and the log name ("" for none)
    };
    // Where read is false the whole file is refused; in the other rows only the faulty part is
    // dropped. In "missing template" the crate at index 0 is placed and index 1 is skipped, so
    // placed is 1 and the path is /objects/1/template. A newer version is reported, yet its
    // objects still load.
    const Case cases[] = {
        {"cut short", R"({"version":1,"objects":[)" + crate, false, 0, ""},
        {"not an object", "[1,2,3]", false, 0, "/"},
        {"empty", "", false, 0, ""},
        {"newer version", R"({"version":7,"future":{"x":1},"objects":[)" + crate + "]}", true, 1, "/version"},
        {"missing template",
         R"({"version":1,"objects":[)" + crate + R"(,{"template":"templates/props/gone","position":[0,0,0]}]})", true, 1,
         "/objects/1/template"},
        {"template outside the assets",
         R"({"version":1,"objects":[{"template":"../../etc/passwd","position":[0,0,0]}]})", true, 0, "/objects/0/template"},
        {"bad position", R"({"version":1,"objects":[{"template":"templates/props/ball","position":"here"},)" + crate + "]}",
         true, 1, "/objects/0/position"},
        {"zero rotation",
         R"({"version":1,"objects":[{"template":"templates/props/ball","position":[0,1,0],"rotation":[0,0,0,0]}]})", true,
         0, "/objects/0/rotation"},
        {"huge number", R"({"version":1,"objects":[{"template":"templates/props/ball","position":[1e300,0,0]}]})", true, 0,
         "/objects/0/position"},
        {"bad group", R"({"version":1,"objects":[{"template":"templates/props/ball","position":[0,1,0],"group":-3}]})",
         true, 0, "/objects/0/group"},
        {"objects not a list", R"({"version":1,"objects":{"a":1}})", true, 0, "/objects"},
        {"bad relation", R"({"version":1,"relations":[[0,0,"ally"],[0,1,"friends"]],"objects":[]})", true, 0,
         "/relations/0"},
        {"object not an object", R"({"version":1,"objects":[7,)" + crate + "]}", true, 1, "/objects/0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Gives the scene something to lose, so an unreadable file can be seen to leave it in
        // place.
        Place("templates/props/plank", {5, 1, 5}, 0);
        const fs::path f = Write("broken", c.text);
        const std::string bytes = Bytes(f);
        // Cleared for each row, so a warning from an earlier one cannot satisfy the check below.
        log.Clear();
        SceneSaves::LoadReport r = SceneSaves::Load(*engine, "broken");
        EXPECT_EQ(r.read, c.read);
        EXPECT_EQ(r.placed, c.placed);
        EXPECT_EQ(Bytes(f), bytes) << "loading never writes the file";
        EXPECT_FALSE(r.Message().empty());
        if (!c.read) {
            EXPECT_FALSE(r.skipped.empty());
            EXPECT_FALSE(Prints().empty()) << "an unreadable file leaves the scene as it was";
        }
        if (*c.skippedPath) {
            bool named = false;
            // rfind from position 0 asks whether the entry starts with the path. One match is
            // enough, so a file may report more than the path named in its row.
            for (const std::string& s : r.skipped) named |= s.rfind(c.skippedPath, 0) == 0;
            EXPECT_TRUE(named) << r.Message();
            EXPECT_TRUE(log.Contains(f.string() + ": " + c.skippedPath)) << "the warning names the file and the path";
        }
    }
}

TEST_F(Saves, SlotNamesStayInsideTheSavesFolder) {
    struct Case {
        std::string name;
        const char* file;  // nullptr: refused
    };
    // The literal "\xff\xfe" is split from "ab" because a and b are hex digits and would be read
    // as part of the escape. The name with a zero byte is given its length of 5, or it would end
    // at "nul".
    const Case cases[] = {
        {"../x", "___x"},
        {"/abs", "_abs"},
        {"a/b", "a_b"},
        {"..", nullptr},
        {"", nullptr},
        {"...///", nullptr},
        {std::string(300, 'a'), nullptr},  // checked below: cut to the limit
        {"\xff\xfe" "ab", "__ab"},
        {"a:b*c?\"<>|\\", "a_b_c______"},
        {std::string("nul\0x", 5), "nul_x"},
        {".hidden", "_hidden"},
        {"My Fort-2", "My_Fort-2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows show one underscore for each byte that is not allowed, so the six characters
        // after "a:b*c" give six of them. A name made of nothing but dots and slashes is refused,
        // while a leading dot before other text is replaced.
        auto file = SceneSaves::FileNameFor(c.name);
        // The long name is recognised by its length before the refusal branch, since its row also
        // holds nullptr. Its result is built from kMaxFileNameBytes, so the test follows the limit
        // if that changes.
        if (c.name.size() == 300) {
            ASSERT_TRUE(file);
            EXPECT_EQ(*file, std::string(SceneSaves::kMaxFileNameBytes, 'a'));
        } else if (!c.file) {
            EXPECT_FALSE(file);
            // Save has to refuse the same names as FileNameFor; the rest of the loop would need a
            // file.
            EXPECT_FALSE(SceneSaves::Save(*engine, c.name).ok);
            continue;
        } else {
            ASSERT_TRUE(file);
            EXPECT_EQ(*file, c.file);
        }
        SceneSaves::SaveResult r = SceneSaves::Save(*engine, c.name);
        ASSERT_TRUE(r.ok) << r.error;
        EXPECT_EQ(fs::path(r.file).parent_path(), SceneSaves::Folder());
        EXPECT_TRUE(fs::is_regular_file(r.file));
    }
    // Display names keep what the player typed (made valid UTF-8).
    bool found = false;
    // The cleaned file name finds the slot, and the name beside it must still have the space that
    // became an underscore in the file name.
    for (const SceneSaves::SlotInfo& s : SceneSaves::List())
        if (s.fileName == "My_Fort-2") found = s.name == "My Fort-2";
    EXPECT_TRUE(found);
}

TEST_F(Saves, DeletingASlotRemovesItFromTheList) {
    ASSERT_TRUE(SceneSaves::Save(*engine, "one").ok);
    ASSERT_TRUE(SceneSaves::Save(*engine, "two").ok);
    EXPECT_EQ(SceneSaves::List().size(), 2u);
    EXPECT_TRUE(SceneSaves::Delete("one"));
    // The second call finds nothing to remove and says so by returning false.
    EXPECT_FALSE(SceneSaves::Delete("one"));
    ASSERT_EQ(SceneSaves::List().size(), 1u);
    EXPECT_EQ(SceneSaves::List()[0].fileName, "two");
    EXPECT_FALSE(SceneSaves::Load(*engine, "one").read);
}
}  // namespace

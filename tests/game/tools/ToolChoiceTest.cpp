// Choosing a tool: the buttons' tints, the tool's name, the preview image,
// the preview copy and each tool's own controls.
#include "ToolRig.h"
#include "platform/render/Texture.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace {
// Runs the spawner's tool selection against bare widgets made for the test. Set-up builds the
// images, the label and the controls objects that ObjectSpawner writes to and chooses a first
// entry; the tests then call SelectToolType or SelectItemToSpawn and read the widgets back. The
// tool number is the common index: the same number picks the button, the settings entry and the
// controls object, so their order must agree. The last test leaves the spawner alone and looks at
// the icon sprites themselves.
class ToolChoice : public ToolRig {
protected:
    void SetUp() override {
        ToolRig::SetUp();
        auto image = [&](const char* name) { return engine->CreateObject(name)->AddComponent<Image>(); };
        spawner->spawnerButton = image("SpawnerTool");
        spawner->removerButton = image("RemoverTool");
        spawner->freezeButton = image("FreezeTool");
        spawner->previewImage = image("PreviewImage");
        spawner->toolText = engine->CreateObject("ToolText")->AddComponent<Label>();
        spawner->toolSettingsList.resize(3);
        // One controls object per settings entry, so ActiveSelf tells which entry the spawner has
        // switched on.
        for (int i = 0; i < 3; ++i) {
            controls[i] = engine->CreateObject("Controls" + std::to_string(i));
            spawner->toolSettingsList[i].objects = {controls[i]};
        }
        // Entry 0 is left without an icon: choosing tool 0 is expected to leave the preview image
        // as it was.
        spawner->toolSettingsList[1].icon = engine->Assets().Load<Sprite>("sprites/tools/remover");
        spawner->toolSettingsList[2].icon = engine->Assets().Load<Sprite>("sprites/tools/freeze");
        ASSERT_NE(spawner->toolSettingsList[1].icon.Get(), nullptr);
        ASSERT_NE(spawner->toolSettingsList[2].icon.Get(), nullptr);
        // Needs previewImage wired first, as choosing an entry puts that entry's sprite there.
        spawner->SelectItemToSpawn(Entry("Wooden Crate"), false);
        crateIcon = spawner->previewImage->sprite.Get();
    }
    SceneObject* controls[3] = {};
    Sprite* crateIcon = nullptr;
};

TEST_F(ToolChoice, TheChosenToolIsTintedNamedAndShowsOnlyItsControls) {
    const Color green(0, 1, 0, 1), faint(1, 1, 1, 0.2f);
    struct Case {
        int type;
        const char* text;
        bool preview;
    };
    // The spawner comes last, so its preview has to come back after two tools that show none.
    for (Case c : {Case{1, "Tool - Object Remover", false}, Case{2, "Tool - Freeze", false},
                   Case{0, "Tool - Object Spawner", true}}) {
        SCOPED_TRACE(c.text);
        spawner->SelectToolType(c.type);
        Frames(1);
        EXPECT_EQ(static_cast<int>(spawner->currentTool), c.type);
        EXPECT_EQ(spawner->toolText->Text(), c.text);
        Image* buttons[] = {spawner->spawnerButton.Get(), spawner->removerButton.Get(), spawner->freezeButton.Get()};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(buttons[i]->color, i == c.type ? green : faint) << "button " << i;
            EXPECT_EQ(controls[i]->ActiveSelf(), i == c.type) << "controls " << i;
        }
        EXPECT_EQ(spawner->isPreviewing, c.preview);
        EXPECT_EQ(spawner->previewObject.Get() != nullptr, c.preview);
    }
}

TEST_F(ToolChoice, TheSpawnerAfterTheRemoverKeepsTheRemoversIconUntilAnEntryIsChosen) {
    spawner->SelectToolType(1);
    EXPECT_EQ(spawner->previewImage->sprite.Get(), spawner->toolSettingsList[1].icon.Get());
    spawner->SelectToolType(0);
    EXPECT_EQ(spawner->previewImage->sprite.Get(), spawner->toolSettingsList[1].icon.Get());
    EXPECT_TRUE(spawner->isPreviewing) << "the preview of the entry comes back";
    spawner->SelectItemToSpawn(Entry("Metal Crate"), false);
    EXPECT_EQ(spawner->previewImage->sprite.Get(), Entry("Metal Crate")->Sprite.Get());
}

TEST_F(ToolChoice, AnUnknownToolChangesNothingAndHidingTheToolsHidesEveryToolsControls) {
    spawner->SelectToolType(2);
    // The numbers lie just outside 0 to 3. Tool 2 is chosen beforehand, so a bad number that fell
    // back to tool 0 would show.
    for (int bad : {-1, 4}) {
        spawner->SelectToolType(bad);
        EXPECT_EQ(spawner->currentTool, ObjectSpawner::toolType::objectFreeze) << bad;
        EXPECT_TRUE(controls[2]->ActiveSelf()) << bad;
    }
    spawner->DisableToolObjects();
    for (SceneObject* c : controls) EXPECT_FALSE(c->ActiveSelf()) << c->name;
}

TEST_F(ToolChoice, TheToolIconsAreRoundBadgesOnAClearGround) {
    for (const char* id : {"sprites/tools/remover", "sprites/tools/freeze", "sprites/tools/drag"}) {
        Sprite* s = engine->Assets().Load<Sprite>(id);
        ASSERT_TRUE(s && s->texture) << id;
        const Texture& t = *s->texture;
        EXPECT_EQ(s->rect.width, t.Width());
        // A round badge does not reach the corner of its square, so a filled corner would mean a
        // square background.
        EXPECT_EQ(t.GetPixel(0, 0).a, 0.0f) << id << ": the corners are clear";
        EXPECT_EQ(t.GetPixel(t.Width() / 2, t.Height() / 2).a, 1.0f) << id;
        // The mark is white on the badge's colour.
        Color centre = t.GetPixel(t.Width() / 2, t.Height() / 2);
        // Pure white sums to 3, so the three channels together may fall short by less than 0.2.
        EXPECT_GT(centre.r + centre.g + centre.b, 2.8f) << id;
    }
    EXPECT_EQ(engine->Assets().Load<Sprite>("sprites/tools/hammer"), nullptr);
    EXPECT_TRUE(log.Contains("no such tool icon"));
}
}  // namespace

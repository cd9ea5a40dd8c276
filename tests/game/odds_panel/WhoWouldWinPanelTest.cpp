// The "Who would win?" panel in the level, worked through the real input:
// its tab in the open menu's header, its states (idle, running with its
// progress, done with the figures, cancelled, unavailable, a start that
// fails), that every way of closing it cancels a running job, and the keys.
#include <algorithm>

#include "PanelRig.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiRect.h"

namespace {
class WhoWouldWinPanelTest : public PanelRig {
protected:
    // The groups differ in size and in fighters, so a spec with its groups swapped or merged would
    // show. The panel names group 0 RED and group 1 GREEN.
    void TwoGroups() {
        Npc("Rifleman", 0);
        Npc("Brawler", 0);
        Npc("Pistol Fighter", 1);
    }
    // Reads the bar's image rather than the panel's own numbers, so a panel that counts correctly
    // but does not redraw still fails. The value is a share from 0 to 1.
    float ProgressFill() { return At("WhoWouldWinPanel/Odds/Progress/Bar")->GetComponent<Image>()->FillAmount(); }
    std::string Message() { return At("WhoWouldWinPanel/Odds/Message/Text")->GetComponent<Label>()->Text(); }
};

// The panel and SAVES use the same place over the shelf, so opening either has to close the other.
// The test goes through the switch in both directions, then leaves by a category tab, which must
// also change the category shown.
TEST_F(WhoWouldWinPanelTest, TheTabShowsOnlyInTheOpenMenuAndOpensThePanelOverTheShelf) {
    EXPECT_FALSE(Shown("WhoWouldWinTab"));
    EXPECT_FALSE(panel->IsOpen());
    OpenMenu();
    EXPECT_TRUE(Shown("WhoWouldWinTab"));
    // SAVES open first: the panel takes its place.
    Click(Centre(*engine->Find("SavesMenu/SavesTab")));
    ASSERT_TRUE(engine->Find("SavesMenu/SavesPanel")->ActiveSelf());
    Click(Centre(*At("WhoWouldWinTab")));
    EXPECT_TRUE(panel->IsOpen());
    EXPECT_FALSE(engine->Find("SavesMenu/SavesPanel")->ActiveSelf()) << "one panel over the shelf at a time";
    // And the other way round: SAVES, or a category tab, closes this one.
    Click(Centre(*engine->Find("SavesMenu/SavesTab")));
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_TRUE(engine->Find("SavesMenu/SavesPanel")->ActiveSelf());
    Click(Centre(*At("WhoWouldWinTab")));
    ASSERT_TRUE(panel->IsOpen());
    Click(Centre(*engine->Find("SpawnMenu/Menu/Frame/Panel/Header/Tabs/Props")));
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_EQ(spawner->OpenCategory(), ObjectSpawner::MenuCategory::props);
    EXPECT_TRUE(spawner->IsMenuOpen()) << "a category tab keeps the menu open";
}

TEST_F(WhoWouldWinPanelTest, AFingerTapOnTheTabOpensThePanelAndRunStartsTheShownFight) {
    TwoGroups();
    OpenMenu();
    const Vector2 tab = Centre(*At("WhoWouldWinTab"));
    // A tap is a press and a release at the same point, each given a frame of its own so that the
    // UI handles them as separate events. The second tap uses another finger number, so the panel
    // cannot depend on finger 0.
    input->Inject(InputEvent::FingerDown(0, tab));
    Frames(1);
    input->Inject(InputEvent::FingerUp(0, tab));
    Frames(1);
    ASSERT_TRUE(panel->IsOpen());
    // The button's place is read after the panel has opened, since the tap needs the rectangle RUN
    // has on the screen then.
    const Vector2 run = Centre(*At("WhoWouldWinPanel/Setup/Buttons/Run"));
    input->Inject(InputEvent::FingerDown(1, run));
    Frames(1);
    input->Inject(InputEvent::FingerUp(1, run));
    Frames(1);
    EXPECT_EQ(jobs.started, 1);
    ASSERT_EQ(jobs.spec.groups.size(), 2u);
    EXPECT_EQ(jobs.spec.groups[0].group, 0);
    EXPECT_EQ(jobs.spec.groups[1].group, 1);
    ASSERT_EQ(jobs.spec.groups[0].fighters.size(), 2u);
    EXPECT_EQ(jobs.spec.groups[0].fighters[0].npc, "Rifleman");
    EXPECT_EQ(jobs.spec.groups[0].fighters[1].npc, "Brawler");
    EXPECT_EQ(jobs.spec.groups[1].fighters[0].npc, "Pistol Fighter");
    // The fight length comes from the panel's own field, so changing that default does not break
    // this test; the run count below is fixed at 20.
    EXPECT_EQ(jobs.spec.seconds, panel->fightSeconds);
    EXPECT_EQ(jobs.runs, 20) << "the first choice";
}

TEST_F(WhoWouldWinPanelTest, ARunGoesFromIdleThroughItsProgressToTheFigures) {
    TwoGroups();
    OpenPanel();
    EXPECT_EQ(panel->GetState(), WhoWouldWinPanel::State::Idle);
    EXPECT_NE(panel->Note().find("Press RUN"), std::string::npos) << panel->Note();
    Click(Centre(*At("WhoWouldWinPanel/Setup/Buttons/Runs50")));
    EXPECT_EQ(panel->RunsChosen(), 50);
    ClickRun();
    ASSERT_EQ(panel->GetState(), WhoWouldWinPanel::State::Running);
    EXPECT_EQ(jobs.runs, 50);
    EXPECT_TRUE(Shown("WhoWouldWinPanel/Setup/Buttons/Cancel"));
    EXPECT_FALSE(Shown("WhoWouldWinPanel/Setup/Buttons/Run"));
    EXPECT_TRUE(Shown("WhoWouldWinPanel/Odds/Progress"));
    EXPECT_FALSE(At("WhoWouldWinPanel/Setup/Buttons/Runs100")->GetComponent<Button>()->IsInteractable())
        << "the count is fixed while the fights run";

    // `finishAfter` is -1 here, so Poll leaves `done` alone and the value written by the test
    // stays. 20 of 50 fills the bar to 0.4.
    jobs.done = 20;
    Frames(1);
    EXPECT_FLOAT_EQ(ProgressFill(), 0.4f);
    EXPECT_EQ(Message(), "Fighting... 20 of 50 fights");
    EXPECT_EQ(panel->GetState(), WhoWouldWinPanel::State::Running) << "the panel waits for the job";

    // The four outcomes go round twelve times for 48 fights, and fights 49 and 50 both go to red.
    // That makes 26 red wins, 12 green wins and 12 undecided.
    jobs.Finish({0, 0, 1, -1});  // red wins half, green a quarter, a quarter undecided
    Frames(1);
    ASSERT_EQ(panel->GetState(), WhoWouldWinPanel::State::Done);
    EXPECT_EQ(jobs.alive, 0) << "a finished job is let go";
    EXPECT_FALSE(Shown("WhoWouldWinPanel/Odds/Progress"));
    EXPECT_TRUE(Shown("WhoWouldWinPanel/Setup/Buttons/Run"));
    EXPECT_EQ(Message(), "After 50 fights");
    const std::vector<std::string> texts = panel->FigureTexts();
    ASSERT_EQ(texts.size(), 2u);
    // rfind from position 0 compared with 0 means "starts with", so whatever follows the wins in
    // the text is left open. The rate counts undecided fights too: 26 of 50 is 52%, and 12 of 50
    // is 24%.
    EXPECT_EQ(texts[0].rfind("RED: 1 Rifleman, 1 Brawler  52%  26 wins", 0), 0u) << texts[0];
    EXPECT_EQ(texts[1].rfind("GREEN: 1 Pistol Fighter  24%  12 wins", 0), 0u) << texts[1];
    // Each group's row: its caption, the rate, the bar filled to it and the interval over it.
    SceneObject* row = At("WhoWouldWinPanel/Odds/Figures/Group0");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->FindChild("Rate")->GetComponentInChildren<Label>()->Text(), "52%");
    auto* fill = row->FindChild("Bar/Rate")->GetComponent<UiRect>();
    // The bar is filled through its right anchor, a share of the parent's width, so a rate of 52%
    // puts it at 0.52.
    EXPECT_NEAR(fill->anchorMax.x, 0.52f, 1e-4f);
    auto* interval = row->FindChild("Bar/Interval")->GetComponent<UiRect>();
    // The interval's ends are anchors on the same 0 to 1 scale, so the Wilson bounds for 26 wins
    // in 50 can be compared with them directly.
    const WilsonInterval w = Wilson(26, 50);
    EXPECT_NEAR(interval->anchorMin.x, w.low, 1e-4);
    EXPECT_NEAR(interval->anchorMax.x, w.high, 1e-4);
    EXPECT_NE(At("WhoWouldWinPanel/Odds/Footer/Text")->GetComponent<Label>()->Text().find("12 undecided"),
              std::string::npos);
}

TEST_F(WhoWouldWinPanelTest, CancelStopsTheJobAndKeepsWhatFinished) {
    TwoGroups();
    OpenPanel();
    ClickRun();
    ASSERT_EQ(panel->GetState(), WhoWouldWinPanel::State::Running);
    // Finish makes as many fights as `runs` says, so the count is lowered to 4 while it builds the
    // partial result and put back to 20 afterwards. `finished` has to be cleared again before the
    // click lets a frame pass, or the panel would take the job as done and never reach Cancelled.
    jobs.runs = 4;
    jobs.Finish({1});  // the stand-in's figures stand for the four done so far
    jobs.finished = false;
    jobs.done = 4;
    jobs.runs = 20;
    Click(Centre(*At("WhoWouldWinPanel/Setup/Buttons/Cancel")));
    EXPECT_EQ(jobs.cancelled, 1);
    EXPECT_EQ(jobs.alive, 0);
    ASSERT_EQ(panel->GetState(), WhoWouldWinPanel::State::Cancelled);
    EXPECT_EQ(Message(), "Cancelled after 4 of 20 fights");
    ASSERT_EQ(panel->FigureTexts().size(), 2u);
    EXPECT_TRUE(Shown("WhoWouldWinPanel/Odds/Figures/Group1"));
    EXPECT_TRUE(Shown("WhoWouldWinPanel/Setup/Buttons/Run")) << "and it can run again";
}

// Every way out of the panel while fights run ends them: no worker outlives it.
TEST_F(WhoWouldWinPanelTest, EveryWayOfClosingCancelsARunningJob) {
    struct Way {
        const char* name;
        std::function<void()> close;
    };
    // Some of these close the whole menu and others just the panel. A new way of closing the panel
    // belongs in this list.
    const std::vector<Way> ways = {
        {"escape", [this] { Key("escape"); }},
        {"the menu key", [this] { Key("m"); }},
        {"the X button", [this] { Click(Centre(*engine->Find("SpawnMenu/Menu/Frame/Panel/Header/Close"))); }},
        {"its tab again", [this] { Click(Centre(*At("WhoWouldWinTab"))); }},
        {"a category tab", [this] { Click(Centre(*engine->Find("SpawnMenu/Menu/Frame/Panel/Header/Tabs/NPC"))); }},
        {"SAVES", [this] { Click(Centre(*engine->Find("SavesMenu/SavesTab"))); }},
    };
    TwoGroups();
    for (const Way& w : ways) {
        SCOPED_TRACE(w.name);
        // Opens again whatever the previous way closed, so the loop does not depend on the order
        // of the list.
        if (!spawner->IsMenuOpen()) OpenMenu();
        if (!panel->IsOpen()) Click(Centre(*At("WhoWouldWinTab")));
        ASSERT_TRUE(panel->IsOpen());
        // The counter runs on over the loop, so each round is measured against its own starting
        // value.
        const int cancelledBefore = jobs.cancelled;
        ClickRun();
        ASSERT_EQ(panel->GetState(), WhoWouldWinPanel::State::Running);
        w.close();
        EXPECT_FALSE(panel->IsOpen());
        EXPECT_EQ(jobs.cancelled, cancelledBefore + 1);
        EXPECT_EQ(jobs.alive, 0) << "the job is gone with its workers";
        // Unlike the CANCEL button, which keeps the partial figures on show, closing drops both
        // the state and the result.
        EXPECT_EQ(panel->GetState(), WhoWouldWinPanel::State::Idle) << "the next opening starts clean";
        EXPECT_EQ(panel->Result(), nullptr);
    }
}

// `jobs` belongs to the fixture and outlives the level, so it can still be read once the scene has
// been replaced. After the load the test looks at nothing else, as `panel` was taken from the old
// level.
TEST_F(WhoWouldWinPanelTest, TheLevelGoingAwayCancelsARunningJob) {
    TwoGroups();
    OpenPanel();
    ClickRun();
    ASSERT_EQ(jobs.alive, 1);
    ASSERT_TRUE(engine->LoadSceneNow(1));  // the level again, as RESTART LEVEL does
    EXPECT_EQ(jobs.cancelled, 1);
    EXPECT_EQ(jobs.alive, 0);
}

TEST_F(WhoWouldWinPanelTest, WithoutWorkerProcessesThePanelSaysSoAndOffersNoRun) {
    jobs.available = false;
    TwoGroups();
    OpenPanel();
    EXPECT_EQ(panel->GetState(), WhoWouldWinPanel::State::Unavailable);
    EXPECT_FALSE(Shown("WhoWouldWinPanel/Setup/Buttons/Run"));
    EXPECT_NE(panel->Note().find("cannot start"), std::string::npos) << panel->Note();
    // Calls Run directly, past the hidden button, to show that the panel itself refuses and does
    // not rely on the button being out of reach.
    EXPECT_FALSE(panel->Run());
    EXPECT_EQ(jobs.started, 0);
}

// Goes from no group to one and then two while the panel stays open, so the note and the button
// have to follow the level without a reopening. The NPCs go into groups 2 and 0, which shows that
// the number of groups counts, not their numbering.
TEST_F(WhoWouldWinPanelTest, WithFewerThanTwoGroupsANoteTakesTheRunButtonsPlace) {
    OpenPanel();
    EXPECT_FALSE(Shown("WhoWouldWinPanel/Setup/Buttons/Run"));
    const std::string note = At("WhoWouldWinPanel/Setup/Level/Note/Text")->GetComponent<Label>()->Text();
    EXPECT_NE(note.find("No NPCs"), std::string::npos) << note;
    Npc("Rifleman", 2);
    Frames(40);  // the level is read again every half second
    EXPECT_FALSE(Shown("WhoWouldWinPanel/Setup/Buttons/Run"));
    EXPECT_TRUE(Shown("WhoWouldWinPanel/Setup/Level/Groups/Group2"));
    EXPECT_NE(At("WhoWouldWinPanel/Setup/Level/Note/Text")->GetComponent<Label>()->Text().find("Only one group"),
              std::string::npos);
    EXPECT_FALSE(panel->Run());
    Npc("Brawler", 0);
    Frames(40);
    EXPECT_TRUE(Shown("WhoWouldWinPanel/Setup/Buttons/Run"));
    EXPECT_FALSE(Shown("WhoWouldWinPanel/Setup/Level/Note/Text"));
    EXPECT_EQ(jobs.started, 0);
}

// Start returns false with `startError` filled in, and the panel has to carry that reason into its
// note. This is a different state from Unavailable: workers exist, but this one start failed, so
// RUN stays.
TEST_F(WhoWouldWinPanelTest, AJobThatWillNotStartIsNamedInThePanel) {
    jobs.startOk = false;
    jobs.startError = "the temporary folder could not be made";
    TwoGroups();
    OpenPanel();
    ClickRun();
    EXPECT_EQ(panel->GetState(), WhoWouldWinPanel::State::Failed);
    EXPECT_NE(panel->Note().find("the temporary folder could not be made"), std::string::npos) << panel->Note();
    EXPECT_TRUE(Shown("WhoWouldWinPanel/Setup/Buttons/Run")) << "the player may try again";
}

// One unbroken chain of key presses, in which each step relies on the focus and state left by the
// one before. A change to the button layout can move where "up" and "down" lead and so break the
// later steps.
TEST_F(WhoWouldWinPanelTest, TheKeysOpenItMoveTheFocusPressRunAndCancelAndEscapeCloses) {
    TwoGroups();
    Key("o");
    EXPECT_FALSE(panel->IsOpen()) << "only while the menu is open";
    OpenMenu();
    Key("o");
    ASSERT_TRUE(panel->IsOpen());
    Key("o");
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_TRUE(spawner->IsMenuOpen()) << "the key closes only the panel";
    Key("o");
    ASSERT_TRUE(panel->IsOpen());
    Button* run = At("WhoWouldWinPanel/Setup/Buttons/Run")->GetComponent<Button>();
    EXPECT_EQ(Selectable::Focused(), run) << "RUN leads";
    Key("up");  // to the nearest count above
    EXPECT_EQ(Selectable::Focused(), At("WhoWouldWinPanel/Setup/Buttons/Runs50")->GetComponent<Button>());
    Key("return");
    EXPECT_EQ(panel->RunsChosen(), 50);
    Key("down");
    EXPECT_EQ(Selectable::Focused(), run);
    Key("return");
    ASSERT_EQ(panel->GetState(), WhoWouldWinPanel::State::Running);
    EXPECT_EQ(jobs.runs, 50);
    EXPECT_EQ(Selectable::Focused(), At("WhoWouldWinPanel/Setup/Buttons/Cancel")->GetComponent<Button>())
        << "the focus goes to CANCEL, which took RUN's place";
    Key("return");
    EXPECT_EQ(panel->GetState(), WhoWouldWinPanel::State::Cancelled);
    // Escape closes the menu along with the panel, while the panel's own key above leaves the menu
    // open.
    Key("escape");
    EXPECT_FALSE(panel->IsOpen());
    EXPECT_FALSE(spawner->IsMenuOpen());
}

// The header and the panel at a desktop and a wide phone screen: the tab
// stands clear of the other header buttons, everything lies on the screen
// inside the menu's frame, and the text is big enough to read.
TEST_F(WhoWouldWinPanelTest, TheLayoutFitsAtDesktopAndWidePhoneSizes) {
    Npc("Rifleman", 0);
    // A long row: three kinds in one group.
    Npc("Pistol Fighter", 1);
    Npc("Rifleman", 1);
    Npc("Brawler", 1);
    // The second round reuses the level, the menu and `jobs` from the first. Start does not clear
    // `jobs.finished`, so the second job already counts as finished when it is first polled; the
    // fighters, run count and outcomes are the same, so the figures are too.
    for (Vector2 size : {Vector2{1280, 720}, Vector2{2400, 1080}}) {
        SCOPED_TRACE(std::to_string(static_cast<int>(size.x)) + " x " + std::to_string(static_cast<int>(size.y)));
        Screen::Set(static_cast<int>(size.x), static_cast<int>(size.y));
        if (!spawner->IsMenuOpen()) OpenMenu();
        if (!panel->IsOpen()) Click(Centre(*At("WhoWouldWinTab")));
        ClickRun();
        jobs.Finish({0, 1, 1});
        // The panel notices a finished job on a frame, so frames have to pass before the state and
        // the rectangles are read.
        Frames(2);
        ASSERT_EQ(panel->GetState(), WhoWouldWinPanel::State::Done);

        // A path that is not found fails the test but gives an empty rectangle, so the remaining
        // checks still run.
        auto rect = [&](const std::string& path) {
            SceneObject* o = engine->Find(path);
            EXPECT_NE(o, nullptr) << path;
            return o ? o->GetComponent<UiRect>()->ScreenRect() : Rect{};
        };
        // The comparisons are strict, so rectangles that merely touch do not overlap: one from 0
        // to 10 and one from 10 to 20 pass as separate.
        auto overlap = [](const Rect& a, const Rect& b) {
            return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
        };
        // Allows half a pixel on each side for rounding: with an outer edge at 100, an inner edge
        // at 99.6 passes and one at 99.4 fails.
        auto inside = [](const Rect& in, const Rect& out) {
            return in.x >= out.x - 0.5f && in.y >= out.y - 0.5f && in.x + in.width <= out.x + out.width + 0.5f &&
                   in.y + in.height <= out.y + out.height + 0.5f;
        };
        const Rect tab = rect("WhoWouldWin/WhoWouldWinTab");
        EXPECT_TRUE(inside(tab, rect("SpawnMenu/Menu/Frame/Panel/Header")));
        for (const char* other : {"SavesMenu/SavesTab", "SpawnMenu/Menu/Frame/Panel/Header/Close",
                                  "SpawnMenu/Menu/Frame/Panel/Header/Tabs/Tools",
                                  "SpawnMenu/Menu/Frame/Panel/Header/Title"})
            EXPECT_FALSE(overlap(tab, rect(other))) << other;
        const Rect frame = rect("SpawnMenu/Menu/Frame");
        const Rect whole = rect("WhoWouldWin/WhoWouldWinPanel");
        EXPECT_TRUE(inside(whole, frame));
        EXPECT_FALSE(overlap(whole, rect("SpawnMenu/Menu/Frame/Panel/Header")));
        // The buttons a finger needs are at least 44 pixels high.
        for (const char* b : {"Setup/Buttons/Run", "Setup/Buttons/Runs20", "Setup/Buttons/Runs100"}) {
            const Rect r = rect(std::string("WhoWouldWin/WhoWouldWinPanel/") + b);
            EXPECT_GE(r.height, 44) << b;
            EXPECT_TRUE(inside(r, whole)) << b;
        }
        EXPECT_GE(tab.height, 44);
        for (int g : {0, 1}) {
            const std::string row = "WhoWouldWin/WhoWouldWinPanel/Odds/Figures/Group" + std::to_string(g);
            EXPECT_TRUE(inside(rect(row), rect("WhoWouldWin/WhoWouldWinPanel/Odds"))) << row;
        }
        // The canvas scale depends on the screen size, so it is read anew in each round.
        // DrawnPixelSize needs it to give the text height in real pixels.
        const float scale = UiRect::RootCanvasOf(*At("WhoWouldWinPanel"))->ScaleFactor();
        SceneObject* root = engine->Find("WhoWouldWin");
        for (Label* l : root->GetComponentsInChildren<Label>()) {
            if (l->Text().empty()) continue;
            const Rect r = l->GetComponent<UiRect>()->ScreenRect();
            EXPECT_GE(l->DrawnPixelSize(r, scale), 14) << l->Owner().name << ": " << l->Text();
        }
        // Each row's texts keep to one line inside their rectangles.
        for (const char* rows : {"WhoWouldWin/WhoWouldWinPanel/Setup/Level/Groups",
                                 "WhoWouldWin/WhoWouldWinPanel/Odds/Figures"})
            for (Label* l : engine->Find(rows)->GetComponentsInChildren<Label>()) {
                const Rect r = l->GetComponent<UiRect>()->ScreenRect();
                // Lays the text out again with the label's own drawn size, weight, alignment and
                // wrapping, so the lines and width measured match what the label would draw. The
                // three-kind group is the caption most likely to wrap or run over.
                const TextLayout laid = LayoutText(FontAtlas::Get(l->DrawnPixelSize(r, scale), l->bold), l->Text(), r,
                                                   l->alignment, l->wordWrap);
                EXPECT_EQ(laid.lines, 1) << l->Text();
                EXPECT_LE(laid.width, r.width + 1) << l->Text();
            }
        // The category tabs made room for the tab without crowding each other.
        for (const char* pair : {"NPC", "Props", "Weapons", "Syringes"}) {
            SceneObject* t = engine->Find(std::string("SpawnMenu/Menu/Frame/Panel/Header/Tabs/") + pair);
            ASSERT_NE(t, nullptr);
            SceneObject* tabs = t->Parent();
            // Finds the tab's index among its parent's children; the search ends because the tab
            // is one of them.
            int i = 0;
            while (tabs->Child(i) != t) ++i;
            EXPECT_FALSE(overlap(t->GetComponent<UiRect>()->ScreenRect(),
                                 tabs->Child(i + 1)->GetComponent<UiRect>()->ScreenRect()))
                << pair;
        }
    }
}
}  // namespace

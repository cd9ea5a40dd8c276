/*
 * Checks which widget gets a press, click, hover or key, and how buttons answer. Tests place
 * widgets, inject mouse or finger events over one or more frames, then read click counters or
 * recorded events. A pointer finds the topmost graphic that can be hit, and the event goes to the
 * nearest handler at or above it. The pressed widget is remembered until the release, which
 * decides whether there is a click. Keyboard focus is one shared value that moves with presses and
 * outlasts them.
 */
#include <vector>

#include "UiFixture.h"
#include "platform/ui/GroupOpacity.h"
#include "platform/ui/PointerEvent.h"

namespace {
// Records the pointer events its object receives.
class Recorder : public Component, public IPointerHandler {
public:
    struct Entry {
        std::string kind;
        int pointer;
        Vector2 position;
    };
    std::vector<Entry> events;
    // Joins the kinds with single spaces in the order they arrived, so one string comparison
    // checks both which events came and their order. With no events it is empty.
    std::string Kinds() const {
        std::string s;
        for (auto& e : events) s += (s.empty() ? "" : " ") + e.kind;
        return s;
    }
    void OnPointerDown(const PointerEvent& e) override { events.push_back({"down", e.pointerId, e.position}); }
    void OnPointerUp(const PointerEvent& e) override { events.push_back({"up", e.pointerId, e.position}); }
    void OnPointerClick(const PointerEvent& e) override { events.push_back({"click", e.pointerId, e.position}); }
    void OnPointerEnter(const PointerEvent& e) override { events.push_back({"enter", e.pointerId, e.position}); }
    void OnPointerExit(const PointerEvent& e) override { events.push_back({"exit", e.pointerId, e.position}); }
};
}  // namespace

TEST_F(UiTest, AClickReachesOnlyTheTopMostOfTwoOverlappingButtons) {
    int below = 0, above = 0;
    AddButton("Below", Rect(100, 100, 200, 100), &below);
    AddButton("Above", Rect(150, 120, 200, 100), &above);  // a later sibling draws on top
    // The two overlap from x 150 to 300 and y 120 to 200. The second click, at (120, 110), lies
    // left of and above the later button.
    Click({200, 150});  // inside both
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    Click({120, 110});  // only inside the lower one
    EXPECT_EQ(below, 1);
    EXPECT_EQ(above, 1);
}

TEST_F(UiTest, AHigherCanvasSortOrderIsOnTopWhateverTheCreationOrder) {
    int first = 0, second = 0;
    // The canvas made first gets the higher order. If creation order decided, the button made last
    // would take the click.
    canvas->sortOrder = 5;
    AddButton("OnTop", Rect(0, 0, 100, 100), &first);
    SceneObject* other = engine->CreateObject("Other canvas");
    other->AddComponent<Canvas>()->sortOrder = 1;
    AddButton("Beneath", Rect(0, 0, 100, 100), &second, other);
    Click({50, 50});
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
}

TEST_F(UiTest, ButtonsInsideInactivePanelsTakeNoClicksAndInactiveCoversBlockNothing) {
    int inside = 0, beneath = 0;
    Image* panel = Panel("Panel", Rect(0, 0, 400, 300));
    AddButton("Inside", Rect(10, 10, 100, 50), &inside, &panel->Owner());
    // Only the panel is switched off. The button's own active flag is untouched, so it has to be
    // ruled out through its parent.
    panel->Owner().SetActive(false);
    Click({60, 35});
    EXPECT_EQ(inside, 0) << "a button under an inactive panel does nothing";

    AddButton("Beneath", Rect(500, 0, 100, 100), &beneath);
    Image* cover = Panel("Cover", Rect(450, 0, 300, 300));
    Click({550, 50});
    EXPECT_EQ(beneath, 0) << "an active cover takes the click";
    cover->Owner().SetActive(false);
    Click({550, 50});
    EXPECT_EQ(beneath, 1) << "an inactive cover lets it through";
}

TEST_F(UiTest, WhatPointersCannotHitLetsTheClickThrough) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*setUp)(Image& cover);
    };
    const Case cases[] = {
        {"not a raycast target", [](Image& c) { c.raycastTarget = false; }},
        {"disabled graphic", [](Image& c) { c.SetEnabled(false); }},
        {"group at alpha 0", [](Image& c) { c.Owner().AddComponent<GroupOpacity>()->alpha = 0; }},
        {"group not blocking", [](Image& c) { c.Owner().AddComponent<GroupOpacity>()->blocksRaycasts = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case alters its cover, so each starts from an empty scene. The reset also removes
        // the fixture's canvas; both pointers must be set again before AddButton and Panel, which
        // parent to canvasObject by default.
        engine->ResetScene();
        canvasObject = engine->CreateObject("Canvas");
        canvas = canvasObject->AddComponent<Canvas>();
        int clicks = 0;
        AddButton("Button", Rect(0, 0, 100, 100), &clicks);
        Image* cover = Panel("Cover", Rect(0, 0, 300, 300));
        Click({50, 50});
        // Shows that the cover really blocks before it is changed, so the click that gets through
        // afterwards can only come from the case's own change.
        ASSERT_EQ(clicks, 0) << "the cover blocks while it can be hit";
        c.setUp(*cover);
        Click({50, 50});
        EXPECT_EQ(clicks, 1);
    }
}

TEST_F(UiTest, GroupOpacityZeroBlocksPointerEventsForItsWholeSubtree) {
    int clicks = 0;
    Image* panel = Panel("Panel", Rect(0, 0, 400, 300));
    auto* group = panel->Owner().AddComponent<GroupOpacity>();
    Button* b = AddButton("Button", Rect(10, 10, 100, 50), &clicks, &panel->Owner());
    // Placed on the button's own object, so it would record a press or hover that reached the
    // button without leading to a click.
    auto* rec = b->Owner().AddComponent<Recorder>();
    group->alpha = 0;
    Click({60, 35});
    EXPECT_EQ(clicks, 0);
    EXPECT_TRUE(rec->events.empty());
    EXPECT_FALSE(ui->IsPointerOverUi());
    // Only an alpha of exactly zero turns hits off; a group too faint to see still takes them.
    group->alpha = 0.01f;
    Click({60, 35});
    EXPECT_EQ(clicks, 1);
}

TEST_F(UiTest, NonInteractableButtonsStillStopTheClick) {
    int under = 0, over = 0;
    AddButton("Under", Rect(0, 0, 100, 100), &under);
    Button* b = AddButton("Over", Rect(0, 0, 100, 100), &over);
    b->interactable = false;
    Click({50, 50});
    EXPECT_EQ(over, 0);
    EXPECT_EQ(under, 0);
    // Switched back on so that the second click is refused by the group alone and not by the
    // button's own flag.
    b->interactable = true;
    b->Owner().AddComponent<GroupOpacity>()->interactable = false;
    Click({50, 50});
    EXPECT_EQ(over, 0) << "a group that is not interactable disables what is below it";
}

TEST_F(UiTest, AClickNeedsTheReleaseOverThePressedWidget) {
    int a = 0, b = 0;
    AddButton("A", Rect(0, 0, 100, 100), &a);
    AddButton("B", Rect(200, 0, 100, 100), &b);
    MouseDown({50, 50});
    // Pressed on A and released on B: A misses the release and B never had the press, so neither
    // counts a click.
    MouseUp({250, 50});
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    MouseDown({50, 50});
    // Leaving A with the button held does not cancel the press. Only where the release lands
    // matters, so coming back still clicks.
    MouseTo({250, 50});
    MouseUp({60, 50});  // back over A
    EXPECT_EQ(a, 1);
}

TEST_F(UiTest, EventsGoToTheNearestHandlerAboveTheHitGraphic) {
    int clicks = 0;
    Button* b = AddButton("Button", Rect(0, 0, 200, 100), &clicks);
    // The label covers the middle of the button and has no handler, so the event climbs from it to
    // its parent.
    auto* caption = Widget("Caption", Rect(10, 10, 180, 80), &b->Owner())->AddComponent<Label>();
    caption->text = "Press";
    Click(Centre(caption->Owner()));
    EXPECT_EQ(clicks, 1) << "the label on the button is hit and the button answers";
}

TEST_F(UiTest, HandlersHearDownUpClickAndHoverWithPointerAndPosition) {
    Image* img = Panel("Area", Rect(100, 100, 200, 200));
    auto* rec = img->Owner().AddComponent<Recorder>();
    // Moves there first, so that the hover arrives in a frame of its own, ahead of the press.
    MouseTo({150, 150});
    MouseDown({150, 150});
    MouseUp({150, 150});
    MouseTo({700, 500});
    EXPECT_EQ(rec->Kinds(), "enter down up click exit");
    EXPECT_EQ(rec->events[1].pointer, PointerEvent::kMousePointer);
    // The mouse went to 150 from the top of a 600 pixel window, which is 600 - 150 = 450 from the
    // bottom.
    EXPECT_EQ(rec->events[1].position, Vector2(150, 450)) << "positions count up from the bottom";
}

TEST_F(UiTest, FingersAreRoutedSeparatelyAndCarryTheirIds) {
    Image* left = Panel("Left", Rect(0, 0, 300, 600));
    Image* right = Panel("Right", Rect(500, 0, 300, 600));
    auto* l = left->Owner().AddComponent<Recorder>();
    auto* r = right->Owner().AddComponent<Recorder>();
    input->Inject(InputEvent::FingerDown(4, {100, 300}));
    input->Inject(InputEvent::FingerDown(9, {600, 300}));
    Frame();
    EXPECT_TRUE(ui->IsPointerOverUi(4));
    EXPECT_TRUE(ui->IsPointerOverUi(9));
    EXPECT_FALSE(ui->IsPointerOverUi(5)) << "no such finger";
    // The fingers lift in the opposite order to their presses and in separate frames, so events
    // routed by order and not by id would reach the wrong recorder.
    input->Inject(InputEvent::FingerUp(9, {600, 300}));
    Frame();
    input->Inject(InputEvent::FingerUp(4, {100, 300}));
    Frame();
    // A finger does not hover before it touches or after it lifts, so enter comes with the press
    // and exit with the lift.
    EXPECT_EQ(l->Kinds(), "enter down up click exit");
    EXPECT_EQ(r->Kinds(), "enter down up click exit");
    for (auto& e : l->events) EXPECT_EQ(e.pointer, 4);
    for (auto& e : r->events) EXPECT_EQ(e.pointer, 9);
}

TEST_F(UiTest, IsPointerOverUiFollowsTheMouse) {
    Panel("Box", Rect(0, 0, 100, 100));
    // The image's own alpha of 0 does not take it out of hit testing, unlike a group's alpha of 0.
    Panel("Invisible hit area", Rect(200, 0, 100, 100), nullptr, Color::clear());
    MouseTo({50, 50});
    EXPECT_TRUE(ui->IsPointerOverUi());
    MouseTo({250, 50});
    EXPECT_TRUE(ui->IsPointerOverUi()) << "a transparent image is still a hit area";
    MouseTo({500, 500});
    EXPECT_FALSE(ui->IsPointerOverUi());
}

TEST_F(UiTest, TheLastPressedSelectableHasTheFocusAndSubmitPressesIt) {
    int a = 0, b = 0;
    Button* ba = AddButton("A", Rect(0, 0, 100, 100), &a);
    Button* bb = AddButton("B", Rect(200, 0, 100, 100), &b);
    ClickOn(ba->Owner());
    EXPECT_TRUE(ba->Selected());
    ClickOn(bb->Owner());
    EXPECT_FALSE(ba->Selected());
    EXPECT_TRUE(bb->Selected());
    input->Inject(InputEvent::KeyDown("return"));
    Frame();
    // One from the click and one from the key. The key goes to the focused button wherever the
    // pointer is.
    EXPECT_EQ(b, 2) << "the focused button takes the submit key";
    // Focus can be set from code with no press. The click on empty screen below then has a focus
    // to clear.
    ba->Select();
    EXPECT_TRUE(ba->Selected());
    Click({500, 500});
    EXPECT_EQ(Selectable::Focused(), nullptr) << "pressing on nothing drops the focus";
}

TEST_F(UiTest, ButtonsTintTheirGraphicForHoverPressAndDisabled) {
    Button* b = AddButton("B", Rect(0, 0, 100, 100), nullptr);
    auto* g = b->Owner().GetComponent<Image>();
    b->pressedColor = Color(0.5f, 0.5f, 0.5f, 1);
    b->highlightedColor = Color(0.9f, 0.9f, 0.9f, 1);
    // The tint follows the button's state when a frame runs. The mouse helpers run one themselves,
    // but a field set directly, such as interactable, needs an explicit Frame().
    Frame();
    EXPECT_EQ(g->tint, b->normalColor);
    MouseTo({50, 50});
    EXPECT_TRUE(b->IsHovered());
    EXPECT_EQ(g->tint, b->highlightedColor);
    MouseDown({50, 50});
    EXPECT_EQ(g->tint, b->pressedColor);
    MouseUp({50, 50});
    // The pointer is still over the button, so the disabled colour has to win over the highlight.
    b->interactable = false;
    Frame();
    EXPECT_EQ(g->tint, b->disabledColor);
}

TEST_F(UiTest, SceneBoundCallsSendMessagesToTheirTarget) {
    struct Receiver : Component {
        std::vector<std::string> got;
        SceneObject* arg = nullptr;
        bool ReceiveMessage(std::string_view name, const MessageArg& a) override {
            // The name is only a view, so it is copied into a string that outlives the call.
            got.emplace_back(name);
            // As gives a pointer to the held value, tested before it is read, so arg is set only
            // by a message that carries an object pointer.
            if (auto* o = a.As<SceneObject*>()) arg = *o;
            return true;
        }
    };
    SceneObject* controller = engine->CreateObject("Controller");
    auto* rec = controller->AddComponent<Receiver>();
    SceneObject* panel = engine->CreateObject("Panel");
    Button* b = AddButton("B", Rect(0, 0, 100, 100), nullptr);
    UiCall plain;
    plain.target.Reset(controller);
    plain.method = "Resume";
    // Copied after the target is set, so both calls go to the controller and differ only in method
    // and argument.
    UiCall withArg = plain;
    withArg.method = "ShowCustomUI";
    withArg.object.Reset(panel);
    b->onClick = {plain, withArg};
    ClickOn(b->Owner());
    // The calls run in list order within a single click.
    EXPECT_EQ(rec->got, (std::vector<std::string>{"Resume", "ShowCustomUI"}));
    EXPECT_EQ(rec->arg, panel);
}

/*
 * Drives sliders, toggles, dropdowns and scroll views through a headless engine and checks values,
 * notifications and layout. Tests build small object trees by hand, wire the references between
 * them, then call setters or send pointer events, with one frame run per event. Listeners append
 * to a local vector or counter, so a test can tell one notification from none or two. Rectangles
 * are in window pixels from the top-left corner at canvas scale 1, which lets the expected numbers
 * be worked out from the sizes given.
 */
#include <vector>

#include "UiFixture.h"
#include "platform/scene/Template.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/GroupOpacity.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"

namespace {
class WidgetTest : public UiTest {
protected:
    // A 200 x 20 slider at (100, 100) with a fill and a handle area.
    Slider* MakeSlider(float min, float max) {
        SceneObject* o = Widget("Slider", Rect(100, 100, 200, 20));
        o->AddComponent<Image>()->color = Color::grey();  // the track, which pointers hit
        auto* s = o->AddComponent<Slider>();
        SceneObject* fillArea = engine->CreateObject("Fill Area", o);
        fillArea->AddComponent<UiRect>()->Stretch();
        SceneObject* fill = engine->CreateObject("Fill", fillArea);
        fill->AddComponent<UiRect>()->Stretch();
        fill->AddComponent<Image>();
        SceneObject* area = engine->CreateObject("Handle Slide Area", o);
        area->AddComponent<UiRect>()->Stretch();
        SceneObject* handle = engine->CreateObject("Handle", area);
        auto* hr = handle->AddComponent<UiRect>();
        // The slider moves the handle's anchors, so this leaves the handle 10 pixels wide at any
        // value.
        hr->sizeDelta = {10, 0};
        handle->AddComponent<Image>();
        s->fillRect.Reset(fill->GetComponent<UiRect>());
        s->handleRect.Reset(hr);
        // Setting the range may move the value. Tests add their listeners after this function
        // returns, so they do not see those changes.
        s->SetMinValue(min);
        s->SetMaxValue(max);
        return s;
    }

    // Supplies a caption but no template; the dropdown makes its own when first shown. The value
    // starts at 0, the first option.
    Dropdown* MakeDropdown(std::vector<std::string> options) {
        SceneObject* o = Widget("Dropdown", Rect(100, 100, 200, 30));
        o->AddComponent<Image>();
        auto* d = o->AddComponent<Dropdown>();
        SceneObject* caption = engine->CreateObject("Label", o);
        caption->AddComponent<UiRect>()->Stretch();
        d->captionText.Reset(caption->AddComponent<Label>());
        d->AddOptions(options);
        return d;
    }

    // Window-pixel centre of a row of an open list.
    Vector2 RowCentre(Dropdown* d, int option) {
        // The list must be open: while it is closed FindChild returns null and this line would
        // dereference it.
        SceneObject* content = d->Owner().FindChild("Dropdown List")->Child(0)->Child(0);
        // Child 0 is the inactive row template, so option 1 is child 2.
        return Centre(*content->Child(option + 1));
    }
};
}  // namespace

// ---- slider ------------------------------------------------------------------

TEST_F(WidgetTest, SliderListenersFireOncePerChangeAndNeverForTheSameValue) {
    Slider* s = MakeSlider(0, 10);
    std::vector<float> seen;
    s->AddListener([&](float v) { seen.push_back(v); });
    s->SetValue(6);
    s->SetValue(6);
    s->SetValue(7.5f);
    s->SetValue(42);   // clamped to 10
    s->SetValue(11);   // still 10: no change
    // Stores 3 without telling the listener, so the slider's value and the last entry in seen (10)
    // differ from here on.
    s->SetValueWithoutNotify(3);
    EXPECT_EQ(seen, (std::vector<float>{6, 7.5f, 10}));
    EXPECT_FLOAT_EQ(s->Value(), 3);
}

TEST_F(WidgetTest, SliderWholeNumbersRoundAndRangeChangesReclamp) {
    Slider* s = MakeSlider(0, 10);
    s->SetWholeNumbers(true);
    struct Case {
        float set, expected;
    };
    // Covers rounding down, rounding up, clamping at the minimum and a half: 9.5 becomes 10. The
    // last case also leaves the value at 10 for the range check below.
    for (Case c : {Case{2.4f, 2}, Case{2.6f, 3}, Case{-5, 0}, Case{9.5f, 10}}) {
        s->SetValue(c.set);
        EXPECT_FLOAT_EQ(s->Value(), c.expected) << c.set;
    }
    int calls = 0;
    // Added after the loop so that it counts nothing but the change from 10 to 4.
    s->AddListener([&](float) { ++calls; });
    s->SetMaxValue(4);
    EXPECT_FLOAT_EQ(s->Value(), 4);
    EXPECT_EQ(calls, 1) << "shrinking the range past the value changes it once";
}

TEST_F(WidgetTest, SliderFillAndHandleFollowTheValue) {
    Slider* s = MakeSlider(0, 4);
    s->SetValue(1);
    // Value 1 in the range 0 to 4 is a quarter. On the 200 pixel track that is 50 pixels of fill,
    // with the handle centred at 100 + 50 = 150.
    EXPECT_FLOAT_EQ(s->fillRect->anchorMax.x, 0.25f);
    EXPECT_FLOAT_EQ(s->handleRect->anchorMin.x, 0.25f);
    Rect fill = s->fillRect->ScreenRect();
    EXPECT_FLOAT_EQ(fill.x, 100);
    EXPECT_FLOAT_EQ(fill.width, 50);
    Rect handle = s->handleRect->ScreenRect();
    EXPECT_FLOAT_EQ(handle.x + handle.width / 2, 150);
}

TEST_F(WidgetTest, PressingAndDraggingOnASliderSetsItFromThePointer) {
    Slider* s = MakeSlider(0, 10);
    std::vector<float> seen;
    s->AddListener([&](float v) { seen.push_back(v); });
    // (150 - 100) / 200 = 0.25 of the range 0 to 10, which gives 2.5. At x = 250 the same sum
    // gives 7.5.
    MouseDown({150, 110});  // a quarter along
    EXPECT_FLOAT_EQ(s->Value(), 2.5f);
    MouseTo({250, 110});
    EXPECT_FLOAT_EQ(s->Value(), 7.5f);
    // The pointer is far off the track, yet the drag started on the slider still controls it, and
    // the value stops at the maximum.
    MouseTo({900, 110});  // past the end
    EXPECT_FLOAT_EQ(s->Value(), 10);
    MouseUp({900, 110});
    // Three entries for four events: the release at the end changes nothing and so adds none.
    EXPECT_EQ(seen, (std::vector<float>{2.5f, 7.5f, 10}));
    s->interactable = false;
    // An active slider would jump to 2.5 here, so staying at 10 shows that the press was ignored.
    MouseDown({150, 110});
    EXPECT_FLOAT_EQ(s->Value(), 10) << "not interactable: the pointer changes nothing";
}

// ---- toggle ------------------------------------------------------------------

TEST_F(WidgetTest, AToggleFlipsOnClickShowsItsGraphicAndNotifiesOncePerChange) {
    SceneObject* o = &Panel("Toggle", Rect(0, 0, 40, 40))->Owner();
    auto* t = o->AddComponent<Toggle>();
    Image* check = Panel("Checkmark", Rect(5, 5, 30, 30), o);
    // The checkmark covers the centre of the toggle, where ClickOn presses. It must not take the
    // hit itself.
    check->raycastTarget = false;
    t->graphic.Reset(check);
    // Comes after the graphic is assigned, so the starting state also hides the checkmark, and
    // before the listener, so seen starts empty.
    t->SetIsOnWithoutNotify(false);
    std::vector<bool> seen;
    t->AddListener([&](bool v) { seen.push_back(v); });
    EXPECT_FALSE(check->Enabled());
    ClickOn(*o);
    EXPECT_TRUE(t->IsOn());
    EXPECT_TRUE(check->Enabled());
    t->SetIsOn(true);  // already on
    ClickOn(*o);
    EXPECT_FALSE(t->IsOn());
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

TEST_F(WidgetTest, TogglesInAGroupAreExclusive) {
    SceneObject* holder = engine->CreateObject("Group", canvasObject);
    auto* group = holder->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
        Image* img = Panel("Toggle", Rect(60.0f * i, 0, 50, 50), holder);
        auto* t = img->Owner().AddComponent<Toggle>();
        // The first toggle starts on, so the click on the third has something to switch off.
        t->SetIsOnWithoutNotify(i == 0);
        t->group.Reset(group);
        // Joining the group happens when enabled.
        img->Owner().SetActive(false);
        img->Owner().SetActive(true);
        toggles.push_back(t);
    }
    ClickOn(toggles[2]->Owner());
    EXPECT_FALSE(toggles[0]->IsOn());
    EXPECT_TRUE(toggles[2]->IsOn());
    ClickOn(toggles[2]->Owner());
    EXPECT_TRUE(toggles[2]->IsOn()) << "the one that is on cannot be switched off by a click";
    // With this flag the group may have no toggle on, so the same click that did nothing before
    // now switches it off.
    group->allowSwitchOff = true;
    ClickOn(toggles[2]->Owner());
    EXPECT_FALSE(toggles[2]->IsOn());
}

// ---- dropdown ----------------------------------------------------------------

TEST_F(WidgetTest, ADropdownOpensAListWithOneRowPerOptionAndClosesIt) {
    Dropdown* d = MakeDropdown({"Red", "Green", "Blue"});
    EXPECT_EQ(d->Owner().FindChild("Dropdown List"), nullptr);
    ClickOn(d->Owner());
    ASSERT_TRUE(d->IsExpanded());
    SceneObject* list = d->Owner().FindChild("Dropdown List");
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(list->ActiveInHierarchy());
    // From the list through its viewport to the content, whose children are the rows.
    SceneObject* content = list->Child(0)->Child(0);
    ASSERT_EQ(content->ChildCount(), 4) << "the row template plus one row per option";
    EXPECT_FALSE(content->Child(0)->ActiveSelf()) << "row 0 is the inactive template";
    for (int r = 1; r <= 3; ++r) {
        SceneObject* row = content->Child(r);
        EXPECT_TRUE(row->ActiveInHierarchy());
        ASSERT_GE(row->ChildCount(), 2);
        EXPECT_EQ(row->Child(1)->name, "Item Checkmark");
        EXPECT_NE(row->Child(1)->GetComponent<Image>(), nullptr) << "the marker can be recoloured";
        EXPECT_EQ(row->GetComponentInChildren<Label>()->text, d->options[r - 1].text);
        // Row 1 is option 0, the value a new dropdown starts with.
        EXPECT_EQ(row->GetComponent<Toggle>()->IsOn(), r == 1) << "the selected option is ticked";
    }
    // Rows stack downwards without overlapping.
    EXPECT_LT(Centre(*content->Child(1)).y, Centre(*content->Child(2)).y);

    d->Hide();
    EXPECT_FALSE(d->IsExpanded());
    EXPECT_EQ(d->Owner().FindChild("Dropdown List"), nullptr) << "closed at once for lookups";
    // Hide already removes the list from lookups, but the object remains a child until a frame has
    // ended.
    Frame();
    EXPECT_EQ(d->Owner().ChildCount(), 2) << "the list is destroyed at the end of the frame (caption and template stay)";
}

TEST_F(WidgetTest, ChoosingARowSelectsItNotifiesOnceAndCloses) {
    Dropdown* d = MakeDropdown({"Red", "Green", "Blue"});
    std::vector<int> seen;
    d->AddListener([&](int v) { seen.push_back(v); });
    ClickOn(d->Owner());
    // The first click opened the list, which RowCentre needs. Option 2 is the fourth child of the
    // content.
    Click(RowCentre(d, 2));
    EXPECT_EQ(d->Value(), 2);
    EXPECT_FALSE(d->IsExpanded());
    EXPECT_EQ(d->captionText->text, "Blue");
    ClickOn(d->Owner());
    Click(RowCentre(d, 2));  // the same option again
    // Choosing the current option again closes the list but adds no second entry.
    EXPECT_EQ(seen, (std::vector<int>{2}));
    EXPECT_FALSE(d->IsExpanded());
}

TEST_F(WidgetTest, TheListDrawsAndHitsAboveLaterSiblings) {
    Dropdown* d = MakeDropdown({"A", "B", "C"});
    int under = 0;
    // Created after the dropdown and placed directly below it (100 + 30 = 130), so by plain
    // sibling order this button would take the click meant for the row.
    AddButton("Later sibling", Rect(100, 130, 200, 200), &under);  // where the list opens
    ClickOn(d->Owner());
    Click(RowCentre(d, 1));
    EXPECT_EQ(under, 0);
    EXPECT_EQ(d->Value(), 1);
}

TEST_F(WidgetTest, TappingOutsideTheOpenListClosesItWithoutAChange) {
    Dropdown* d = MakeDropdown({"A", "B"});
    int other = 0;
    AddButton("Elsewhere", Rect(600, 500, 100, 50), &other);
    ClickOn(d->Owner());
    // The centre of the other button: 600 + 50 and 500 + 25. It would count a click if the open
    // list did not intercept it.
    Click({650, 525});
    EXPECT_FALSE(d->IsExpanded());
    EXPECT_EQ(other, 0) << "the blocker takes the tap";
    EXPECT_EQ(d->Value(), 0);
}

TEST_F(WidgetTest, DropdownValuesClampAndNotifyOnlyOnChange) {
    Dropdown* d = MakeDropdown({"A", "B", "C"});
    int calls = 0;
    d->AddListener([&](int) { ++calls; });
    // The value is already 0, so this is no change. The calls below go to 2 and back to 0, which
    // makes two notifications.
    d->SetValue(0);
    EXPECT_EQ(calls, 0);
    d->SetValue(7);
    EXPECT_EQ(d->Value(), 2);
    d->SetValue(-3);
    EXPECT_EQ(d->Value(), 0);
    EXPECT_EQ(calls, 2);
    d->SetValueWithoutNotify(1);
    EXPECT_EQ(calls, 2);
    // The quiet setter skips the listeners but still updates the caption.
    EXPECT_EQ(d->captionText->text, "B");
}

TEST_F(WidgetTest, AnAuthoredTemplateIsCopiedWithItsOwnLayout) {
    Dropdown* d = MakeDropdown({"One", "Two"});
    // Scene data may author the template; the copy keeps its shape and remaps its references.
    d->Show();
    d->Hide();
    Frame();
    SceneObject* tmpl = d->templateObject.Get();
    ASSERT_NE(tmpl, nullptr);
    EXPECT_FALSE(tmpl->ActiveSelf());
    SceneObject* item = tmpl->FindChild("Viewport/Content/Item");
    ASSERT_NE(item, nullptr);
    // Changes the template and not an open list, so the colour can reach a row only by being
    // copied on the next Show.
    item->FindChild("Item Checkmark")->GetComponent<Image>()->color = Color::red();
    d->Show();
    SceneObject* row = d->Owner().FindChild("Dropdown List/Viewport/Content")->Child(2);
    EXPECT_EQ(row->Child(1)->GetComponent<Image>()->color, Color::red());
    Toggle* t = row->GetComponent<Toggle>();
    // A toggle still pointing at the template's checkmark would tick an image in an inactive
    // object, and the visible row would not change.
    EXPECT_EQ(t->graphic.Get(), row->Child(1)->GetComponent<Image>()) << "references point inside the copy";
}

TEST_F(WidgetTest, DisablingAnOpenDropdownClosesIt) {
    Dropdown* d = MakeDropdown({"A"});
    d->Show();
    d->Owner().SetActive(false);
    EXPECT_FALSE(d->IsExpanded());
    // Runs the end of a frame, when a closed list is destroyed, while its dropdown is inactive.
    Frame();
}

// ---- scroll view -------------------------------------------------------------

TEST_F(WidgetTest, AScrollViewDragsItsContentWithinBoundsAndClipsIt) {
    Image* view = Panel("Scroll", Rect(100, 100, 200, 200));
    auto* scroll = view->Owner().AddComponent<ScrollView>();
    SceneObject* viewport = engine->CreateObject("Viewport", &view->Owner());
    auto* vr = viewport->AddComponent<UiRect>();
    vr->Stretch();
    SceneObject* content = engine->CreateObject("Content", viewport);
    auto* cr = content->AddComponent<UiRect>();
    cr->anchorMin = {0, 1};
    cr->anchorMax = {1, 1};
    // Anchored and pivoted at the top, so anchoredPosition.y is the distance scrolled: 0 shows the
    // start and 500 - 200 = 300 shows the end.
    cr->pivot = {0.5f, 1};
    cr->sizeDelta = {0, 500};
    int clicks[5] = {};
    // Five slots of 100 pixels fill the 500 pixel content exactly, each with its own click
    // counter.
    for (int i = 0; i < 5; ++i) AddButton("Slot", Rect(0, 100.0f * i, 200, 100), &clicks[i], content);
    scroll->content.Reset(cr);
    scroll->viewport.Reset(vr);
    scroll->Owner().SetActive(false);  // enabled again, the view masks its new viewport
    scroll->Owner().SetActive(true);
    ASSERT_NE(viewport->GetComponent<RectMask>(), nullptr);

    // Window y = 350 is 250 into the content, inside slot 2, but the view ends at y = 300.
    Click({200, 350});
    EXPECT_EQ(clicks[2], 0) << "slot 2 lies below the viewport and is clipped away";

    // The press lands on slot 1, and since the content follows the pointer the release lands on
    // slot 1 too. Without drag detection this would count as a click.
    MouseDown({200, 250});
    MouseTo({200, 200});
    MouseTo({200, 150});  // drag up by 100 pixels
    MouseUp({200, 150});
    EXPECT_FLOAT_EQ(cr->anchoredPosition.y, 100);
    EXPECT_EQ(clicks[1], 0) << "a drag is not a click";
    // With 100 scrolled, y = 250 is 250 - 100 + 100 = 250 into the content, which is slot 2.
    Click({200, 250});
    EXPECT_EQ(clicks[2], 1) << "slot 2 scrolled into view";

    // Drags up by 290 from an offset of 100, which would reach 390 without the limit. The pointer
    // leaves the view on the way and the drag goes on.
    MouseDown({200, 290});
    MouseTo({200, 110});
    MouseTo({200, 0});
    MouseUp({200, 0});
    EXPECT_FLOAT_EQ(cr->anchoredPosition.y, 300) << "content 500 high in a 200 view stops at 300";
    // Drags down by 480 from 300, far past the start, so the offset stops at 0.
    MouseDown({200, 110});
    MouseTo({200, 290});
    MouseTo({200, 590});
    MouseUp({200, 590});
    EXPECT_FLOAT_EQ(cr->anchoredPosition.y, 0) << "and at its top";

    // The wheel scrolls it too, within the same bounds.
    input->Inject(InputEvent::MouseMove({200, 200}));
    // Two steps move the content 60, so one step is 30. The five steps back would move it 150 and
    // are cut off at 0.
    input->Inject(InputEvent::MouseWheel(-2));  // towards the user: further down the list
    Frame();
    EXPECT_FLOAT_EQ(cr->anchoredPosition.y, 60);
    input->Inject(InputEvent::MouseWheel(5));
    Frame();
    EXPECT_FLOAT_EQ(cr->anchoredPosition.y, 0);

    // Quads of the slots are cut to the viewport.
    Frame();
    // The view spans y = 100 to 300, and the bounds allow 0.001 for float rounding. Frame empties
    // the overlay list first, so these quads belong to the latest frame.
    for (const OverlayQuad& q : Overlay2D::Quads()) {
        EXPECT_GE(q.rect.y, 99.999f);
        EXPECT_LE(q.rect.yMax(), 300.001f);
    }
}

TEST_F(WidgetTest, SiblingOrderIsTheSlotOrder) {
    SceneObject* row = Widget("Row", Rect(0, 0, 300, 50));
    std::vector<SceneObject*> slots;
    for (int i = 0; i < 3; ++i) slots.push_back(Widget("Slot", Rect(100.0f * i, 0, 100, 50), row));
    EXPECT_EQ(slots[2]->GetTransform().SiblingIndex(), 2);
    // Moving the last slot to the front pushes the others back by one, so slot 0 goes from index 0
    // to 1. The vector keeps the creation order and can be used for comparison.
    slots[2]->GetTransform().SetSiblingIndex(0);
    EXPECT_EQ(row->Child(0), slots[2]);
    EXPECT_EQ(slots[0]->GetTransform().SiblingIndex(), 1);
}

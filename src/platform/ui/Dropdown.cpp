/*
 * Keeps a selected index within the options, mirrors it in the caption, and builds the open list
 * on demand. Show copies the template, clones its first row once per option and puts a full-screen
 * blocker behind the list. A row's toggle or a tap on the blocker leads back to Hide, which
 * retires both objects. Value changes all go through Set, which decides whether listeners run,
 * while list_ alone tells whether the dropdown is open.
 */
#include "Dropdown.h"

#include <algorithm>

#include "platform/scene/Engine.h"
#include "platform/scene/Template.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GroupOpacity.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiRect.h"

namespace {
// The open list and its blocker draw above the rest of the canvas.
constexpr int kListSortOrder = 30000;

UiRect* AddRect(SceneObject* o, Vector2 anchorMin, Vector2 anchorMax, Vector2 pivot, Vector2 pos, Vector2 size) {
    auto* r = o->AddComponent<UiRect>();
    r->anchorMin = anchorMin;
    r->anchorMax = anchorMax;
    r->pivot = pivot;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return r;
}

// The reference is cleared first, so IsExpanded turns false at once and a repeated Hide finds
// nothing to do. Hide can run inside the listener of a row or blocker that is being retired, which
// is why the object is only switched off and renamed here and its destruction is left to Destroy.
void Retire(Ref<SceneObject>& ref, const char* closedName) {
    SceneObject* o = ref.Get();
    ref.Reset();
    if (!o || o->IsDestroying()) return;
    o->name = closedName;
    o->SetActive(false);
    Destroy(o);
}
}  // namespace

void Dropdown::VisitFields(FieldVisitor& v) {
    Selectable::VisitFields(v);
    v("options", options);
    v("value", value_);
    v("templateObject", templateObject);
    v("captionText", captionText);
    v("captionImage", captionImage);
    v("onValueChanged", onValueChanged);
}

void Dropdown::OnCreate() {
    Selectable::OnCreate();
    // A value loaded from scene data may not fit the options, so it is clamped here, without
    // running listeners.
    value_ = options.empty() ? 0 : std::clamp(value_, 0, static_cast<int>(options.size()) - 1);
    RefreshShownValue();
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    // The blocker sits under the root canvas, not under this object, so it would stay and cover
    // the screen if it were not removed here.
    Hide();
}

void Dropdown::SetValue(int v) { Set(v, true); }
void Dropdown::SetValueWithoutNotify(int v) { Set(v, false); }

void Dropdown::Set(int v, bool notify) {
    // With three options, 7 becomes 2 and -1 becomes 0; with none the value is 0. Clamping comes
    // before the comparison, so asking for 7 while 2 is selected counts as no change.
    v = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
    if (v == value_) {
        RefreshShownValue();
        return;
    }
    value_ = v;
    RefreshShownValue();
    if (!notify) return;
    // The copy lets a listener add or clear listeners during the loop. value_ is read again for
    // each call, so if a listener selects another option, those after it receive the newer index.
    auto listeners = listeners_;
    for (auto& f : listeners) f(value_);
    InvokeUiCalls(onValueChanged, MessageArg(value_));
}

void Dropdown::AddOptions(const std::vector<std::string>& texts) {
    for (auto& t : texts) options.push_back({t, nullptr});
    RefreshShownValue();
}

void Dropdown::ClearOptions() {
    options.clear();
    // Set directly, so clearing the options does not notify anyone.
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    // options is public and can shrink without value_ following, so the index is checked again
    // here; out of range shows an empty caption and no image.
    const DropdownOption* o = value_ >= 0 && value_ < static_cast<int>(options.size()) ? &options[value_] : nullptr;
    if (Label* l = captionText.Get()) l->text = o ? o->text : "";
    if (Image* i = captionImage.Get()) {
        i->sprite = o ? o->image : nullptr;
        i->SetEnabled(o && o->image);
    }
}

SceneObject* Dropdown::BuildDefaultTemplate() {
    Engine& engine = Engine::Get();
    SceneObject* t = engine.CreateObject("Template", &Owner());
    // Inactive from the start, so the template itself stays hidden and only its copies are shown.
    t->SetActive(false);
    // Anchored along the dropdown's bottom edge with the pivot at its own top: the list hangs down
    // 150 units and overlaps the dropdown by 2.
    AddRect(t, {0, 0}, {1, 0}, {0.5f, 1}, {0, 2}, {0, 150});
    t->AddComponent<Image>()->color = Color(0.97f, 0.97f, 0.97f, 1);
    SceneObject* viewport = engine.CreateObject("Viewport", t);
    UiRect* vr = AddRect(viewport, {0, 0}, {1, 1}, {0, 1}, {0, 0}, {0, 0});
    viewport->AddComponent<RectMask>();
    SceneObject* content = engine.CreateObject("Content", viewport);
    UiRect* cr = AddRect(content, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 28});
    auto* scroll = t->AddComponent<ScrollView>();
    scroll->content.Reset(cr);
    scroll->viewport.Reset(vr);
    SceneObject* item = engine.CreateObject("Item", content);
    AddRect(item, {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 28});
    SceneObject* bg = engine.CreateObject("Item Background", item);
    AddRect(bg, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    auto* bgImage = bg->AddComponent<Image>();
    SceneObject* mark = engine.CreateObject("Item Checkmark", item);
    AddRect(mark, {0, 0.5f}, {0, 0.5f}, {0.5f, 0.5f}, {14, 0}, {12, 12});
    auto* markImage = mark->AddComponent<Image>();
    markImage->color = Color(0.2f, 0.2f, 0.2f, 1);
    SceneObject* label = engine.CreateObject("Item Label", item);
    // Leaves room for the checkmark, which spans 8 to 20: in a row 160 wide the label is 128 wide
    // and runs from 26 to 154.
    AddRect(label, {0, 0}, {1, 1}, {0.5f, 0.5f}, {10, 0}, {-32, 0});
    auto* text = label->AddComponent<Label>();
    text->alignment = TextAnchor::MiddleLeft;
    text->wordWrap = false;
    auto* toggle = item->AddComponent<Toggle>();
    toggle->targetGraphic.Reset(bgImage);
    toggle->graphic.Reset(markImage);
    // Remembered, so later calls to Show copy this template instead of building another.
    templateObject.Reset(t);
    return t;
}

void Dropdown::Show() {
    if (IsExpanded() || !IsActiveAndEnabled() || !IsInteractable()) return;
    SceneObject* tmpl = templateObject.Get();
    if (!tmpl) tmpl = BuildDefaultTemplate();
    SceneObject* list = Instantiate(tmpl, &GetTransform());
    if (!list) return;
    list->name = "Dropdown List";
    list->SetActive(true);
    auto* listCanvas = list->GetComponent<Canvas>();
    if (!listCanvas) listCanvas = list->AddComponent<Canvas>();
    listCanvas->overrideSorting = true;
    listCanvas->sortOrder = kListSortOrder;
    list_.Reset(list);

    SceneObject* content = list;
    // The content is found by position, as the first child of the first child, not by name; a
    // flatter template uses the list object itself.
    if (list->ChildCount() > 0 && list->Child(0)->ChildCount() > 0) content = list->Child(0)->Child(0);
    SceneObject* item = content->ChildCount() > 0 ? content->Child(0) : nullptr;
    if (item) {
        // Clones are made from an inactive row, so each one is filled in before it is activated.
        item->SetActive(false);
        UiRect* itemRect = item->GetComponent<UiRect>();
        float itemH = itemRect ? itemRect->Height() : 28;
        for (int i = 0; i < static_cast<int>(options.size()); ++i) {
            SceneObject* row = Instantiate(item, &content->GetTransform());
            row->name = "Item " + std::to_string(i) + ": " + options[i].text;
            // Rows step downwards from the template row's place: with a height of 28 and a start
            // of 0, row 2 sits at -56.
            if (UiRect* r = row->GetComponent<UiRect>()) r->anchoredPosition.y = (itemRect ? itemRect->anchoredPosition.y : 0) - itemH * i;
            if (Label* l = row->GetComponentInChildren<Label>(true)) l->text = options[i].text;
            if (SceneObject* img = row->FindChild("Item Image")) {
                if (Image* im = img->GetComponent<Image>()) im->sprite = options[i].image;
            }
            row->SetActive(true);
            if (Toggle* t = row->GetComponent<Toggle>()) {
                t->SetIsOnWithoutNotify(i == value_);
                // The toggle's new state is ignored: tapping the selected row switches it off, yet
                // SetValue sees no change and the list still closes.
                t->AddListener([this, i](bool) {
                    SetValue(i);
                    Hide();
                });
            }
        }
        // The content takes the full height while the list only ever shrinks: three rows of 28
        // need 84, so a list of 150 becomes 88, but ten rows need 280 and the list stays at 150
        // and scrolls.
        float needed = itemH * options.size();
        if (UiRect* cr = content->GetComponent<UiRect>()) cr->SetHeight(needed);
        if (UiRect* lr = list->GetComponent<UiRect>())
            if (lr->Height() > needed + 4) lr->SetHeight(needed + 4);
    }

    if (Canvas* root = UiRect::RootCanvasOf(Owner())) {
        SceneObject* blocker = Engine::Get().CreateObject("Blocker", &root->Owner());
        blocker->AddComponent<UiRect>()->Stretch();
        auto* c = blocker->AddComponent<Canvas>();
        c->overrideSorting = true;
        // One below the list, so the blocker covers the rest of the canvas but not the rows.
        c->sortOrder = kListSortOrder - 1;
        blocker->AddComponent<Image>()->color = Color::clear();
        blocker->AddComponent<Button>()->AddListener([this] { Hide(); });
        blocker_.Reset(blocker);
    }
}

void Dropdown::Hide() {
    Retire(list_, "Dropdown List (closed)");
    Retire(blocker_, "Blocker (closed)");
}

void Dropdown::OnPointerClick(const PointerEvent&) {
    if (!IsActiveAndEnabled() || !IsInteractable()) return;
    Show();
}

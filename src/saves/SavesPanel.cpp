/*
 * Builds the saved-scenes page of the spawn menu in code and drives it: a tab, a paged browser of
 * save cards and a grid of relations between groups. OnStart calls Build once, and the later steps
 * rely on the cards and labels it made. Button handlers call SceneSaves or GroupRelations, report
 * saves, loads and deletes with SetStatus, and redraw through Refresh or BuildGrid, which read the
 * current state again. A card's fileName links it to a save, and an empty one makes its buttons do
 * nothing. Tick follows the menu's opening and closing and times out a pending delete.
 */
#include "SavesPanel.h"

#include <algorithm>

#include "ai/GroupManager.h"
#include "ai/GroupRelations.h"
#include "platform/log/Log.h"
#include "platform/render/TextureMaker.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Time.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiBuild.h"
#include "platform/ui/UiRect.h"
#include "saves/SceneSaves.h"
#include "services/SoundManager.h"
#include "spawner/ObjectSpawner.h"

namespace {
const Color kPanel{0.11f, 0.13f, 0.17f, 1};
const Color kCard{0.19f, 0.22f, 0.29f, 1};
const Color kButton{0.25f, 0.47f, 0.82f, 1};
const Color kDanger{0.74f, 0.25f, 0.24f, 1};
const Color kText{0.96f, 0.96f, 0.96f, 1};
const Color kDim{0.72f, 0.75f, 0.80f, 1};
const Color kTab{0.93f, 0.66f, 0.18f, 1};

using ui_build::Box;
using ui_build::Fill;
using ui_build::Text;

// The same anchor serves as minimum and maximum, so the button keeps the given size however its
// parent stretches. The click sound plays before f runs, and label, when given, receives the text
// for later changes.
Button* MakeButton(SceneObject* parent, const std::string& name, const std::string& text, Vector2 anchor, Vector2 pos,
                   Vector2 size, Color c, std::function<void()> f, Label** label = nullptr) {
    SceneObject* o = Box(parent, name, anchor, anchor, pos, size);
    Fill(o, c);
    auto* b = o->AddComponent<Button>();
    b->AddListener([f = std::move(f)] {
        if (SoundManager::Instance) SoundManager::Instance->PlaySound(SoundManager::SoundType::Button);
        f();
    });
    Label* l = Text(o, text, 20, kText, TextAnchor::MiddleCenter, true);
    if (label) *label = l;
    return b;
}

Color RelationColour(Relation r) {
    switch (r) {
        case Relation::Allied: return {0.22f, 0.62f, 0.32f, 1};
        case Relation::Neutral: return {0.45f, 0.47f, 0.52f, 1};
        case Relation::Hostile: break;
    }
    return {0.70f, 0.24f, 0.22f, 1};
}

const char* RelationText(Relation r) {
    switch (r) {
        case Relation::Allied: return "ALLY";
        case Relation::Neutral: return "NEUTRAL";
        case Relation::Hostile: break;
    }
    return "HOSTILE";
}

// Compares file names rather than shown names, because the file is what a new save would
// overwrite. With files for Scene 1 and Scene 3 present it returns Scene 2. The loop ends because
// the list is finite, and the dereference needs FileNameFor to accept each such name.
std::string NextFreeName() {
    const std::vector<SceneSaves::SlotInfo> slots = SceneSaves::List();
    for (int n = 1;; ++n) {
        std::string name = "Scene " + std::to_string(n);
        const std::string file = *SceneSaves::FileNameFor(name);
        if (std::none_of(slots.begin(), slots.end(), [&](const SceneSaves::SlotInfo& s) { return s.fileName == file; }))
            return name;
    }
}
}  // namespace

bool SavesPanel::IsOpen() const {
    SceneObject* p = panel_.Get();
    return p && p->ActiveSelf();
}

// Closing skips the refresh, so saves are listed and pictures read only when they are about to be
// seen.
void SavesPanel::SetOpen(bool open) {
    if (SceneObject* p = panel_.Get()) p->SetActive(open);
    if (open) Refresh();
}

void SavesPanel::OnStart() {
    // The selector's names head the grid; groups past them are numbered.
    if (ObjectSpawner* s = ObjectSpawner::Instance)
        if (Dropdown* d = s->groupSelector.Get()) {
            std::vector<std::string> names;
            for (const DropdownOption& o : d->options) names.push_back(o.text);
            if (!names.empty()) GroupRelations::SetGroupNames(names);
        }
    Build();
    SetOpen(false);
}

void SavesPanel::Tick() {
    const bool menuOpen = ObjectSpawner::Instance && ObjectSpawner::Instance->IsMenuOpen();
    if (SceneObject* t = tab_.Get())
        if (t->ActiveSelf() != menuOpen) t->SetActive(menuOpen);
    if (!menuOpen && IsOpen()) SetOpen(false);
    // A delete not confirmed in time goes back to asking.
    for (Card& c : cards_)
        if (c.deleteArmedUntil >= 0 && Time::RealTime() > c.deleteArmedUntil) {
            // -1 means not armed; DeleteSlot tests for a negative value, so the next press asks
            // again instead of deleting.
            c.deleteArmedUntil = -1;
            if (Label* l = c.deleteText.Get()) l->SetText("DELETE");
        }
}

void SavesPanel::Build() {
    SceneObject* root = &Owner();
    // The tab sits in the menu's header between the category tabs and the close button.
    SceneObject* tab = Box(root, "SavesTab", {1, 1}, {1, 1}, {-174, -72}, {92, 60});
    Fill(tab, kTab);
    tab->AddComponent<Button>()->AddListener([this] {
        if (SoundManager::Instance) SoundManager::Instance->PlaySound(SoundManager::SoundType::Button);
        SetOpen(!IsOpen());
    });
    Text(tab, "SAVES", 20, {0.12f, 0.12f, 0.12f, 1}, TextAnchor::MiddleCenter, true);
    tab->SetActive(false);
    tab_.Reset(tab);

    // Over the menu's shelf, the same margins.
    SceneObject* panel = Box(root, "SavesPanel", {0, 0}, {1, 1}, {0, -45}, {-116, -170});
    Fill(panel, kPanel);
    panel_.Reset(panel);

    SceneObject* browser = Box(panel, "Browser", {0, 0}, {0.62f, 1}, {0, 0}, {-20, -20});
    MakeButton(browser, "NewSave", "NEW SAVE", {0, 1}, {110, -30}, {210, 56}, kButton, [this] { NewSave(); });
    SceneObject* pageBox = Box(browser, "Page", {1, 1}, {1, 1}, {-130, -30}, {110, 56});
    pageLabel_.Reset(Text(pageBox, "1 / 1", 20, kText, TextAnchor::MiddleCenter));
    // Stepping back stops at page 0 here, while Next counts up freely and relies on Refresh to
    // clamp it.
    MakeButton(browser, "Previous", "<", {1, 1}, {-225, -30}, {64, 56}, kButton, [this] {
        page_ = std::max(0, page_ - 1);
        Refresh();
    });
    MakeButton(browser, "Next", ">", {1, 1}, {-35, -30}, {64, 56}, kButton, [this] {
        ++page_;
        Refresh();
    });
    SceneObject* statusBox = Box(browser, "Status", {0, 0}, {1, 0}, {0, 22}, {0, 44});
    status_label_.Reset(Text(statusBox, "", 18, kDim, TextAnchor::MiddleLeft));

    // Four cards, two by two, between the top row and the status line.
    SceneObject* grid = Box(browser, "Slots", {0, 0}, {1, 1}, {0, -8}, {0, -124});
    for (int i = 0; i < kSlotsPerPage; ++i) {
        // These are the centre of the card's quarter. Card 0 gets 0.25 and 0.75, which spans x 0
        // to 0.5 and y 0.5 to 1, the upper left; card 3 gets 0.75 and 0.25, the lower right. The
        // integer division i / 2 gives the row.
        const float ax = (i % 2) ? 0.75f : 0.25f, ay = (i / 2) ? 0.25f : 0.75f;
        SceneObject* card = Engine::Get().CreateObject("Slot" + std::to_string(i), grid);
        auto* r = card->AddComponent<UiRect>();
        r->anchorMin = {ax - 0.25f, ay - 0.25f};
        r->anchorMax = {ax + 0.25f, ay + 0.25f};
        r->sizeDelta = {-12, -12};
        Fill(card, kCard);
        Card c;
        c.root.Reset(card);
        SceneObject* pic = Box(card, "Picture", {0, 1}, {0, 1}, {10, -10}, {128, 72}, {0, 1});
        c.picture.Reset(Fill(pic, {0.3f, 0.33f, 0.4f, 1}));
        c.placeholder.Reset(Text(pic, "NO PICTURE", 14, kDim, TextAnchor::MiddleCenter));
        SceneObject* nameBox = Box(card, "Name", {0, 1}, {1, 1}, {148, -8}, {-158, 36}, {0, 1});
        c.name.Reset(Text(nameBox, "", 22, kText, TextAnchor::UpperLeft, true));
        SceneObject* infoBox = Box(card, "Info", {0, 1}, {1, 1}, {148, -44}, {-158, 40}, {0, 1});
        c.info.Reset(Text(infoBox, "", 16, kDim, TextAnchor::UpperLeft));
        // The handlers capture the card's position, not a save, so paging needs no new buttons:
        // LoadSlot, OverwriteSlot and DeleteSlot look up the fileName the card has when pressed.
        MakeButton(card, "Load", "LOAD", {0, 0}, {62, 32}, {104, 50}, kButton, [this, i] { LoadSlot(i); });
        MakeButton(card, "Save", "SAVE", {0.5f, 0}, {0, 32}, {104, 50}, kButton, [this, i] { OverwriteSlot(i); });
        Label* del = nullptr;
        MakeButton(card, "Delete", "DELETE", {1, 0}, {-62, 32}, {104, 50}, kDanger, [this, i] { DeleteSlot(i); }, &del);
        c.deleteText.Reset(del);
        cards_.push_back(c);
    }

    SceneObject* groups = Box(panel, "Groups", {0.62f, 0}, {1, 1}, {0, 0}, {-20, -20});
    SceneObject* title = Box(groups, "Title", {0, 1}, {1, 1}, {0, -30}, {0, 56});
    Text(title, "GROUPS  (tap a pair)", 22, kText, TextAnchor::MiddleLeft, true);
    gridRoot_.Reset(Box(groups, "Grid", {0, 0}, {1, 1}, {0, -36}, {0, -72}));
}

void SavesPanel::BuildGrid() {
    SceneObject* root = gridRoot_.Get();
    if (!root) return;
    // Hidden at once, gone at the end of the frame: this frame's taps already reach the new cells.
    for (int i = root->ChildCount() - 1; i >= 0; --i) {
        SceneObject* child = root->Child(i);
        // A child hidden by an earlier rebuild in the same frame is already waiting to go, so it
        // is not destroyed twice.
        if (!child->ActiveSelf()) continue;
        child->SetActive(false);
        Engine::Get().Destroy(child);
    }
    const std::vector<std::string>& names = GroupRelations::GroupNames();
    int count = static_cast<int>(names.size());
    // The grid has to reach the highest id in use, not just the number of groups: three names and
    // a group with id 5 give 6 columns. The clamp shows at least one pair and stops at 8, so
    // higher ids have no cell.
    if (GroupManager* g = GroupManager::Instance)
        for (int id : g->GetGroupIDs()) count = std::max(count, id + 1);
    for (const auto& [pair, r] : GroupRelations::NonHostile()) count = std::max(count, pair.second + 1);
    count = std::clamp(count, 2, 8);
    gridCount_ = count;
    float width = root->GetComponent<UiRect>()->Width();
    if (width < 200) width = 420;  // not laid out yet: the reference layout's width
    // One extra column holds the row names, and 4 units separate the cells. Four groups in a width
    // of 420 give 420 / 5 - 4 = 80 per cell and a height of 56; wide panels stop at 96 by 60.
    const float cell = std::min(96.0f, width / (count + 1) - 4);
    const float h = std::min(60.0f, cell * 0.7f);
    auto name = [&](int i) { return i < static_cast<int>(names.size()) ? names[i] : "Group " + std::to_string(i); };
    for (int i = 0; i < count; ++i) {
        // The half steps place centres: with a cell of 80, column 0 sits at 1.5 * 84 = 126, past
        // the row names centred at 42.
        SceneObject* col = Box(root, "Column" + std::to_string(i), {0, 1}, {0, 1}, {(i + 1.5f) * (cell + 4), -h / 2}, {cell, h});
        Text(col, name(i), 16, kText, TextAnchor::MiddleCenter, true);
        SceneObject* row = Box(root, "Row" + std::to_string(i), {0, 1}, {0, 1}, {0.5f * (cell + 4), -(i + 1.5f) * (h + 4)}, {cell, h});
        Text(row, name(i), 16, kText, TextAnchor::MiddleRight, true);
        for (int j = 0; j < count; ++j) {
            const Vector2 at{(j + 1.5f) * (cell + 4), -(i + 1.5f) * (h + 4)};
            if (i == j) {
                SceneObject* self = Box(root, "Self" + std::to_string(i), {0, 1}, {0, 1}, at, {cell, h});
                Fill(self, {0.16f, 0.18f, 0.23f, 1});
                Text(self, "-", 18, kDim, TextAnchor::MiddleCenter);
                continue;
            }
            const Relation r = GroupRelations::Get(i, j);
            MakeButton(root, "Cell" + std::to_string(i) + "_" + std::to_string(j), RelationText(r), {0, 1}, at, {cell, h},
                       RelationColour(r), [this, i, j] { StepRelation(i, j); });
        }
    }
}

void SavesPanel::Refresh() {
    const std::vector<SceneSaves::SlotInfo> slots = SceneSaves::List();
    // Rounds up, and an empty list still counts as one page: with four cards a page, 0 saves give
    // 1, 4 give 1 and 5 give 2.
    const int pages = std::max(1, static_cast<int>((slots.size() + kSlotsPerPage - 1) / kSlotsPerPage));
    // The list may have shrunk since page_ was set, as after deleting the only save on the last
    // page.
    page_ = std::clamp(page_, 0, pages - 1);
    if (Label* l = pageLabel_.Get()) l->SetText(std::to_string(page_ + 1) + " / " + std::to_string(pages));
    pictures_.clear();
    for (int i = 0; i < kSlotsPerPage; ++i) {
        Card& c = cards_[i];
        const int index = page_ * kSlotsPerPage + i;
        SceneObject* card = c.root.Get();
        if (!card) continue;
        // The card may be about to show another save, so an armed delete must not carry over to
        // it.
        c.deleteArmedUntil = -1;
        if (Label* l = c.deleteText.Get()) l->SetText("DELETE");
        if (index >= static_cast<int>(slots.size())) {
            card->SetActive(false);
            c.fileName.clear();
            continue;
        }
        card->SetActive(true);
        const SceneSaves::SlotInfo& s = slots[index];
        c.fileName = s.fileName;
        if (Label* l = c.name.Get()) l->SetText(s.name);
        if (Label* l = c.info.Get())
            l->SetText((s.savedAt.empty() ? std::string("date unknown") : s.savedAt + " UTC") + "\n" +
                       std::to_string(s.objects) + (s.objects == 1 ? " object" : " objects"));
        Image* pic = c.picture.Get();
        bool shown = false;
        if (pic && !s.thumbnail.empty()) {
            auto t = std::make_unique<Texture>();
            std::string error;
            if (ImageFile::Read(s.thumbnail, *t, error)) {
                // The image takes a plain pointer, so pictures_ has to own the texture for as long
                // as it is shown. Moving the unique_ptr there leaves the address unchanged.
                pic->texture = t.get();
                pic->color = Color::white();
                pictures_.push_back(std::move(t));
                shown = true;
            }
        }
        if (pic && !shown) {
            pic->texture = nullptr;
            pic->color = {0.3f, 0.33f, 0.4f, 1};
        }
        if (Label* l = c.placeholder.Get()) l->Owner().SetActive(!shown);
    }
    BuildGrid();
}

void SavesPanel::SetStatus(std::string text) {
    status_ = std::move(text);
    if (Label* l = status_label_.Get()) l->SetText(status_);
}

void SavesPanel::NewSave() {
    const std::string name = NextFreeName();
    SceneSaves::SaveResult r = SceneSaves::Save(Engine::Get(), name);
    SetStatus(r.ok ? "Saved \"" + name + "\" (" + std::to_string(r.objects) + " objects)" : "Not saved: " + r.error);
    page_ = 0;
    Refresh();
}

void SavesPanel::OverwriteSlot(int slot) {
    if (slot < 0 || slot >= static_cast<int>(cards_.size()) || cards_[slot].fileName.empty()) return;
    // The slot keeps the name the player saw on it.
    std::string name = cards_[slot].fileName;
    if (Label* l = cards_[slot].name.Get())
        if (SceneSaves::FileNameFor(l->Text()) == SceneSaves::FileNameFor(name)) name = l->Text();
    SceneSaves::SaveResult r = SceneSaves::Save(Engine::Get(), name);
    SetStatus(r.ok ? "Saved over \"" + name + "\" (" + std::to_string(r.objects) + " objects)" : "Not saved: " + r.error);
    Refresh();
}

void SavesPanel::LoadSlot(int slot) {
    if (slot < 0 || slot >= static_cast<int>(cards_.size()) || cards_[slot].fileName.empty()) return;
    SceneSaves::LoadReport r = SceneSaves::Load(Engine::Get(), cards_[slot].fileName);
    SetStatus(r.Message());
    // Only the grid is redrawn, as loading concerns the groups in the scene and not the list of
    // saves.
    BuildGrid();
}

void SavesPanel::DeleteSlot(int slot) {
    if (slot < 0 || slot >= static_cast<int>(cards_.size()) || cards_[slot].fileName.empty()) return;
    Card& c = cards_[slot];
    // The first press only arms the card for three seconds: pressed at 10, it deletes on a second
    // press until Tick disarms it once the time is past 13.
    if (c.deleteArmedUntil < 0) {
        c.deleteArmedUntil = Time::RealTime() + 3.0f;
        if (Label* l = c.deleteText.Get()) l->SetText("SURE?");
        return;
    }
    const std::string file = c.fileName;
    SceneSaves::Delete(file);
    SetStatus("Deleted \"" + file + "\"");
    Refresh();
}

// Each tap moves the pair one step round: hostile, neutral, allied, hostile again. BuildGrid runs
// inside the tapped cell's own listener, which works because the old cells are destroyed only at
// the end of the frame.
void SavesPanel::StepRelation(int a, int b) {
    const Relation next = [&] {
        switch (GroupRelations::Get(a, b)) {
            case Relation::Hostile: return Relation::Neutral;
            case Relation::Neutral: return Relation::Allied;
            case Relation::Allied: break;
        }
        return Relation::Hostile;
    }();
    GroupRelations::Set(a, b, next);
    BuildGrid();
}

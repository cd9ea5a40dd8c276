/*
 * Drives the spawn menu for scenarios and reports what it shows. The `menu` handler opens or
 * closes the menu through the scene's spawner, picks a category if one was sent, and runs one
 * frame before it reads anything. The answer is then built from the live spawner: open state,
 * category and an entry for each filled slot of the shown shelf.
 */
#include "ScenarioMenuCommands.h"

#include <string>

#include "ScenarioRunner.h"
#include "platform/scene/Engine.h"
#include "platform/ui/GroupOpacity.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiRect.h"
#include "spawner/ObjectSpawner.h"
#include "spawner/SpawnerItem.h"

namespace {
using Reply = nlohmann::ordered_json;

const char* CategoryName(ObjectSpawner::MenuCategory c) {
    switch (c) {
        case ObjectSpawner::MenuCategory::npc: return "npc";
        case ObjectSpawner::MenuCategory::props: return "props";
        case ObjectSpawner::MenuCategory::weapons: return "weapons";
        case ObjectSpawner::MenuCategory::syringes: return "syringes";
        case ObjectSpawner::MenuCategory::tools: return "tools";
        // No open category falls through to the null return, which Menu writes as a JSON null.
        case ObjectSpawner::MenuCategory::none: break;
    }
    return nullptr;
}

// Any text but the first four opens tools. That holds because the command's row limits `category`
// to the five choices before the handler runs.
void OpenCategory(ObjectSpawner& s, const std::string& c) {
    if (c == "npc") s.OpenNPCCategory();
    else if (c == "props") s.OpenPropsCategory();
    else if (c == "weapons") s.OpenWeaponsCategory();
    else if (c == "syringes") s.OpenSyringeCategory();
    else s.OpenToolsCategory();
}

// A slot counts as on screen when the whole of it lies inside the shelf's visible part.
bool OnScreen(const SpawnerItem& item) {
    const UiRect* r = item.GetComponent<UiRect>();
    if (!r || !item.Owner().ActiveInHierarchy()) return false;
    Rect slot = r->ScreenRect();
    // The walk stops at the nearest masked ancestor; masks further up are not tested. With no mask
    // above it, an active slot counts as on screen.
    for (SceneObject* o = item.Owner().Parent(); o; o = o->Parent())
        if (o->GetComponent<RectMask>()) {
            const UiRect* v = o->GetComponent<UiRect>();
            if (!v) break;
            Rect view = v->ScreenRect();
            // Half a unit of slack on each edge: with view.x at 100, a slot starting at 99.6
            // passes and one at 99.4 does not.
            return slot.x >= view.x - 0.5f && slot.y >= view.y - 0.5f && slot.xMax() <= view.xMax() + 0.5f &&
                   slot.yMax() <= view.yMax() + 0.5f;
        }
    return true;
}

void Menu(Engine& e, const ScenarioArgs& a, Reply& reply) {
    ObjectSpawner* s = ObjectSpawner::Instance;
    if (!s) throw ScenarioError{"no spawner in this scene"};
    if (!s->objectSpawnerUIGroup) throw ScenarioError{"the spawner has no menu"};
    bool open = a.Flag("open");
    s->SetObjectSpawnerGroupState(open);
    // A category sent together with a false `open` is ignored.
    if (open && a.Has("category")) OpenCategory(*s, a.Text("category"));
    // One frame: the menu settles (first opening, grid layout) and is drawn.
    e.Frame(ScenarioRunner::kFrameTime);
    reply["open"] = s->IsMenuOpen();
    const char* category = CategoryName(s->OpenCategory());
    reply["category"] = category ? Reply(category) : Reply(nullptr);
    Reply slots = Reply::array();
    // A hidden shelf gives an empty `slots` array, not a missing member.
    bool shelfShown = s->propList && s->propList->ActiveInHierarchy();
    if (shelfShown)
        for (auto& ref : s->itemsSlots) {
            SpawnerItem* item = ref.Get();
            // Empty slots are skipped, so an entry's index in the answer need not be its index in
            // itemsSlots.
            if (!item || !item->currentObject) continue;
            Reply d = Reply::object();
            d["name"] = ReplyText(item->currentObject->Name);
            d["locked"] = item->LockShown();
            d["count"] = ReplyText(item->leftCount ? item->leftCount->Text() : "");
            d["selector"] = item->SelectorShown();
            d["onScreen"] = OnScreen(*item);
            // For the `tap` command.
            std::string path = item->Owner().name;
            // Each parent is put in front, so the path reads from the root down to the slot.
            for (SceneObject* o = item->Owner().Parent(); o; o = o->Parent()) path = o->name + "/" + path;
            d["path"] = ReplyText(path);
            slots.push_back(d);
        }
    reply["slots"] = slots;
}
}  // namespace

void RegisterMenuCommands(ScenarioRunner& runner) {
    namespace arg = scenario_arg;
    Engine& e = runner.GetEngine();
    runner.Add({"menu",
                {arg::Flag("open").Required(), arg::Choice("category", {"npc", "props", "weapons", "syringes", "tools"})},
                [&e](const ScenarioArgs& a, Reply& reply) { Menu(e, a, reply); }});
}

// The spawner's tools: choosing the current one, and using the remover or
// the freeze tool on what the tools' aim has outlined.
#include "Freeze.h"
#include "ObjectForSpawn.h"
#include "ObjectSpawner.h"
#include "ObjectTool.h"
#include "ToolHistory.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace {
constexpr const char* kToolNames[] = {"Object Spawner", "Object Remover", "Freeze", "Drag"};
const Color kCurrentToolTint{0, 1, 0, 1};
const Color kOtherToolTint{1, 1, 1, 0.2f};
}  // namespace

void ObjectSpawner::DisableToolObjects() {
    for (auto& t : toolSettingsList)
        for (auto& o : t.objects)
            if (SceneObject* obj = o.Get()) obj->SetActive(false);
}

void ObjectSpawner::SelectToolType(int type) {
    if (type < 0 || type > 3) return;
    DisableToolObjects();
    currentTool = static_cast<toolType>(type);
    Image* buttons[] = {spawnerButton.Get(), removerButton.Get(), freezeButton.Get(), dragButton.Get()};
    for (int i = 0; i < 4; ++i)
        if (buttons[i]) buttons[i]->color = i == type ? kCurrentToolTint : kOtherToolTint;
    if (Label* l = toolText.Get()) l->SetText(std::string("Tool - ") + kToolNames[type]);
    const toolSettings* settings =
        type < static_cast<int>(toolSettingsList.size()) ? &toolSettingsList[type] : nullptr;
    if (currentTool == toolType::objectSpawner) {
        // The image keeps what it showed last: the entry's icon, or the icon
        // of the tool used before, until an entry is chosen.
        StartPreview();
    } else {
        StopPreview();
        if (Image* i = previewImage.Get(); i && settings) i->SetSprite(settings->icon.Get());
    }
    if (settings)
        for (auto& o : settings->objects)
            if (SceneObject* obj = o.Get()) obj->SetActive(true);
}

void ObjectSpawner::UseTool() {
    ObjectTool* aim = objectTool.Get();
    ObjectForSpawn* target = aim ? aim->obj.Get() : nullptr;
    if (!target || PlayerDown()) return;
    if (currentTool == toolType::objectFreeze) {
        Freeze* f = target->GetComponent<Freeze>();
        if (!f) {
            f = target->Owner().AddComponent<Freeze>();
            f->Initialize();
        }
        f->FreezeOrUnfreeze(true);
        ToolHistory::Toggled(*f);
    } else if (currentTool == toolType::objectRemover) {
        ToolHistory::Removing(target->Owner());
        Destroy(&target->Owner());
        aim->obj = nullptr;
    }
}

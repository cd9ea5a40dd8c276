#pragma once
// The spawn menu's own controller, on the always-active root of the menu
// (the panel itself, the spawner's objectSpawnerUIGroup, is a child that is
// shown and hidden):
//   - the menu key ("m"; a gamepad button can be named too) opens and closes the
//     menu; Escape closes it;
//   - the menu's buttons send their messages here and it passes them on to
//     the spawner in use (ObjectSpawner::Instance), with the button sound:
//     "OpenObjectSpawner" (toggle), "CloseObjectSpawner", the category
//     openers "OpenNPCCategory", "OpenPropsCategory", "OpenWeaponsCategory",
//     "OpenSyringeCategory", "OpenToolsCategory", the tool buttons
//     "SelectSpawnerTool", "SelectRemoverTool", "SelectFreezeTool",
//     "SelectDragTool" (which
//     also close the menu) and "UnfreezeAll" (sent on to the spawner's object);
//   - each frame it highlights the open category's tab, shows the note of an
//     empty category, and the first time the menu is shown it opens the
//     props; later showings refresh the slots (icons made since, counts).
// Opening the menu pauses nothing: the world goes on behind it.
#include <string>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"

class Image;
class ObjectSpawner;

class SpawnMenu : public Component {
public:
    Ref<Image> npcTab, propsTab, weaponsTab, syringesTab, toolsTab;
    Ref<SceneObject> emptyNote;
    std::string menuKey = "m";
    std::string menuPadButton;  // none by default: the pad's spare buttons are taken
    // How far a closed tab's colour is washed towards white.
    float closedTabWash = 0.55f;
    float tabHeight = 60, openTabRise = 12;  // canvas units

    void OnCreate() override;
    void Tick() override;
    void LateTick() override;
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;
    void VisitFields(FieldVisitor& v) override;

private:
    void Highlight();
    Color authored_[5];
    bool wasOpen_ = false;
};

// Registers the spawn menu's component types (SpawnMenu, SpawnerItem, SlotGrid).
void RegisterSpawnMenuTypes();

/*
 * Turns clicks and HUD messages into calls on the current spawner. Tick handles the click and
 * ReceiveMessage the buttons.
 */
#include "ToolControls.h"

#include "WeaponHUD.h"
#include "platform/input/Input.h"
#include "spawner/Freeze.h"
#include "spawner/ObjectSpawner.h"

void ToolControls::VisitFields(FieldVisitor& v) { v("useButton", useButton); }

void ToolControls::Tick() {
    ObjectSpawner* s = ObjectSpawner::Instance;
    // IsTool is false while a weapon is in hand, so a click that fires does not also use a tool.
    if (!s || !WeaponHUD::IsTool || s->currentTool == ObjectSpawner::toolType::objectSpawner) return;
    // A press that began on a widget is the widget's.
    if (Input::GetButtonDown(useButton) && !Input::IsPointerCapturedByUi()) s->UseTool();
}

bool ToolControls::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name == "UseTool") {
        // Without a spawner the message does nothing but still counts as handled.
        if (ObjectSpawner* s = ObjectSpawner::Instance) s->UseTool();
    } else if (name == "UnfreezeAll") {
        Freeze::UnfreezeAll();
    } else {
        return Component::ReceiveMessage(name, arg);
    }
    return true;
}

#include "SandboxToolsTypes.h"

#include "DragTool.h"
#include "UndoControls.h"
#include "WheelContext.h"
#include "platform/scene/Types.h"

void RegisterSandboxToolsTypes() {
    Types::RegisterComponent<DragTool>("DragTool");
    Types::RegisterComponent<UndoControls>("UndoControls");
    // One wheel turn does one thing, chosen from what the player holds.
    InstallSandboxWheelContext();
}

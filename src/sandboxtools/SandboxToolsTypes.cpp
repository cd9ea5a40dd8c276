#include "SandboxToolsTypes.h"

#include "DragTool.h"
#include "UndoControls.h"
#include "platform/scene/Types.h"

void RegisterSandboxToolsTypes() {
    Types::RegisterComponent<DragTool>("DragTool");
    Types::RegisterComponent<UndoControls>("UndoControls");
}

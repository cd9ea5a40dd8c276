#pragma once
// Registers the drag tool and the undo controls by type name.
void RegisterSandboxToolsTypes();

#pragma once
// Registers the menu and pause-menu components by type name. RegisterGameTypes()
// calls this; calling it again changes nothing.
void RegisterMenuTypes();

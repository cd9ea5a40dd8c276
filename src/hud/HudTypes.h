#pragma once
// Registers the weapon HUD's component types by name.
void RegisterHudTypes();

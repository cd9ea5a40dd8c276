#pragma once
// Registers the NPC brain's component and asset types.
void RegisterAiTypes();

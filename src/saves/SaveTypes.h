#pragma once
// Registers the saved-scene types (SavedTemplate and the menu's panels) and
// installs the load step that marks spawnable templates. Call after every
// type whose load step may add an ObjectForSpawn (the AI and spawner types).
void RegisterSaveTypes();

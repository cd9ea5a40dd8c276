#pragma once
// Registers every component and data-asset type the game's content may name.
void RegisterGameTypes();

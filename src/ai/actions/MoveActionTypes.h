#pragma once
// Registers the movement and cover actions by type name.
void RegisterMoveActionTypes();

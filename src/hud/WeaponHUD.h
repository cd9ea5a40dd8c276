#pragma once
// The weapon HUD's hand mode, ahead of the HUD itself: IsTool is true while
// the player holds no weapon, when the spawner, remover and freeze tools are
// in hand and their aim outlines what it touches. The player has no weapons
// to take yet, so nothing clears it. The flag is kept by the tools' aim,
// which sits in the layer below the HUD and reads it every frame.
#include "spawner/ObjectTool.h"

class WeaponHUD {
public:
    static inline bool& IsTool = ObjectTool::toolHand;
};

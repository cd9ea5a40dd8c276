#pragma once
// Where the player enters the level: at creation it puts the object tagged
// "Player" at this object's position, turned to its yaw, and lets the orbit
// camera start behind it. Without a player it does nothing.
#include "platform/scene/Component.h"

class PlayerStart : public Component {
public:
    // Moves the player here; false when the scene has none.
    bool PlacePlayer();

protected:
    void OnCreate() override;
};

#pragma once
// Shows the spawner's selected entry by name in the label on its object,
// until the spawn menu's icons take over.
#include "platform/scene/Component.h"

class SelectedItemLabel : public Component {
public:
    void LateTick() override;
};

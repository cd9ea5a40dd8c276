#pragma once
// The undo and redo controls of a level: ctrl+z undoes the last step of the
// spawner and its tools, ctrl+shift+z or ctrl+y redoes it, and the HUD's
// buttons send "Undo" and "Redo" here. It installs the run's UndoHistory
// when it is created and forgets its steps when it goes (a new level starts
// with nothing to undo).
#include "platform/scene/Component.h"

class UndoControls : public Component {
public:
    void OnCreate() override;
    void OnDestroy() override;
    void Tick() override;
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;
};

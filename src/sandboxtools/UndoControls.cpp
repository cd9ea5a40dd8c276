#include "UndoControls.h"

#include "UndoHistory.h"
#include "platform/input/Input.h"
#include "player/WheelUse.h"

namespace {
// The newest controls: an old level's going (after the new one has come)
// leaves the new level's history alone.
UndoControls* newest = nullptr;
}  // namespace

void UndoControls::OnCreate() {
    newest = this;
    UndoHistory::Get().Clear();
    UndoHistory::Get().Install();
}

void UndoControls::OnDestroy() {
    if (newest != this) return;
    newest = nullptr;
    UndoHistory::Get().Clear();
    UndoHistory::Get().Uninstall();
}

void UndoControls::Tick() {
    // While game time stands still (the pause menu) no game key acts.
    if (WheelRoute::GameStopped()) return;
    bool ctrl = Input::GetKey("left ctrl") || Input::GetKey("right ctrl");
    if (!ctrl) return;
    bool shift = Input::GetKey("left shift") || Input::GetKey("right shift");
    if (Input::GetKeyDown("z")) {
        if (shift) UndoHistory::Get().Redo();
        else UndoHistory::Get().Undo();
    } else if (Input::GetKeyDown("y")) {
        UndoHistory::Get().Redo();
    }
}

bool UndoControls::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name == "Undo") UndoHistory::Get().Undo();
    else if (name == "Redo") UndoHistory::Get().Redo();
    else return Component::ReceiveMessage(name, arg);
    return true;
}

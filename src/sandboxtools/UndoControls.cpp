#include "UndoControls.h"

#include "UndoHistory.h"
#include "platform/input/Input.h"

void UndoControls::OnCreate() {
    UndoHistory::Get().Clear();
    UndoHistory::Get().Install();
}

void UndoControls::OnDestroy() {
    UndoHistory::Get().Clear();
    UndoHistory::Get().Uninstall();
}

void UndoControls::Tick() {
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

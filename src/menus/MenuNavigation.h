#pragma once
// Keyboard and gamepad use of a menu: the arrow keys, W A S D or the left
// stick (the "Horizontal" and "Vertical" axes) move the input focus to the
// nearest widget in that direction among the interactable widgets of the
// open panels; "Submit" (return, gamepad A) presses the focused button (the
// UI does that) or flips the focused toggle (this does); left and right
// move a focused slider by a twentieth of its range (a whole step at least
// for whole-number sliders); "Cancel" (escape, gamepad B) runs onCancel
// while one of the panels is open.
// The focused widget gets a frame once a key or the stick was used, until
// the next mouse press or touch.
//
// Panels: `panels` lists the menu's panels; ShowPanel(panel) (also the
// message "ShowPanel" with the panel as its argument) opens one, closes the
// others and focuses the first button of its "Buttons" child (else its
// first widget). Only widgets under an open panel take the focus.
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiCall.h"

class MenuNavigation : public Component {
public:
    std::vector<Ref<SceneObject>> panels;
    std::vector<UiCall> onCancel;
    Color focusColor{1.0f, 0.78f, 0.2f, 1.0f};
    float frameWidth = 4;  // pixels
    bool focusOnStart = true;

    void ShowPanel(SceneObject* panel);
    // Moves the focus one step; dir is in screen pixels, y down (up is (0, -1)).
    void Move(Vector2 dir);
    // Interactable widgets under the open panels, in hierarchy order.
    std::vector<Selectable*> Candidates() const;
    // The nearest candidate from `from` in direction `dir` (screen pixels,
    // y down), favouring those in line; null when there is none that way.
    static Selectable* Step(const std::vector<Selectable*>& candidates, const Selectable* from, Vector2 dir);
    bool ShowsFrame() const { return keyboardMode_; }

    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;
    void OnGui(Gui& gui) override;
    void VisitFields(FieldVisitor& v) override;

protected:
    void OnStart() override;
    void Tick() override;
    void LateTick() override;

private:
    void FocusFirst(SceneObject* panel);
    Vector2 lastAxes_;
    Ref<Selectable> lastFocus_;  // the focus at the end of the last frame
    bool keyboardMode_ = false;
};

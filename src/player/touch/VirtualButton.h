#pragma once
// An on-screen control that holds a virtual button of the input map (for
// example "Jump" or "Aim") while a finger or the mouse presses it, exactly as
// the button's keys would: the press shows as GetButtonDown on the next
// frame, the release as GetButtonUp. Only the pointer that pressed it lets it
// go; disabling the control lets go too. While pressed, the graphic on the
// same object is drawn in `pressedColor`.
#include <string>

#include "platform/math/Color.h"
#include "platform/scene/Component.h"
#include "platform/ui/PointerEvent.h"

class VirtualButton : public Component, public IPointerHandler {
public:
    std::string button;  // virtual button name in the input map
    Color pressedColor{1, 1, 1, 1};

    bool IsPressed() const { return pointer_ != kNone; }

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void VisitFields(FieldVisitor& v) override;

protected:
    void OnDisable() override;

private:
    static constexpr int kNone = -1000;
    void Release();
    int pointer_ = kNone;
    Color restColor_;
};

#pragma once
// A clickable on/off image: a click flips isToggled and recolours graphic,
// half-transparent green while on and half-transparent red while off. It is
// a Toggle underneath, so whatever holds it as a Toggle (the spawner's
// spawn-frozen switch reads IsOn()) and the onValueChanged calls bound in
// scene data see the same state; Toggle::SetIsOn on it recolours it too.
// The base's check mark, authored as "checkMark", still shows only while on,
// so the state reads without telling the colours apart.
#include "platform/math/Math.h"
#include "platform/scene/Object.h"
#include "platform/ui/Toggle.h"

class Image;

class ToggleButton : public Toggle {
public:
    static constexpr Color kOnColor{0, 0.5f, 0, 0.5f};
    static constexpr Color kOffColor{0.5f, 0, 0, 0.5f};

    Ref<Image> graphic;  // coloured to show the state; none: only the state changes
    bool isToggled = false;

    bool IsToggled() const { return isToggled; }
    // Sets the state as a click would (listeners and scene calls run when it changes).
    void SetToggled(bool on) { SetIsOn(on); }

    void OnCreate() override;
    void OnStart() override;
    void OnPointerClick(const PointerEvent& e) override;
    void VisitFields(FieldVisitor& v) override;

private:
    void Recolour();
};

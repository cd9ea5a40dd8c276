#pragma once
// On an on-screen control that should also start a look drag (a fire or aim
// button): its pointer down starts the look area's drag for that pointer,
// its pointer up ends it. The control keeps its own behaviour; this only
// forwards.
#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/ui/PointerEvent.h"

class TouchDeltaInput;

class FakePointerTouch : public Component, public IPointerHandler {
public:
    Ref<TouchDeltaInput> _touchDeltaInput;

    void OnPointerDown(const PointerEvent& e) override;
    void OnPointerUp(const PointerEvent& e) override;
    void VisitFields(FieldVisitor& v) override;
};

#pragma once
// Steps a dropdown to its next option when a key goes down, wrapping from
// the last option to the first; the dropdown's change handling runs as for a
// choice by the user. `key` is a key name ("g", "joystick button 3").
#include <string>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

class Dropdown;

class DropDownByKey : public Component {
public:
    std::string key;
    Ref<Dropdown> dropdown;

    void VisitFields(FieldVisitor& v) override;

protected:
    void Tick() override;
};

#pragma once
// The effect a syringe carries. Each syringe template has one on its root;
// the effect is read from the template itself (no copy is made to apply
// it), so an effect never keeps state of its own.
//
// Both calls are programming-tier: a null target is a caller's mistake and
// does nothing.
#include "platform/scene/Component.h"

class Collider;
class HealthManager;
class ObjectData;

class SyringeBase : public Component {
public:
    // Applies the effect to something that has health. The base does nothing.
    virtual void UseTo(HealthManager* hm);
    // Applies the effect to a collider of something without health (a dart
    // into a crate). The base does nothing.
    virtual void UseTo(Collider* collider);

    // The effect on the root of an entry's template, or null (an entry
    // without a template, or a template that carries none).
    static SyringeBase* Of(const ObjectData* data);
};

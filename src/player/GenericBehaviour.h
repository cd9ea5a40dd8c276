#pragma once
// Base of the player's behaviours (locomotion, aiming, weapons). The
// behaviour manager (BasicBehaviour) on the same object decides which of
// them gets the physics and late ticks and calls LocalFixedUpdate and
// LocalLateUpdate; a behaviour has no physics or late tick of its own.
//
// Each class has one behaviour code, an int greater than 0 shared by every
// instance of that class and different between classes; 0 stands for "no
// behaviour" wherever a code is stored. The code is taken in the creation
// hook, from the object's most derived class.
#include <typeinfo>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"

class BasicBehaviour;

class GenericBehaviour : public Component {
public:
    int speedFloat = 0;                  // parameter id of "Speed"
    Ref<BasicBehaviour> behaviourManager;
    int behaviourCode = 0;
    bool canSprint = true;               // whether this behaviour lets the player sprint

    // Called by the manager while this behaviour holds the ticks.
    virtual void LocalFixedUpdate() {}
    virtual void LocalLateUpdate() {}
    // Called once on the current behaviour when the first override starts.
    virtual void OnOverride() {}

    int GetBehaviourCode() const { return behaviourCode; }
    bool AllowSprint() const { return canSprint; }

    // The code of a class by its type (the same numbering the creation hook uses).
    template <class T> static int CodeOf() { return CodeOfType(typeid(T)); }
    static int CodeOfType(const std::type_info& type);

protected:
    void OnCreate() override;
};

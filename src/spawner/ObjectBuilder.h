#pragma once
// Authoring aid: a template whose root carries an ObjectBuilder with
// BuildObjectItem set is equipped as it loads: it gets a box collider fitted
// to its bounds when it has no collider anywhere in its hierarchy, and a
// physics body, a BoundsCalculator and an ObjectForSpawn where missing; its bounds are calculated and its colliders and bodies listed,
// and the ObjectBuilder itself is removed.
#include "platform/scene/Component.h"

class Template;

class ObjectBuilder : public Component {
public:
    bool BuildObjectItem = false;
    void VisitFields(FieldVisitor& v) override { v("BuildObjectItem", BuildObjectItem); }

    // Equips a prototype (see above); does nothing without a set request.
    static void Equip(SceneObject& root);
    // Registers the step that equips templates as they load.
    static void InstallLoadStep();
};

#pragma once
// Group opacity: multiplies the alpha of every widget at and below its
// object, and can switch off interaction and pointer hits for the subtree.
// A group at alpha 0 also takes no pointer events (nothing invisible is
// clickable). ignoreParentGroups starts a fresh group here.
#include "platform/scene/Component.h"

class GroupOpacity : public Component {
public:
    float alpha = 1;
    bool interactable = true;
    bool blocksRaycasts = true;
    bool ignoreParentGroups = false;

    void VisitFields(FieldVisitor& v) override {
        v("alpha", alpha);
        v("interactable", interactable);
        v("blocksRaycasts", blocksRaycasts);
        v("ignoreParentGroups", ignoreParentGroups);
    }

    // Interaction allowed at `obj` by every enabled group above it.
    static bool AllowsInteraction(const SceneObject& obj);
};

// Clips the drawing of its object's descendants to its rectangle, and
// pointers outside it miss them (a scroll view's viewport).
class RectMask : public Component {};

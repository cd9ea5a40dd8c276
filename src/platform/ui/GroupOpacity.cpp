/*
 * Climbs from the object itself towards the root until an enabled group settles the answer;
 * blocking is tested before ignoreParentGroups, so a group with both set still blocks.
 */
#include "GroupOpacity.h"

#include "platform/scene/SceneObject.h"

bool GroupOpacity::AllowsInteraction(const SceneObject& obj) {
    for (const SceneObject* o = &obj; o; o = o->Parent()) {
        for (GroupOpacity* g : o->GetComponents<GroupOpacity>()) {
            if (!g->Enabled()) continue;
            if (!g->interactable) return false;
            if (g->ignoreParentGroups) return true;
        }
    }
    return true;
}

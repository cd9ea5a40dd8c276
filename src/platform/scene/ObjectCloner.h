#pragma once
// Deep copy of a hierarchy of scene objects (see Template.h for what a copy holds).
#include <memory>

#include "platform/scene/FieldCopy.h"

class SceneObject;

class ObjectCloner {
public:
    // A detached copy: not in any scene, no hooks run yet. The copy recurses
    // once per level; loaded content is at most kMaxObjectDepth deep
    // (SceneLoader.h), so only hierarchies that code builds can go deeper.
    std::unique_ptr<SceneObject> Clone(const SceneObject& original);

private:
    std::unique_ptr<SceneObject> CloneObject(const SceneObject& src);
    RemapTable map_;
    std::vector<std::pair<Component*, Component*>> components_;
};

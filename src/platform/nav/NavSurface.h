#pragma once
// Marks drawn meshes as walkable scenery for the navigation bake: the
// MeshRenderer on this object, and on its descendants when includeChildren
// is on, join the static colliders as floor and walls. Nothing else changes
// at run time; the marker is read only when a mesh is baked.
#include "platform/scene/Component.h"

class NavSurface final : public Component {
public:
    bool includeChildren = true;
    void VisitFields(FieldVisitor& v) override { v("includeChildren", includeChildren); }
};

#pragma once
// A character body made of rigid parts that follow the bones of a rig: each
// part is a mesh, the bone it rides on, an offset pose local to that bone and
// the material slot it draws with. A part whose bone is gone (or unset)
// rides on the renderer's own object.
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"
#include "platform/scene/SceneObject.h"

struct SkinnedPart {
    AssetRef<Mesh> mesh;
    Ref<SceneObject> bone;
    Vector3 position;
    Quaternion rotation;
    Vector3 scale{1, 1, 1};
    int material = 0;
    void VisitFields(FieldVisitor& v);
};

class SkinnedMeshRenderer : public Renderer {
public:
    std::vector<SkinnedPart> parts;

    // Adds a part; returns its index.
    int AddPart(Mesh* mesh, SceneObject* bone, Vector3 position = {}, Quaternion rotation = {},
                Vector3 scale = {1, 1, 1}, int materialSlot = 0);

    ::Bounds WorldBounds() const override;
    void CollectPieces(std::vector<Piece>& out) const override;
    void VisitFields(FieldVisitor& v) override;
};

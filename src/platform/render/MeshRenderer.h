#pragma once
// Draws one mesh at its object's transform with one material per slot (a
// single mesh uses the first slot).
#include "platform/render/Mesh.h"
#include "platform/render/Renderer.h"

class MeshRenderer : public Renderer {
public:
    AssetRef<Mesh> mesh;

    ::Bounds WorldBounds() const override;
    void CollectPieces(std::vector<Piece>& out) const override;
    void VisitFields(FieldVisitor& v) override;
};

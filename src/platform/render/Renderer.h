#pragma once
// Base of the components that draw meshes. A renderer has material slots;
// each slot starts as a shared material (an asset) and becomes the
// renderer's own copy the first time code asks for a changeable material, so
// changing a colour on one barrel never recolours every barrel.
//   SharedMaterial() / SharedMaterials()  what the slots draw with, never copied
//   Material() / Materials()              the renderer's own copies, made on first access
//   SetMaterials(list)                    the renderer takes own copies of the list
//   SetSharedMaterials(list)              the slots draw the given materials, uncopied
// A renderer draws while it is enabled and its object is active. Classes
// derived from a render component that override OnEnable or OnDisable call
// the base, which keeps the renderer's list of what to draw.
#include <memory>
#include <vector>

#include "platform/math/Math.h"
#include "platform/render/Material.h"
#include "platform/scene/Component.h"

class Mesh;

class Renderer : public Component {
public:
    // The first slot's material as drawn (null when there are no slots).
    ::Material* SharedMaterial() const;
    std::vector<::Material*> SharedMaterials() const;
    void SetSharedMaterial(::Material* m);
    void SetSharedMaterials(const std::vector<::Material*>& materials);

    // The first slot's own copy (made from the shared material, or a plain
    // lit material when the slot is empty); null when there are no slots.
    ::Material* Material();
    // Own copies of every slot, in slot order.
    std::vector<::Material*> Materials();
    // Replaces the slots by own copies of the given materials (null entries
    // become plain lit materials).
    void SetMaterials(const std::vector<const ::Material*>& materials);
    int MaterialCount() const { return static_cast<int>(slots_.size()); }
    // The material slot `i` draws with (own copy or shared); null out of range.
    ::Material* DrawnMaterial(int i) const {
        return i >= 0 && i < static_cast<int>(slots_.size()) ? slots_[i].Drawn() : nullptr;
    }

    bool castShadows = true;

    // World-space box around everything the renderer draws.
    virtual ::Bounds WorldBounds() const = 0;
    ::Bounds Bounds() const { return WorldBounds(); }

    // One mesh to draw with its world matrix and material slot index.
    struct Piece {
        const Mesh* mesh;
        Matrix4x4 world;
        int slot;
    };
    // Appends what the renderer draws this frame.
    virtual void CollectPieces(std::vector<Piece>& out) const = 0;
    // The world box around pieces (of one renderer); `fallback` when there are none.
    static ::Bounds BoundsOf(const Piece* pieces, size_t count, Vector3 fallback);

    void OnEnable() override;
    void OnDisable() override;
    ~Renderer() override;
    void VisitFields(FieldVisitor& v) override;

protected:
    struct Slot {
        AssetRef<::Material> shared;
        std::shared_ptr<::Material> own;
        ::Material* Drawn() const { return own ? own.get() : shared.Get(); }
    };
    std::vector<Slot> slots_;

private:
    // Authored slot list (asset ids), kept in step with slots_.
    std::vector<AssetRef<::Material>> materials_;
    friend class RendererFieldsAccess;
};

/*
 * Manages material slots and turns renderers into world-space mesh pieces. Each slot holds a
 * shared material and, once a changeable one is asked for, an own copy, which Drawn() prefers from
 * then on. The setters replace whole slots and so drop earlier own copies. The mesh and skinned
 * renderers supply pieces through CollectPieces, each with a slot index that picks its material,
 * and their bounds come from the same meshes and matrices.
 */
#include "Renderer.h"

#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Fields.h"
#include "platform/scene/SceneObject.h"

namespace {
// The suffix keeps a copy's id apart from its asset's: "crate" becomes "crate (own copy)". A null
// source gives a plain lit material without the suffix.
std::shared_ptr<Material> CopyOf(const Material* m) {
    auto copy = m ? std::make_shared<Material>(*m) : std::make_shared<Material>("lit");
    if (m) copy->SetId(m->Id() + " (own copy)");
    return copy;
}

// Where a world-space box of a mesh's local bounds ends up under `world`.
Bounds Transformed(const Bounds& local, const Matrix4x4& world) {
    Vector3 c = world.MultiplyPoint3x4(local.center);
    // Each world extent sums the absolute matrix row times the local extents, which gives the
    // axis-aligned box around the turned one. Extents (2, 1, 1) turned 90 degrees about z become
    // (1, 2, 1); without fabs the x extent would come out as -1.
    Vector3 e = local.extents;
    Vector3 out;
    for (int r = 0; r < 3; ++r)
        out[r] = std::fabs(world.At(r, 0)) * e.x + std::fabs(world.At(r, 1)) * e.y + std::fabs(world.At(r, 2)) * e.z;
    Bounds b;
    b.center = c;
    b.extents = out;
    return b;
}
}  // namespace

Material* Renderer::SharedMaterial() const { return slots_.empty() ? nullptr : slots_[0].Drawn(); }

std::vector<Material*> Renderer::SharedMaterials() const {
    // The leading :: is needed inside members, where plain Material names the member function.
    std::vector<::Material*> out;
    for (const Slot& s : slots_) out.push_back(s.Drawn());
    return out;
}

void Renderer::SetSharedMaterial(::Material* m) {
    if (slots_.empty()) slots_.resize(1);
    // Replaces the own copy too, so a pointer got earlier from Material() may dangle. Other slots
    // are untouched.
    slots_[0] = Slot{m, nullptr};
}

void Renderer::SetSharedMaterials(const std::vector<::Material*>& materials) {
    slots_.clear();
    for (::Material* m : materials) slots_.push_back(Slot{m, nullptr});
}

Material* Renderer::Material() {
    if (slots_.empty()) return nullptr;
    Slot& s = slots_[0];
    // Copies only once: later calls return the same pointer, and SharedMaterial() returns it too,
    // since the slot now draws with it.
    if (!s.own) s.own = CopyOf(s.shared.Get());
    return s.own.get();
}

std::vector<Material*> Renderer::Materials() {
    std::vector<::Material*> out;
    for (Slot& s : slots_) {
        if (!s.own) s.own = CopyOf(s.shared.Get());
        out.push_back(s.own.get());
    }
    return out;
}

void Renderer::SetMaterials(const std::vector<const ::Material*>& materials) {
    slots_.clear();
    // The shared side stays null, so VisitFields lists these slots as empty references.
    for (const ::Material* m : materials) slots_.push_back(Slot{nullptr, CopyOf(m)});
}

void Renderer::VisitFields(FieldVisitor& v) {
    // The authored list is the shared materials; own copies are run-time state
    // that a template copy shares until either side changes its material.
    materials_.clear();
    // Rebuilt from the slots before the visit, because the visitor may either read the list or
    // overwrite it.
    for (const Slot& s : slots_) materials_.push_back(s.shared);
    v("materials", materials_);
    v("castShadows", castShadows);
    // Takes over what the visitor wrote. A slot whose shared reference is unchanged keeps its own
    // copy: if [A, B] becomes [A, C, D], slot 0 is kept while slots 1 and 2 start afresh.
    slots_.resize(materials_.size());
    for (size_t i = 0; i < materials_.size(); ++i)
        if (slots_[i].shared != materials_[i]) slots_[i] = Slot{materials_[i], nullptr};
}

// ---- MeshRenderer ----------------------------------------------------------

Bounds Renderer::BoundsOf(const Piece* pieces, size_t count, Vector3 fallback) {
    // The first piece seeds the box, so the world origin is not drawn into it. Every piece needs a
    // mesh, as it is dereferenced unchecked.
    if (count == 0) return ::Bounds(fallback, {});
    ::Bounds b = Transformed(pieces[0].mesh->bounds, pieces[0].world);
    for (size_t i = 1; i < count; ++i) b.Encapsulate(Transformed(pieces[i].mesh->bounds, pieces[i].world));
    return b;
}

Bounds MeshRenderer::WorldBounds() const {
    const Transform& t = Owner().GetTransform();
    // Without a mesh the box has no size and sits at the object's position.
    if (!mesh) return ::Bounds(t.Position(), {});
    return Transformed(mesh->bounds, t.LocalToWorld());
}

void MeshRenderer::CollectPieces(std::vector<Piece>& out) const {
    if (mesh) out.push_back({mesh.Get(), Owner().GetTransform().LocalToWorld(), 0});
}

void MeshRenderer::VisitFields(FieldVisitor& v) {
    v("mesh", mesh);
    Renderer::VisitFields(v);
}

// ---- SkinnedMeshRenderer ---------------------------------------------------

void SkinnedPart::VisitFields(FieldVisitor& v) {
    v("mesh", mesh);
    v("bone", bone);
    v("position", position);
    v("rotation", rotation);
    v("scale", scale);
    v("material", material);
}

int SkinnedMeshRenderer::AddPart(Mesh* m, SceneObject* bone, Vector3 position, Quaternion rotation, Vector3 scale,
                                 int materialSlot) {
    SkinnedPart p;
    p.mesh = m;
    p.bone = bone;
    p.position = position;
    p.rotation = rotation;
    p.scale = scale;
    p.material = materialSlot;
    parts.push_back(std::move(p));
    // The index stays right only while earlier parts are neither removed nor reordered.
    return static_cast<int>(parts.size() - 1);
}

void SkinnedMeshRenderer::CollectPieces(std::vector<Piece>& out) const {
    for (const SkinnedPart& p : parts) {
        if (!p.mesh) continue;
        const SceneObject* bone = p.bone.Get();
        // A part without a bone follows the renderer's own object.
        const Transform& t = bone ? bone->GetTransform() : Owner().GetTransform();
        // The part's offset applies first, in the bone's space, then the bone's world matrix. With
        // an unrotated, unscaled bone at (0, 2, 0), a part at (1, 0, 0) lands at (1, 2, 0).
        out.push_back({p.mesh.Get(), t.LocalToWorld() * Matrix4x4::TRS(p.position, p.rotation, p.scale), p.material});
    }
}

Bounds SkinnedMeshRenderer::WorldBounds() const {
    std::vector<Piece> pieces;
    // Leaves out parts without a mesh, which BoundsOf could not handle.
    CollectPieces(pieces);
    return BoundsOf(pieces.data(), pieces.size(), Owner().GetTransform().Position());
}

void SkinnedMeshRenderer::VisitFields(FieldVisitor& v) {
    Renderer::VisitFields(v);
    v("parts", parts);
}


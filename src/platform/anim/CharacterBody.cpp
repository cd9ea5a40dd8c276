/*
 * Builds a visible figure by hanging box, sphere and capsule meshes on the bones of the
 * HumanoidRig next to it. Dress does the work: it makes sure the rig has bones, finds or adds the
 * renderer, replaces its part list, then sets four material slots and tints them from the colour
 * fields. The meshes come from the asset store under fixed ids, so characters share them, while
 * colours are set per renderer. Nothing here watches the rig or the fields, so a later change to
 * either shows only after another Dress.
 */
#include "platform/anim/CharacterBody.h"

#include "platform/anim/HumanoidRig.h"
#include "platform/render/Material.h"
#include "platform/render/MeshBuilder.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/scene/Engine.h"

namespace {
// Shared part meshes, kept in the asset store so the renderer owns their GPU side.
Mesh* PartMesh(const char* id, Mesh (*make)()) {
    // The mesh is built only when the id is not in the store yet. If something other than a Mesh
    // is stored under that id, the cast gives null.
    AssetStore& store = Engine::Get().Assets();
    if (Asset* a = store.Find(id)) return dynamic_cast<Mesh*>(a);
    return dynamic_cast<Mesh*>(store.Add(id, std::make_unique<Mesh>(make())));
}
Mesh* BoxMesh() { return PartMesh("anim/parts/box", [] { return MeshBuilder::Box(); }); }
Mesh* SphereMesh() { return PartMesh("anim/parts/sphere", [] { return MeshBuilder::Sphere(0.5f, 16, 12); }); }
Mesh* CapsuleMesh() { return PartMesh("anim/parts/capsule", [] { return MeshBuilder::Capsule(0.5f, 2.0f, 12, 4); }); }

// The values index the renderer's material slots and the colour array in Dress, so both must keep
// this order and a count of four.
enum Slot { kSkin = 0, kShirt = 1, kTrousers = 2, kShoes = 3 };
}  // namespace

void CharacterBody::VisitFields(FieldVisitor& v) {
    v("skin", skin);
    v("shirt", shirt);
    v("trousers", trousers);
    v("shoes", shoes);
}

// The result is dropped: without bones at creation the object stays undressed until someone calls
// Dress again.
void CharacterBody::OnCreate() { Dress(); }

SkinnedMeshRenderer* CharacterBody::Renderer() const { return GetComponent<SkinnedMeshRenderer>(); }

bool CharacterBody::Dress() {
    HumanoidRig* rig = GetComponent<HumanoidRig>();
    // Listed before the rig in a template: make the rig's bones now.
    if (rig && !rig->HasBones() && !rig->FindBones() && rig->build) rig->Build(rig->height);
    // Leaves before a renderer is added or its parts are touched, so a failed call changes nothing
    // on the renderer.
    if (!rig || !rig->HasBones()) return false;
    SkinnedMeshRenderer* r = Renderer();
    if (!r) r = Owner().AddComponent<SkinnedMeshRenderer>();
    // Emptied first, otherwise every further Dress would stack a second set of parts on the same
    // bones.
    r->parts.clear();
    // Positions and sizes below are written for a rig 1.8 tall; a rig of height 0.9 gives k = 0.5
    // and halves both.
    const float k = rig->height / 1.8f;
    auto bone = [&](HumanBone b) { return rig->Bone(b); };
    auto part = [&](Mesh* m, HumanBone b, Vector3 pos, Vector3 size, int slot, Quaternion rot = {}) {
        // A part whose bone is missing is skipped, so an incomplete rig still gets the rest.
        if (bone(b)) r->AddPart(m, bone(b), pos * k, rot, size * k, slot);
    };
    // Capsule and sphere meshes are 1 across; the capsule is 2 tall.
    Mesh *box = BoxMesh(), *sphere = SphereMesh(), *capsule = CapsuleMesh();
    part(box, HumanBone::Hips, {0, -0.02f, 0}, {0.32f, 0.16f, 0.2f}, kTrousers);
    part(box, HumanBone::Spine, {0, 0.06f, 0}, {0.29f, 0.16f, 0.18f}, kShirt);
    part(box, HumanBone::Chest, {0, 0.12f, 0.005f}, {0.36f, 0.25f, 0.21f}, kShirt);
    part(capsule, HumanBone::Neck, {0, 0.03f, 0}, {0.09f, 0.05f, 0.09f}, kSkin);
    part(sphere, HumanBone::Head, {0, 0.1f, 0.01f}, {0.19f, 0.23f, 0.21f}, kSkin);
    part(box, HumanBone::Head, {0, 0.09f, 0.11f}, {0.03f, 0.045f, 0.04f}, kSkin);              // nose
    // Hair uses the shoes slot, so changing that colour changes both.
    part(sphere, HumanBone::Head, {0, 0.15f, -0.01f}, {0.2f, 0.14f, 0.22f}, kShoes);          // hair
    for (int side = 0; side < 2; ++side) {
        bool left = side == 0;
        float sx = left ? -1.0f : 1.0f;
        auto B = [&](HumanBone l, HumanBone rr) { return left ? l : rr; };
        part(sphere, B(HumanBone::LeftUpperArm, HumanBone::RightUpperArm), {0, -0.01f, 0}, {0.12f, 0.12f, 0.12f},
             kShirt);
        // With a mesh 2 tall, a y scale of 0.15 gives a length of 0.3; centred at -0.15 it runs
        // from the shoulder joint to just above the elbow, 0.306 down at height 1.8.
        part(capsule, B(HumanBone::LeftUpperArm, HumanBone::RightUpperArm), {0, -0.15f, 0},
             {0.105f, 0.15f, 0.105f}, kShirt);
        part(capsule, B(HumanBone::LeftLowerArm, HumanBone::RightLowerArm), {0, -0.13f, 0},
             {0.085f, 0.135f, 0.085f}, kSkin);
        part(box, B(HumanBone::LeftHand, HumanBone::RightHand), {0, -0.06f, 0.005f}, {0.06f, 0.11f, 0.04f},
             kSkin);
        part(capsule, B(HumanBone::LeftUpperLeg, HumanBone::RightUpperLeg), {0, -0.21f, 0},
             {0.15f, 0.23f, 0.15f}, kTrousers);
        part(capsule, B(HumanBone::LeftLowerLeg, HumanBone::RightLowerLeg), {0, -0.21f, 0},
             {0.115f, 0.22f, 0.115f}, kTrousers);
        part(box, B(HumanBone::LeftFoot, HumanBone::RightFoot), {0.0f * sx, -0.035f, 0.06f},
             {0.1f, 0.07f, 0.25f}, kShoes);
    }
    std::vector<const Material*> mats(4, nullptr);
    // Four null entries set the slot count; the materials read back afterwards are the ones to
    // tint, so this must come before the colouring.
    r->SetMaterials(mats);
    auto own = r->Materials();
    const Color colours[4] = {skin, shirt, trousers, shoes};
    for (int i = 0; i < 4 && i < static_cast<int>(own.size()); ++i) own[i]->SetMainColor(colours[i]);
    return true;
}

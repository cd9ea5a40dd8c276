/*
 * Keeps the chosen catalogue entry for the darts to read and copies its look onto the gun.
 */
#include "SyringeGun.h"

#include "platform/render/MeshRenderer.h"
#include "platform/scene/Template.h"
#include "spawner/ObjectData.h"

void SyringeGun::VisitFields(FieldVisitor& v) {
    v("syringe", syringe);
    v("startSyringe", startSyringe);
}

void SyringeGun::SetSyringe(ObjectData* objData) {
    syringeData = objData;
    const Template* t = objData ? objData->Prefab.Get() : nullptr;
    MeshRenderer* look = t ? t->Root().GetComponentInChildren<MeshRenderer>(true) : nullptr;
    // An entry without a mesh, or null, leaves the previous look on the model although syringeData
    // has changed.
    if (MeshRenderer* model = syringe.Get(); model && look) model->SetSharedMaterials(look->SharedMaterials());
}

/*
 * Recolours the materials of one mesh renderer in place, either on a direct call or through the
 * message of the same name.
 */
#include "MaterialRandomizer.h"

#include <string>

#include "platform/log/Log.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Random.h"

void MaterialRandomizer::VisitFields(FieldVisitor& v) {
    v("m_Materials", m_Materials);
    v("m_Mesh", m_Mesh);
}

void MaterialRandomizer::DrawRandom() {
    MeshRenderer* mesh = m_Mesh.Get();
    // With no mesh set the call ends here, before anything is logged or drawn.
    if (!mesh) return;
    // The renderer's own copies: recolouring them leaves the shared material alone.
    std::vector<Material*> own = mesh->Materials();
    Log::Info(std::to_string(own.size()));
    for (Material* m : own) {
        // Drawn afresh for each material, so the parts of one mesh get unrelated colours.
        const float r = Random::Range(0.0f, 1.0f);
        const float g = Random::Range(0.0f, 1.0f);
        const float b = Random::Range(0.0f, 1.0f);
        m->SetMainColor(Color(r, g, b, 1));
    }
}

bool MaterialRandomizer::ReceiveMessage(std::string_view name, const MessageArg& arg) {
    if (name == "DrawRandom") {
        DrawRandom();
        return true;
    }
    return Component::ReceiveMessage(name, arg);
}

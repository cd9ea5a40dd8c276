/*
 * Reaches materials through a dynamic_cast to Renderer, so any other component is left unchanged
 * by tinting and reads back as white.
 */
#include "Tint.h"

#include "platform/render/Renderer.h"

void MultiplyMaterialColors(Component& c, Color factor) {
    auto* r = dynamic_cast<Renderer*>(&c);
    if (!r) return;
    for (::Material* m : r->Materials()) m->SetColor("_BaseColor", m->MainColor() * factor);
}

Color MainMaterialColor(Component& c) {
    auto* r = dynamic_cast<Renderer*>(&c);
    ::Material* m = r ? r->SharedMaterial() : nullptr;
    return m ? m->MainColor() : Color::white();
}

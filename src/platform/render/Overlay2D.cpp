/*
 * Keeps the queued quads in one shared list, in the order added, until they are cleared or their
 * texture is forgotten.
 */
#include "Overlay2D.h"

#include <algorithm>

namespace {
std::vector<OverlayQuad>& List() {
    static std::vector<OverlayQuad> quads;
    return quads;
}
}  // namespace

void Overlay2D::Add(const OverlayQuad& q) { List().push_back(q); }
const std::vector<OverlayQuad>& Overlay2D::Quads() { return List(); }
void Overlay2D::Clear() { List().clear(); }
void Overlay2D::Forget(const Texture* texture) {
    auto& quads = List();
    // Untextured quads hold a null texture, so a null argument would otherwise remove them all.
    if (!texture || quads.empty()) return;
    std::erase_if(quads, [&](const OverlayQuad& q) { return q.texture == texture; });
}

#include "Overlay2D.h"

namespace {
std::vector<OverlayQuad>& List() {
    static std::vector<OverlayQuad> quads;
    return quads;
}
}  // namespace

void Overlay2D::Add(const OverlayQuad& q) { List().push_back(q); }
const std::vector<OverlayQuad>& Overlay2D::Quads() { return List(); }
void Overlay2D::Clear() { List().clear(); }

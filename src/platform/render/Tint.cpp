#include "Tint.h"

#include "platform/math/Color.h"

// Filled in once renderers carry materials.
void MultiplyMaterialColors(Component&, Color) {}
Color MainMaterialColor(Component&) { return Color::white(); }

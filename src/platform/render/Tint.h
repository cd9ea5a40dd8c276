#pragma once
// Multiplies the main colour ("_BaseColor") of each of a renderer's own
// material copies by a factor. Does nothing for components that are not
// renderers. Implemented by the renderer module.
#include "platform/math/Color.h"

class Component;

void MultiplyMaterialColors(Component& renderer, Color factor);
// The main colour of a renderer's first material, white when it has none; for tests.
Color MainMaterialColor(Component& renderer);

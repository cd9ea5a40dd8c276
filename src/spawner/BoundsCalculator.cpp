/*
 * Measures the merged renderer box into boundsSize and hands it back centred on the object's
 * current position.
 */
#include "BoundsCalculator.h"

#include "platform/log/Log.h"
#include "platform/render/Renderer.h"

void BoundsCalculator::CalculateBounds() {
    auto renderers = GetComponentsInChildren<Renderer>(true);
    if (renderers.empty()) {
        Log::Warning("No renderers found to calculate bounds.");
        return;
    }
    // Starts from a real renderer's box, because an empty one would stretch the result to the
    // world origin.
    Bounds b = renderers[0]->WorldBounds();
    for (size_t i = 1; i < renderers.size(); ++i) b.Encapsulate(renderers[i]->WorldBounds());
    boundsSize = b.size();
}

Bounds BoundsCalculator::GetBounds() const { return Bounds(GetTransform().Position(), boundsSize); }

/*
 * One process-wide table of 32 names backs these lookups. It fills with the built-in names on
 * first use, and SetLayerName overwrites single slots.
 */
#include "LayerMask.h"

#include "platform/scene/ProcessState.h"

namespace {
std::array<std::string, 32> DefaultNames() {
    std::array<std::string, 32> n;
    n[0] = "Default";
    n[1] = "TransparentFX";
    n[2] = "Ignore Raycast";
    n[4] = "Water";
    n[5] = "Preview";
    n[14] = "IconRender";
    return n;
}
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> names = DefaultNames();
    // As a function-local static, the reset hook is registered just once, on the first access to
    // the table.
    static const bool reset = ProcessState::AddReset("layers.names", [] { Names() = DefaultNames(); });
    (void)reset;
    return names;
}
const std::string kEmpty;
}  // namespace

LayerMask LayerMask::GetMask(std::initializer_list<std::string_view> names) {
    LayerMask m;
    for (auto n : names) {
        int l = NameToLayer(n);
        // Unknown names yield -1 and must be skipped before shifting. "Default" and "Water" give
        // bits 0 and 4, so the mask is 17.
        if (l >= 0) m.value |= 1u << l;
    }
    return m;
}

int LayerMask::NameToLayer(std::string_view name) {
    auto& n = Names();
    // If two layers share a name, the lowest number wins.
    for (int i = 0; i < 32; ++i)
        if (!n[i].empty() && n[i] == name) return i;
    return -1;
}

const std::string& LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= 32) return kEmpty;
    return Names()[layer];
}

void LayerMask::SetLayerName(int layer, std::string name) {
    if (layer >= 0 && layer < 32) Names()[layer] = std::move(name);
}

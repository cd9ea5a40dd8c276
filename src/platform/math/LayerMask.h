#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

// A set of the 32 physics and render layers. Layers the game fixes by number:
// 0 "Default", 2 "Ignore Raycast" (skipped by default queries), 5 "Preview"
// (see-through preview copies), 14 "IconRender" (icon rendering).
struct LayerMask {
    uint32_t value = 0;
    constexpr LayerMask() = default;
    constexpr explicit LayerMask(uint32_t v) : value(v) {}
    static constexpr LayerMask Everything() { return LayerMask(0xFFFFFFFFu); }
    static constexpr LayerMask Nothing() { return LayerMask(0u); }
    // Every layer except "Ignore Raycast": what queries use when given no mask.
    static constexpr LayerMask DefaultQuery() { return LayerMask(~(1u << 2)); }
    static constexpr LayerMask Only(int layer) { return LayerMask(1u << layer); }
    constexpr bool Contains(int layer) const { return layer >= 0 && layer < 32 && (value >> layer) & 1u; }
    constexpr LayerMask operator|(LayerMask o) const { return LayerMask(value | o.value); }
    constexpr LayerMask operator&(LayerMask o) const { return LayerMask(value & o.value); }
    constexpr LayerMask operator~() const { return LayerMask(~value); }
    constexpr bool operator==(const LayerMask&) const = default;

    // Mask of the named layers; unknown names add nothing.
    static LayerMask GetMask(std::initializer_list<std::string_view> names);
    // Layer number of a name, or -1.
    static int NameToLayer(std::string_view name);
    // Name of a layer number, or "" for an unnamed or out-of-range layer.
    static const std::string& LayerToName(int layer);
    // Project-wide layer names; names are set once at start-up from content.
    // ResetProcessState() puts the built-in names back.
    static void SetLayerName(int layer, std::string name);
};

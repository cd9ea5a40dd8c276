#pragma once
// Internal: how CPU-side resources hand their GPU names back when they die.
// The GL backend installs the functions while its context lives; without one
// (headless runs, or after the context is gone) nothing is released.
#include <cstdint>

namespace GpuRelease {
// Frees up to three buffer/vertex-array/texture/framebuffer names.
using Fn = void (*)(int kind, uint32_t a, uint32_t b, uint32_t c);
enum Kind { MeshBuffers = 0, TextureName = 1, TargetNames = 2 };
void Install(Fn fn);
void Release(int kind, uint32_t a, uint32_t b = 0, uint32_t c = 0);
}  // namespace GpuRelease

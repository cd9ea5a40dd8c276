#pragma once
// Internal: the live (enabled, on an active object) render components of each
// kind, kept by their enable and disable hooks so the renderer never scans
// every component of the scene.
#include <algorithm>
#include <vector>

namespace RenderRegistry {
template <class T>
std::vector<T*>& Live() {
    static std::vector<T*> list;
    return list;
}
template <class T>
void Add(T* c) {
    auto& l = Live<T>();
    if (std::find(l.begin(), l.end(), c) == l.end()) l.push_back(c);
}
template <class T>
void Remove(T* c) {
    auto& l = Live<T>();
    l.erase(std::remove(l.begin(), l.end(), c), l.end());
}
}  // namespace RenderRegistry

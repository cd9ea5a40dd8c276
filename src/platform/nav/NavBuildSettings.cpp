/*
 * Turns a scene's navigation settings from JSON into NavBuildSettings. It starts from the defaults
 * and replaces a member only when its value passes the checks, so one bad entry does not spoil the
 * others. Numbers go through a shared range check, and layers may be given as a mask or as names.
 */
#include "platform/nav/NavBuildSettings.h"

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"

namespace {
// Expects out to hold the default on entry and leaves it alone unless the value is accepted. The
// bounds are inclusive, so 0 passes where lo is 0.
void ReadPositive(const nlohmann::json& j, const char* name, float& out, float lo, float hi) {
    auto it = j.find(name);
    if (it == j.end()) return;
    if (!it->is_number()) {
        Log::Warning(std::string("navigation settings: ") + name + " should be a number; keeping " +
                     std::to_string(out));
        return;
    }
    // Checked as read, before narrowing: a huge double would become an infinite float.
    double v = it->get<double>();
    // Written as a negated range test so that NaN, which fails every comparison, is rejected too.
    if (!(v >= lo && v <= hi)) {
        Log::Warning(std::string("navigation settings: ") + name + " = " + it->dump() + " is outside [" +
                     std::to_string(lo) + ", " + std::to_string(hi) + "]; keeping " + std::to_string(out));
        return;
    }
    out = static_cast<float>(v);
}
}  // namespace

NavBuildSettings NavBuildSettings::FromJson(const nlohmann::json& j) {
    NavBuildSettings s;
    if (!j.is_object()) return s;
    ReadPositive(j, "agentRadius", s.agentRadius, 0.0f, 10.0f);
    ReadPositive(j, "agentHeight", s.agentHeight, 0.05f, 20.0f);
    ReadPositive(j, "agentClimb", s.agentClimb, 0.0f, 10.0f);
    ReadPositive(j, "agentSlope", s.agentSlope, 0.0f, 89.0f);
    ReadPositive(j, "cellSize", s.cellSize, 0.01f, 5.0f);
    ReadPositive(j, "cellHeight", s.cellHeight, 0.01f, 5.0f);
    if (auto it = j.find("walkableLayers"); it != j.end()) {
        if (it->is_number_integer()) {
            // A mask is 32 bits; a negative or wider number is no mask.
            bool fits = it->is_number_unsigned() ? it->get<uint64_t>() <= 0xFFFFFFFFull
                                                 : it->get<int64_t>() >= 0 && it->get<int64_t>() <= 0xFFFFFFFFll;
            if (fits) s.walkableLayers = LayerMask(static_cast<uint32_t>(it->get<uint64_t>()));
            else Log::Warning("navigation settings: walkableLayers = " + it->dump() + " is not a 32-bit layer mask");
        } else if (it->is_array()) {
            // Starts from no layers, not from the default, so an empty list selects none.
            uint32_t mask = 0;
            for (auto& e : *it) {
                int layer = e.is_string() ? LayerMask::NameToLayer(e.get<std::string>()) : -1;
                // Entries that are not strings arrive here as -1 as well. Skipping them also keeps
                // the shift below from getting a negative count.
                if (layer < 0) {
                    Log::Warning("navigation settings: walkableLayers names an unknown layer " + e.dump());
                    continue;
                }
                // Layers 0 and 3 give 1 | 8 = 9.
                mask |= 1u << layer;
            }
            s.walkableLayers = LayerMask(mask);
        } else {
            Log::Warning("navigation settings: walkableLayers should be a mask or a list of layer names");
        }
    }
    return s;
}

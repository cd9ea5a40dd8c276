#include "ProcessState.h"

#include <set>
#include <utility>

#include "platform/log/Check.h"
#include "platform/log/Log.h"

namespace {
struct Registry {
    std::vector<std::pair<std::string, std::function<void()>>> resets;
    std::set<std::string, std::less<>> installed;
};
Registry& R() {
    static Registry r;
    return r;
}
}  // namespace

bool ProcessState::AddReset(std::string_view key, std::function<void()> reset) {
    if (!SANDBOX_CHECK(!key.empty() && reset, "ProcessState::AddReset needs a key and a reset function: name the "
                                              "state (\"ui.fonts\") and pass how to put it back"))
        return false;
    auto& resets = R().resets;
    for (auto& [k, f] : resets)
        if (k == key) return true;
    resets.emplace_back(std::string(key), std::move(reset));
    return true;
}

bool ProcessState::InstallOnce(std::string_view key, const std::function<void()>& install) {
    if (!SANDBOX_CHECK(!key.empty(), "ProcessState::InstallOnce needs a key: name what is installed")) return false;
    if (!R().installed.insert(std::string(key)).second) return false;
    if (install) install();
    return true;
}

bool ProcessState::Installed(std::string_view key) { return R().installed.count(key) > 0; }

std::vector<std::string> ProcessState::ResetKeys() {
    std::vector<std::string> out;
    for (auto& [k, f] : R().resets) out.push_back(k);
    return out;
}

void ResetProcessState() {
    Log::ClearHistory();
    // A reset may touch state that registers its own reset on first use;
    // index rather than iterate, so such a late registration runs too.
    auto& resets = R().resets;
    for (size_t i = 0; i < resets.size(); ++i) {
        auto f = resets[i].second;  // the vector may grow while f runs
        f();
    }
}

#include "BotOptimizerHub.h"

#include <algorithm>
#include <cmath>

#include "BotOptimizer.h"
#include "platform/scene/Fields.h"
#include "platform/scene/ProcessState.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Time.h"

BotOptimizerHub* BotOptimizerHub::instance = nullptr;

void BotOptimizerHub::AddBotToHub(BotOptimizer* bot) {
    if (!instance) return;
    instance->m_BotOptimizer.emplace_back(bot);
}

void BotOptimizerHub::DeletBotFromHub(BotOptimizer* bot) {
    if (!instance) return;
    auto& list = instance->m_BotOptimizer;
    auto it = std::find_if(list.begin(), list.end(), [bot](const Ref<BotOptimizer>& r) { return r.Get() == bot; });
    if (it != list.end()) list.erase(it);
}

void BotOptimizerHub::OnCreate() {
    // A hub of an earlier engine in this process must not take registrations.
    static const bool reset = ProcessState::AddReset("ai.botOptimizerHub", [] { instance = nullptr; });
    (void)reset;
    instance = this;
    StartRoutine(OptimizeLoop());
}

void BotOptimizerHub::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void BotOptimizerHub::VisitFields(FieldVisitor& v) {
    v("distanceToOptimize", distanceToOptimize, AtLeast(0));
    v("player", player);
}

Routine BotOptimizerHub::OptimizeLoop() {
    for (;;) {
        co_await Seconds(2.0f * Time::DeltaTime());
        OptimizePass();
    }
}

void BotOptimizerHub::OptimizePass() {
    // Without a player there is nothing to measure from: NPCs stay as they are.
    SceneObject* p = player.Get();
    if (!p) return;
    // Work on a copy: a destroyed NPC's hook may take it off the list mid-pass.
    std::vector<Ref<BotOptimizer>> bots = m_BotOptimizer;
    for (auto& ref : bots) {
        BotOptimizer* bot = ref.Get();
        if (!bot) continue;
        Transform& t = bot->GetTransform();
        Vector3 at = t.Position();
        float d = Vector3::Distance(at, p->GetTransform().Position());
        bot->SetOptimizedView(d > distanceToOptimize);
        if (!bot->isOptimized()) continue;
        Vector3 dest = bot->BotDestionation();
        if (std::isinf(dest.x) || Vector3::Distance(at, dest) <= kArriveDistance) continue;
        // A blend of 0.8 towards a point 0.15 ahead: 0.12 units per pass.
        Vector3 dir = (dest - at).Normalized();
        t.SetPosition(Vector3::Lerp(at, at + dir * 0.15f, 0.8f));
    }
}

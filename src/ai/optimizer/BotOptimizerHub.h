#pragma once
// Saves work on NPCs far from the player: every two frame times it measures
// each registered NPC's distance to `player`, switches those farther than
// `distanceToOptimize` off (animation and agent) and those within it back on,
// and slides switched-off NPCs straight towards their stored destination,
// 0.12 units per pass, until they are within 2 units of it. The slide
// ignores the navigation mesh and obstacles.
//
// One hub per scene; the newest one created is the one NPCs register with.
// Registration happens in BotOptimizer's enable hook, so an NPC enabled
// before any hub exists is not optimized. Without a `player` a pass does
// nothing.
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/Routine.h"

class BotOptimizer;

class BotOptimizerHub : public Component {
public:
    // Appends the NPC to the hub's list (no duplicate check); nothing
    // happens when there is no hub.
    static void AddBotToHub(BotOptimizer* bot);
    // Removes the first occurrence; no hub or not listed is no error.
    static void DeletBotFromHub(BotOptimizer* bot);
    static BotOptimizerHub* Instance() { return instance; }

    // One pass over the registered NPCs (what the routine runs every two
    // frame times).
    void OptimizePass();
    const std::vector<Ref<BotOptimizer>>& Bots() const { return m_BotOptimizer; }
    // The scene's two fields, for code that builds a hub itself (benchmarks).
    void Configure(float distance, SceneObject* playerObject) {
        distanceToOptimize = distance < 0 ? 0 : distance;
        player = playerObject;
    }

    void OnCreate() override;
    void OnDestroy() override;
    void VisitFields(FieldVisitor& v) override;

    // Slide of a switched-off NPC per pass, and how near it stops.
    static constexpr float kSlideStep = 0.12f;
    static constexpr float kArriveDistance = 2.0f;

private:
    Routine OptimizeLoop();

    float distanceToOptimize = 0;
    Ref<SceneObject> player;
    static BotOptimizerHub* instance;
    std::vector<Ref<BotOptimizer>> m_BotOptimizer;
};

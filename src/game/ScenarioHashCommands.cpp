/*
 * Adds the `hash` command, whose handler advances no frame itself: it hashes the engine's state
 * and answers the hash as text beside the object count.
 */
#include "game/ScenarioHashCommands.h"

#include "game/ScenarioRunner.h"
#include "platform/scene/Engine.h"
#include "platform/scene/StateHash.h"

void RegisterHashCommands(ScenarioRunner& runner) {
    Engine& e = runner.GetEngine();
    runner.Add({"hash", {}, [&e](const ScenarioArgs&, nlohmann::ordered_json& reply) {
                    StateHashResult h = StateHash::Of(e);
                    reply["hash"] = StateHash::Hex(h.hash);
                    reply["objects"] = h.objects;
                }});
}

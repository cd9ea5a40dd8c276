#include "game/HealthQuery.h"

#include "game/ScenarioQuery.h"
#include "health/BreakableHealth.h"
#include "health/CollideExplode.h"
#include "health/HealthManager.h"
#include "health/PlayerHealth.h"
#include "health/RedBarrel.h"
#include "health/SyringeBomb.h"
#include "platform/scene/ProcessState.h"

void RegisterHealthQueryReporters() {
    // The reporters are the same for every engine: installed once per process.
    ProcessState::InstallOnce("scenario.healthReporters", [] {
        // Every health manager (breakables, barrels, mines) says whether and why it died.
        AddQueryReporter<HealthManager>("health", [](HealthManager& h, QueryFields& f) {
            f.Add("killReason", h.KillReason());
            f.Add("dead", h.dead);
        });
        AddQueryReporter<BreakableHealth>("breakable",
                                          [](BreakableHealth& b, QueryFields& f) { f.Add("health", b.health); });
        AddQueryReporter<PlayerHealth>("player health",
                                       [](PlayerHealth& p, QueryFields& f) { f.Add("health", p.health); });
        AddQueryReporter<RedBarrel>("barrel", [](RedBarrel& r, QueryFields& f) { f.Add("explode", r.explode); });
        // For the impact bomb, explode true means disarmed (its first tenth of a second).
        AddQueryReporter<CollideExplode>("impact",
                                         [](CollideExplode& c, QueryFields& f) { f.Add("explode", c.explode); });
        AddQueryReporter<SyringeBomb>("syringe", [](SyringeBomb& s, QueryFields& f) {
            f.Add("explode", s.explode);
            f.Add("syringeUses", s.syringeUses);
        });
    });
}

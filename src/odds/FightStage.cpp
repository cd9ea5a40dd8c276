/*
 * Resolves an odds specification against the loaded scene, places its props and fighters, and then
 * drives the engine frame by frame while counting who is still standing. The scene must already
 * have an ObjectSpawner, whose catalogue supplies the NPC templates, and a GroupManager, which
 * each placed fighter is added to. One Side per group carries the state from lookup through
 * placement to the final tally, and the result vectors follow the order of those sides. Deaths are
 * not reported by the fighters; they are read from the drop in each side's count between two
 * frames.
 */
#include "odds/FightStage.h"

#include <cmath>

#include "ai/EnemyHealth.h"
#include "ai/GroupManager.h"
#include "platform/scene/Assets.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Template.h"
#include "platform/scene/Time.h"
#include "spawner/ObjectSpawner.h"

namespace {
// Fighting groups stand this far from the level's centre, on a circle, each
// group in rows of kRow, kSpacing apart, facing the centre.
constexpr float kRadius = 30.0f;
constexpr int kRow = 5;
constexpr float kSpacing = 2.0f;

struct Side {
    int group = 0;
    std::vector<Template*> prefabs;  // one per fighter, kinds in the order given
    std::vector<Ref<SceneObject>> members;
    int deaths = 0;
};

// An object that no longer exists or has no EnemyHealth counts as fallen, the same as one marked
// dead.
int Standing(const Side& side) {
    int n = 0;
    for (const Ref<SceneObject>& m : side.members) {
        SceneObject* o = m.Get();
        auto* h = o ? o->GetComponent<EnemyAI::EnemyHealth>() : nullptr;
        n += h && !h->dead;
    }
    return n;
}
}  // namespace

bool StageFight(Engine& e, const OddsSpec& fight, const PlaceCopy& place, float frameTime, double sampleSeconds,
                FightOutcome& out, std::string& error) {
    out = FightOutcome{};
    ObjectSpawner* spawner = ObjectSpawner::Instance;
    if (!spawner) {
        error = "no spawner in this scene";
        return false;
    }
    if (!GroupManager::Instance) {
        error = "no group registry in this scene";
        return false;
    }
    // Every name and template is found before anything is placed.
    std::vector<Side> sides;
    for (const OddsGroup& g : fight.groups) {
        Side side;
        side.group = g.group;
        for (const OddsFighters& f : g.fighters) {
            Template* prefab = nullptr;
            // The loop does not stop at a match, so of several usable entries with the same name
            // the last one is taken.
            for (auto& entry : spawner->npcObjects)
                if (entry && entry->Name == f.npc && entry->Prefab) prefab = entry->Prefab.Get();
            if (!prefab) {
                error = "no NPC named \"" + f.npc + "\" in the catalogue";
                return false;
            }
            side.prefabs.insert(side.prefabs.end(), static_cast<size_t>(f.count), prefab);
        }
        sides.push_back(std::move(side));
    }
    std::vector<Template*> props;
    for (size_t i = 0; i < fight.props.size(); ++i) {
        std::string why;
        // The cast also gives null for an asset of another kind; `why` is then empty and the
        // message says so.
        auto* t = dynamic_cast<Template*>(e.Assets().LoadAny(fight.props[i].templateId, &why));
        if (!t) {
            error = "props[" + std::to_string(i) + "]: " +
                    (why.empty() ? "\"" + fight.props[i].templateId + "\" is not a template" : why);
            return false;
        }
        props.push_back(t);
    }
    // Props first, so the fighters find their spots beside them.
    for (size_t i = 0; i < props.size(); ++i) {
        if (!place(*props[i], fight.props[i].at, props[i]->Root().GetTransform().LocalRotation())) {
            error = "props[" + std::to_string(i) + "]: \"" + fight.props[i].templateId +
                    "\" finds no room at that point";
            return false;
        }
        ++out.propsPlaced;
    }
    const float pi = 3.14159265f;
    for (size_t s = 0; s < sides.size(); ++s) {
        Side& side = sides[s];
        // The sides share the circle evenly: two of them stand at (30, 0, 0) and (-30, 0, 0),
        // facing each other.
        float angle = 2.0f * pi * static_cast<float>(s) / static_cast<float>(sides.size());
        Vector3 centre{kRadius * std::cos(angle), 0, kRadius * std::sin(angle)};
        Vector3 inward = (Vector3::zero() - centre).Normalized();
        // The direction at right angles to inward on the ground, along which a row spreads.
        Vector3 across{-inward.z, 0, inward.x};
        Quaternion facing = Quaternion::LookRotation(inward, Vector3::up());
        for (size_t i = 0; i < side.prefabs.size(); ++i) {
            // Columns are centred on the group's middle: fighters 0 to 4 stand at -4, -2, 0, 2 and
            // 4 m. Fighter 7 gets column 0 of the second row, 2 m farther out, since rows are
            // added away from the centre.
            float col = static_cast<float>(i % kRow) - (kRow - 1) * 0.5f;
            float row = static_cast<float>(i / kRow);
            Vector3 at = centre + across * (col * kSpacing) - inward * (row * kSpacing) + Vector3{0, 0.1f, 0};
            SceneObject* o = nullptr;
            // A spot inside a prop is tried a little to the side, then given up.
            for (int attempt = 0; attempt < 4 && !o; ++attempt)
                o = place(*side.prefabs[i], at + across * (0.7f * static_cast<float>(attempt)), facing);
            // Offsets of 0, 0.7, 1.4 and 2.1 m have failed by now. The fighter is left out and the
            // fight goes on with a smaller side, which shows in out.placed.
            if (!o) continue;
            GroupManager::Instance->AddToGroup(side.group, o);
            side.members.emplace_back(o);
        }
    }

    const double start = Time::GameTime();
    const double until = start + fight.seconds;
    // The counts after placement are the baseline for the first comparison and the first point of
    // the curve.
    std::vector<int> before;
    for (const Side& side : sides) before.push_back(Standing(side));
    out.curve.push_back(before);
    double nextSample = sampleSeconds;
    int sidesLeft = 0;
    for (;;) {
        sidesLeft = 0;
        std::vector<int> now(sides.size());
        for (size_t s = 0; s < sides.size(); ++s) {
            now[s] = Standing(sides[s]);
            // Only a drop counts as deaths. All those of one frame get the time at which the frame
            // was checked.
            if (now[s] < before[s]) {
                sides[s].deaths += before[s] - now[s];
                out.lastDeath = Time::GameTime() - start;
            }
            sidesLeft += now[s] > 0;
        }
        before = now;
        const double t = Time::GameTime() - start;
        // The loop fills every sample time a long frame has passed: a 1 s frame with samples 0.25
        // s apart adds four equal points. The small tolerance keeps rounding in the summed time
        // from delaying a sample by a frame. A sampleSeconds of 0 leaves only the starting point.
        while (sampleSeconds > 0 && t >= nextSample - 1e-6) {
            out.curve.push_back(now);
            nextSample += sampleSeconds;
        }
        // Tested before the next frame, so a fight with one side or none standing at the start
        // runs no frame at all.
        if (sidesLeft <= 1 || Time::GameTime() >= until) break;
        e.Frame(frameTime);
    }
    out.seconds = Time::GameTime() - start;
    for (size_t s = 0; s < sides.size(); ++s) {
        out.groups.push_back(sides[s].group);
        out.placed.push_back(static_cast<int>(sides[s].members.size()));
        // `before` was set to the latest counts just ahead of the loop's exit, so it holds the
        // final state.
        out.survivors.push_back(before[s]);
        out.deaths.push_back(sides[s].deaths);
        // If the last sides fall in the same frame, sidesLeft is 0: there is no winner, and the
        // fight is not undecided either.
        if (sidesLeft == 1 && before[s] > 0) out.winner = sides[s].group;
    }
    out.undecided = sidesLeft > 1;
    return true;
}

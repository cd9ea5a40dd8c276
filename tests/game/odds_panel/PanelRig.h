#pragma once
// The sandbox level with its "Who would win?" panel running its fights on a
// stand-in job the test drives (how many finished, whether all have, what
// Start and Available answer), and helpers that put NPCs into groups.
#include <algorithm>
#include <memory>
#include <string>

#include "ai/EnemyHealth.h"
#include "ai/GroupManager.h"
#include "odds/WhoWouldWinPanel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "support/PlayedLevel.h"

// What every stand-in job of one test reads and reports.
struct StandInJobs {
    bool available = true;
    bool startOk = true;
    std::string startError;
    int made = 0, alive = 0, started = 0, cancelled = 0;
    OddsSpec spec;
    int runs = 0;
    int done = 0;
    bool finished = false;
    OddsResult result;
    // With finishAfter set, each poll finishes one more fight, and that many
    // polls finish the job with `winners` (as Finish takes them).
    int polls = 0;
    int finishAfter = -1;
    std::vector<int> winners{0};

    // The figures of `runs` fights in which group `outcomes[i % size]` won fight i
    // (-1: undecided), from the spec the panel started.
    void Finish(const std::vector<int>& outcomes) {
        std::vector<OddsRun> list;
        for (int i = 0; i < runs; ++i) {
            OddsRun r;
            r.seed = static_cast<uint32_t>(i + 1);
            r.winner = outcomes[i % outcomes.size()];
            r.undecided = r.winner < 0;
            r.seconds = 20;
            r.timeToWin = r.winner < 0 ? -1 : 12;
            for (const OddsGroup& g : spec.groups) {
                r.placed.push_back(g.Count());
                r.survivors.push_back(g.group == r.winner ? 1 : 0);
            }
            list.push_back(r);
        }
        result = Summarise(spec, list, runs);
        done = runs;
        finished = true;
    }
};

class StandInJob final : public WhoWouldWinJob {
public:
    explicit StandInJob(StandInJobs& s) : s_(s) {
        ++s_.made;
        ++s_.alive;
    }
    ~StandInJob() override { --s_.alive; }
    bool Available() const override { return s_.available; }
    bool Start(const OddsSpec& spec, int runs, std::string& error) override {
        if (!s_.startOk) {
            error = s_.startError;
            return false;
        }
        ++s_.started;
        s_.spec = spec;
        s_.runs = runs;
        return true;
    }
    void Poll() override {
        ++s_.polls;
        if (s_.finishAfter < 0 || s_.finished) return;
        s_.done = std::min(s_.runs, s_.polls);
        if (s_.polls >= s_.finishAfter) s_.Finish(s_.winners);
    }
    void Cancel() override {
        cancelled_ = true;
        ++s_.cancelled;
    }
    bool Finished() const override { return cancelled_ || s_.finished; }
    int Runs() const override { return s_.runs; }
    int Done() const override { return s_.done; }
    const OddsResult& Result() const override { return s_.result; }

private:
    StandInJobs& s_;
    bool cancelled_ = false;
};

class PanelRig : public PlayedLevel {
protected:
    void SetUp() override {
        PlayedLevel::SetUp();
        Play();
        panel = WhoWouldWinPanel::Instance;
        ASSERT_NE(panel, nullptr) << "the level has no Who would win? panel";
        panel->makeJob = [this] { return std::make_unique<StandInJob>(jobs); };
    }

    // A stand-in NPC: the name of a catalogue NPC's copies and its health,
    // nothing that moves or fights.
    SceneObject* Npc(const std::string& name, int group) {
        SceneObject* o = engine->CreateObject(name);
        o->AddComponent<EnemyAI::EnemyHealth>();
        GroupManager::Instance->AddToGroup(group, o);
        return o;
    }
    SceneObject* At(const std::string& path) {
        SceneObject* o = engine->Find("WhoWouldWin/" + path);
        EXPECT_NE(o, nullptr) << path;
        return o;
    }
    bool Shown(const std::string& path) {
        SceneObject* o = engine->Find("WhoWouldWin/" + path);
        return o && o->ActiveInHierarchy();
    }
    void OpenMenu() {
        Key("m");
        ASSERT_TRUE(spawner->IsMenuOpen());
    }
    // The menu and the panel, as a player opens them: M, then a click on the tab.
    void OpenPanel() {
        OpenMenu();
        Click(Centre(*At("WhoWouldWinTab")));
        ASSERT_TRUE(panel->IsOpen());
    }
    void ClickRun() { Click(Centre(*At("WhoWouldWinPanel/Setup/Buttons/Run"))); }

    StandInJobs jobs;
    WhoWouldWinPanel* panel = nullptr;
};

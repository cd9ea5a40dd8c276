// The "odds" scenario command: the "Who would win?" panel opened from the
// spawn menu, its fights run, and the figures it shows.
#include "ScenarioOddsCommands.h"

#include <chrono>
#include <cmath>

#include "ScenarioRunner.h"
#include "odds/WhoWouldWinPanel.h"
#include "platform/scene/Engine.h"
#include "spawner/ObjectSpawner.h"

namespace {
using Args = ScenarioArgs;
using Reply = nlohmann::ordered_json;
namespace arg = scenario_arg;

// Wall seconds the command waits for the fights by default.
constexpr double kDefaultTimeout = 600;

// Unavailable leaves the switch and shares the final return, which also gives a text to a value
// outside the enum.
const char* StateName(WhoWouldWinPanel::State s) {
    switch (s) {
        case WhoWouldWinPanel::State::Idle: return "idle";
        case WhoWouldWinPanel::State::Running: return "running";
        case WhoWouldWinPanel::State::Done: return "done";
        case WhoWouldWinPanel::State::Cancelled: return "cancelled";
        case WhoWouldWinPanel::State::Failed: return "failed";
        case WhoWouldWinPanel::State::Unavailable: break;
    }
    return "unavailable";
}

// JSON has no NaN or infinity, so a figure that is not finite is answered as null.
Reply Number(double v) { return std::isfinite(v) ? Reply(v) : Reply(nullptr); }

// What the panel shows, as figures.
void Describe(const WhoWouldWinPanel& p, Reply& reply) {
    reply["state"] = StateName(p.GetState());
    reply["message"] = ReplyText(p.Message());
    reply["note"] = ReplyText(p.Note());
    Reply level = Reply::array();
    for (const WhoWouldWinSide& s : p.Roster().sides) level.push_back(ReplyText(s.Text()));
    reply["level"] = level;
    reply["runs"] = p.RunsAsked();
    reply["done"] = p.RunsDone();
    // The result may be null, for instance when no run has produced one; the counts below then
    // read 0 and `groups` stays empty, so the answer keeps the same members.
    const OddsResult* r = p.Result();
    reply["completed"] = r ? r->completed : 0;
    reply["undecided"] = r ? r->undecided : 0;
    reply["noneStanding"] = r ? r->noneStanding : 0;
    reply["failed"] = r ? r->failed : 0;
    Reply groups = Reply::array();
    if (r) {
        const std::vector<std::string> texts = p.FigureTexts();
        for (size_t i = 0; i < r->groups.size(); ++i) {
            const OddsGroupFigures& g = r->groups[i];
            Reply o;
            o["group"] = g.group;
            std::string name = g.label, fighters;
            // Names come from RunRoster(), while `level` above comes from Roster(). A group
            // without a matching side keeps its figure label and has empty `fighters`; if several
            // sides match, the last one wins.
            for (const WhoWouldWinSide& s : p.RunRoster().sides)
                if (s.group == g.group) name = s.name, fighters = s.KindsText();
            o["name"] = ReplyText(name);
            o["fighters"] = ReplyText(fighters);
            o["wins"] = g.wins;
            o["winRate"] = Number(g.winRate);
            o["interval"] = Reply::array({Number(g.interval.low), Number(g.interval.high)});
            o["meanSurvivors"] = Number(g.meanSurvivors);
            // A negative mean stands for no time and is answered as null; NaN fails the comparison
            // and ends the same way.
            o["meanTimeToWin"] = g.meanTimeToWin >= 0 ? Number(g.meanTimeToWin) : Reply(nullptr);
            // The texts are matched to the groups by index; a group beyond the end of the list
            // gets an empty text.
            o["text"] = ReplyText(i < texts.size() ? texts[i] : "");
            groups.push_back(o);
        }
    }
    reply["groups"] = groups;
}

// Opens the panel, starts the fights, steps the game until they end or time runs out, then
// describes the panel. The later failures call Describe before they throw: the runner adds the
// error to the same reply, so the figures reach the caller too.
void Odds(ScenarioRunner& runner, const Args& a, Reply& reply) {
    Engine& e = runner.GetEngine();
    ObjectSpawner* spawner = ObjectSpawner::Instance;
    WhoWouldWinPanel* panel = WhoWouldWinPanel::Instance;
    if (!spawner) throw ScenarioError{"no spawner in this scene"};
    if (!panel) throw ScenarioError{"no \"Who would win?\" panel in this scene"};
    // As a player does it: the menu, then its WHO WOULD WIN? tab.
    spawner->SetObjectSpawnerGroupState(true);
    // The menu gets a frame of its own before the panel opens, and the panel gets one below before
    // Run is called.
    e.Frame(ScenarioRunner::kFrameTime);
    panel->SetOpen(true);
    // Without `seconds` the panel's fightSeconds is left as it stands.
    if (a.Has("seconds")) panel->fightSeconds = a.Number("seconds");
    panel->SetRuns(a.Whole("runs"));
    e.Frame(ScenarioRunner::kFrameTime);
    if (!panel->Run()) {
        Describe(*panel, reply);
        if (panel->GetState() == WhoWouldWinPanel::State::Unavailable)
            throw ScenarioError{"fights cannot run here: worker processes are not available"};
        // The unavailable state is tested first, then the roster, so the most specific reason is
        // given; the panel's note is the fallback.
        if (!panel->Roster().CanFight()) throw ScenarioError{"fewer than two groups have living NPCs"};
        throw ScenarioError{panel->Note().empty() ? std::string("the fights did not start") : panel->Note()};
    }
    const double timeout = a.Has("timeout") ? a.Number("timeout") : kDefaultTimeout;
    // The deadline is in wall time on a steady clock, not game time, so a change of the system
    // clock cannot shorten or stretch it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeout);
    // The game goes on while the workers fight, one frame at a time.
    while (panel->GetState() == WhoWouldWinPanel::State::Running && std::chrono::steady_clock::now() < until)
        e.Frame(ScenarioRunner::kFrameTime);
    // The state is asked again because the loop also ends on the deadline; fights that finished
    // during the last frame still count as finished.
    if (panel->GetState() == WhoWouldWinPanel::State::Running) {
        // The cancel comes before Describe, so the answer shows the panel as the cancel left it.
        panel->CancelRun();
        Describe(*panel, reply);
        throw ScenarioError{"the fights did not finish within the timeout (" + std::to_string(panel->RunsDone()) +
                            " of " + std::to_string(panel->RunsAsked()) + " done); cancelled"};
    }
    Describe(*panel, reply);
    // An end other than Done, such as Failed, is an error with the panel's note as its text,
    // though the figures are already in the reply.
    if (panel->GetState() != WhoWouldWinPanel::State::Done) throw ScenarioError{panel->Note()};
}
}  // namespace

void RegisterOddsCommands(ScenarioRunner& runner) {
    ScenarioRunner* r = &runner;
    // The row is checked before Odds runs, so Odds may read the required `runs` without asking
    // Has(); `seconds` and `timeout` are optional and need that test.
    runner.Add({"odds",
                {arg::Whole("runs", 1, 10000).Required(), arg::Number("seconds", 1, kOddsMaxSeconds),
                 arg::Number("timeout", 1, 3600)},
                [r](const Args& a, Reply& reply) { Odds(*r, a, reply); }});
}

#pragma once
// The spawn menu's "Who would win?" panel. A WHO WOULD WIN? tab in the
// menu's header (left of SAVES, shown while the menu is open) opens it over
// the menu's shelf:
//   - left, the level's groups with living NPCs ("RED: 3 Rifleman,
//     2 Brawler", in the group's colour) and the props that take part, the
//     number of fights (the authored choices, 20 / 50 / 100) and RUN, which
//     stages the fight that many times in worker processes off-screen; with
//     fewer than two groups a note says what is missing instead of RUN;
//   - right, the odds: a progress bar with CANCEL while the fights run
//     (the job is polled once per frame, the game goes on behind), then per
//     group its win rate as a bar with the 95 % interval drawn over it,
//     wins, mean survivors and mean time to win, and the undecided fights.
//     Where worker processes cannot be started a note says so.
// Closing the panel, the spawn menu, or the level cancels a running job, so
// no worker outlives it; figures of a finished job stay until the next RUN.
// The other header tabs (the categories, SAVES) close the panel, and opening
// it closes the SAVES panel, so one panel shows over the shelf at a time.
// Mouse, finger and keys all work it: O (openKey) opens and closes it while
// the menu is open, the arrow keys move the focus between its buttons, Enter
// presses, Escape closes the menu and so the panel.
//
// Everything is built in code under the object's own canvas; sizes are
// canvas units of a 1280 x 720 reference, large enough for a finger.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "odds/WhoWouldWinJob.h"
#include "odds/WhoWouldWinRoster.h"
#include "platform/scene/Component.h"

class Button;
class Image;
class Label;
class MenuNavigation;

class WhoWouldWinPanel : public Component {
public:
    enum class State {
        Idle,         // nothing run since the panel opened
        Running,      // workers are fighting
        Done,         // every fight finished: the figures show
        Cancelled,    // CANCEL stopped it: what finished shows
        Failed,       // the job would not start (the message says why)
        Unavailable,  // this platform cannot start worker processes
    };

    // Authored: the number-of-fights choices (1 to 10000 each, at most 4)
    // and how long one fight may last before it counts as undecided.
    std::vector<int> runChoices{20, 50, 100};
    float fightSeconds = 60;
    // Workers at once (0: one per core but one, so the game keeps running smoothly).
    int workers = 0;
    // While the spawn menu is open this key opens and closes the panel, as
    // a tap on its tab does (none: the tab alone).
    std::string openKey = "o";

    // How fights are run; unset: worker processes of this game
    // (MakeWorkerOddsJob). Tests put in their own.
    WhoWouldWinJobMaker makeJob;

    static WhoWouldWinPanel* Instance;

    bool IsOpen() const;
    // Opening reads the level and checks that fights can run here; closing
    // cancels a running job (its fights are forgotten).
    void SetOpen(bool open);
    // The fights RUN stages: 1 to 10000 (the choices' buttons set theirs).
    // Out of range is a programming error: a failed check, nothing changes.
    void SetRuns(int runs);
    int RunsChosen() const { return runs_; }
    // RUN: stages the shown groups' fight RunsChosen() times. False (nothing
    // starts) while the panel is closed, a job runs, fights are unavailable
    // or fewer than two groups stand.
    bool Run();
    // CANCEL: stops a running job, keeping the figures of what finished.
    void CancelRun();
    // The level read again (it is also read every half second while open
    // and no job runs).
    void RefreshRoster();

    State GetState() const { return state_; }
    bool CanRun() const;
    const WhoWouldWinRoster& Roster() const { return roster_; }
    // The sides the shown figures belong to (the roster when RUN was pressed).
    const WhoWouldWinRoster& RunRoster() const { return runRoster_; }
    // Fights finished and asked for, while running (and of the last job).
    int RunsDone() const { return done_; }
    int RunsAsked() const { return asked_; }
    // The figures shown (null before any job finished or was cancelled).
    const OddsResult* Result() const { return result_ ? &*result_ : nullptr; }
    // The line over the odds ("Fighting... 12 of 50", the reason fights
    // cannot run, ...), the note in the middle of the odds (what to do, why
    // it failed), and the caption of each figures row.
    const std::string& Message() const { return message_; }
    std::string Note() const;
    std::vector<std::string> FigureTexts() const;

    void OnCreate() override;
    void OnStart() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Tick() override;
    void VisitFields(FieldVisitor& v) override;

private:
    void Build();
    void WireHeader();
    void StopJob();
    void Finish(bool cancelled);
    void ShowRoster();
    void ShowOdds();
    void ShowControls();
    void SetMessage(std::string text);
    void Focus();
    WhoWouldWinJob* Job();

    Ref<SceneObject> tab_, panel_, rosterList_, figuresList_, progress_, runButton_, cancelButton_;
    Ref<Image> progressFill_;
    Ref<Label> message_label_, rosterNote_, footer_, idleNote_, hint_;
    std::vector<Ref<SceneObject>> runChoiceButtons_;
    Ref<MenuNavigation> navigation_;
    std::unique_ptr<WhoWouldWinJob> job_;
    WhoWouldWinRoster roster_, runRoster_;
    std::optional<OddsResult> result_;
    std::string message_, failure_;
    State state_ = State::Idle;
    int runs_ = 20;
    int done_ = 0, asked_ = 0;
    bool available_ = true, tabsWired_ = false, savesWired_ = false;
    float nextRead_ = 0;
};

// Registers WhoWouldWinPanel.
void RegisterWhoWouldWinTypes();

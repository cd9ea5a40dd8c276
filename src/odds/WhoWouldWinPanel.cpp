/*
 * Builds and drives the panel that has the level's NPC groups fight many times over and shows how
 * often each one wins. Tick follows the spawn menu, polls a running job and rereads the level on a
 * timer otherwise. Run keeps a copy of the roster, starts the job and sets `state_` to Running;
 * Finish or StopJob then drops the job, since each job serves one run. The Show methods draw from
 * `state_`, the rosters and `result_`, so they have to be called after a change to those.
 */
#include "WhoWouldWinPanel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <thread>

#include "menus/MenuNavigation.h"
#include "platform/input/Input.h"
#include "platform/log/Check.h"
#include "platform/log/Log.h"
#include "platform/scene/Engine.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Time.h"
#include "platform/scene/Types.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiBuild.h"
#include "platform/ui/UiRect.h"
#include "services/SoundManager.h"
#include "spawner/ObjectSpawner.h"

WhoWouldWinPanel* WhoWouldWinPanel::Instance = nullptr;

namespace {
// The spawn menu's toy-box colours.
const Color kShelf{0.94f, 0.89f, 0.80f, 1};
const Color kCard{1.0f, 0.99f, 0.96f, 1};
const Color kTitle{0.78f, 0.33f, 0.22f, 1};
const Color kInk{0.27f, 0.19f, 0.13f, 1};
const Color kSoft{0.45f, 0.35f, 0.28f, 1};
const Color kTrack{0.90f, 0.85f, 0.77f, 1};
const Color kTab{0.96f, 0.62f, 0.80f, 1};
const Color kRun{0.42f, 0.80f, 0.50f, 1};
const Color kCancel{0.90f, 0.32f, 0.30f, 1};
const Color kChoice{0.99f, 0.69f, 0.30f, 1};
const Color kChoiceOff{0.99f, 0.88f, 0.72f, 1};
const Color kProgress{0.99f, 0.60f, 0.25f, 1};

// Reads every half second while open and idle: NPCs fall and are spawned
// while the menu shows.
constexpr float kRosterEvery = 0.5f;
// The limit for both OnCreate's choices and SetRuns. Their messages spell the number out, so they
// must change with it.
constexpr int kMaxRuns = 10000;
constexpr int kRosterRows = 4;
constexpr int kFigureRows = 6;

// A group colour dark enough to read as text on the cream card.
Color Ink(Color c) { return Color::Lerp(c, Color(0, 0, 0, 1), 0.35f); }

using ui_build::Box;

// A box stretched over its parent with these insets (canvas units).
SceneObject* Inset(SceneObject* parent, const std::string& name, float left, float right, float top, float bottom) {
    // Turns the insets into the centre offset and size change that Box takes. An inset of 40 on
    // the left alone moves the centre 20 to the right and makes the box 40 narrower.
    return Box(parent, name, {0, 0}, {1, 1}, {(left - right) / 2, (bottom - top) / 2}, {-(left + right), -(top + bottom)});
}

// Fills here let pointer events through unless asked to take them.
Image* Fill(SceneObject* o, Color c, bool raycast = false) {
    Image* i = ui_build::Fill(o, c);
    i->raycastTarget = raycast;
    return i;
}

Label* Text(SceneObject* parent, const std::string& text, int size, Color c, TextAnchor align, bool bold = false) {
    return ui_build::Text(parent, text, size, c, align, bold, 12);
}

// One line that shrinks to fit its width (down to a size still easy to
// read) rather than wrapping into the row below.
Label* Line(SceneObject* parent, const std::string& text, int size, Color c, TextAnchor align, bool bold = false) {
    Label* l = Text(parent, text, size, c, align, bold);
    l->wordWrap = false;
    l->minSize = 14;
    return l;
}

void Click() {
    if (SoundManager::Instance) SoundManager::Instance->PlaySound(SoundManager::SoundType::Button);
}

SceneObject* MakeButton(SceneObject* parent, const std::string& name, const std::string& text, Vector2 anchorMin,
                        Vector2 anchorMax, Vector2 pos, Vector2 size, Color c, Color ink, int fontSize,
                        std::function<void()> f) {
    SceneObject* o = Box(parent, name, anchorMin, anchorMax, pos, size);
    // The fill must take pointer events here, or taps would pass through the button.
    Fill(o, c, true);
    o->AddComponent<Button>()->AddListener([f = std::move(f)] {
        Click();
        f();
    });
    Text(o, text, fontSize, ink, TextAnchor::MiddleCenter, true);
    return o;
}

// Hidden at once, gone at the end of the frame: this frame's taps already
// reach what replaces them.
void Clear(SceneObject* root) {
    if (!root) return;
    for (int i = root->ChildCount() - 1; i >= 0; --i) {
        SceneObject* child = root->Child(i);
        // Destroy works at the end of the frame, so a second Clear in the same frame still finds
        // the old children. They are inactive by then, and skipping them keeps them from being
        // destroyed twice.
        if (!child->ActiveSelf()) continue;
        child->SetActive(false);
        Engine::Get().Destroy(child);
    }
}

// 0.62 reads "62".
std::string Hundredths(double share) {
    char buf[16];
    // Clamped first, so the text stays within "0" and "100" whatever share comes in.
    std::snprintf(buf, sizeof buf, "%.0f", std::clamp(share, 0.0, 1.0) * 100.0);
    return buf;
}
std::string Percent(double share) { return Hundredths(share) + "%"; }

std::string OneDecimal(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

std::string Fights(int n) { return std::to_string(n) + (n == 1 ? " fight" : " fights"); }

// "31 wins · 95%: 48-74% · 2.4 left standing · wins in 18.2 s"
std::string Details(const OddsGroupFigures& g) {
    std::string s = std::to_string(g.wins) + (g.wins == 1 ? " win" : " wins");
    s += "  \xC2\xB7  95%: " + Hundredths(g.interval.low) + "-" + Percent(g.interval.high);
    s += "  \xC2\xB7  " + OneDecimal(g.meanSurvivors) + " left standing";
    // A negative mean time marks a group without a win, for which this part is left out.
    if (g.meanTimeToWin >= 0) s += "  \xC2\xB7  wins in " + OneDecimal(g.meanTimeToWin) + " s";
    return s;
}
}  // namespace

void WhoWouldWinPanel::VisitFields(FieldVisitor& v) {
    v("runChoices", runChoices);
    v("fightSeconds", fightSeconds, Between(1, kOddsMaxSeconds));
    // 0 leaves the number to WhoWouldWinWorkers, which then goes by the cores.
    v("workers", workers, Between(0, 256));
    v("openKey", openKey);
}

void WhoWouldWinPanel::OnCreate() {
    // Bad choices are content: left out with a warning, the defaults if none is left.
    std::vector<int> good;
    // Choices keep their given order and the first four in range stay; a fifth gets the same
    // warning as a number out of range.
    for (int n : runChoices)
        if (n >= 1 && n <= kMaxRuns && good.size() < 4) good.push_back(n);
        else Log::Warning("WhoWouldWinPanel.runChoices: " + std::to_string(n) +
                          " left out (1 to 10000 fights, at most 4 choices)");
    if (good.empty()) good = {20, 50, 100};
    runChoices = good;
    // The first choice is the one selected at the start: 20 with the defaults.
    runs_ = runChoices.front();
    Instance = this;
}

void WhoWouldWinPanel::OnDestroy() {
    StopJob();
    // Another panel may have become the Instance since, so only the one it points to clears it.
    if (Instance == this) Instance = nullptr;
}

void WhoWouldWinPanel::OnDisable() {
    // A level unloading or the panel's object switched off: no worker may outlive it.
    if (state_ == State::Running) {
        StopJob();
        // Must go with the StopJob: left at Running without a job, the panel would be stuck,
        // because Tick polls only a job that exists and CanRun refuses while running.
        state_ = State::Idle;
    }
}

void WhoWouldWinPanel::OnStart() {
    Build();
    if (SceneObject* p = panel_.Get()) p->SetActive(false);
}

// The panel object's own active flag is the record of open or closed, so code that switches that
// object off has closed the panel.
bool WhoWouldWinPanel::IsOpen() const {
    SceneObject* p = panel_.Get();
    return p && p->ActiveSelf();
}

// Makes the job at the first call and returns the same one until Finish, StopJob or a failed start
// drops it. A `makeJob` that is set takes the place of the worker processes, and `workers` is then
// not read here.
WhoWouldWinJob* WhoWouldWinPanel::Job() {
    if (!job_) {
        if (makeJob) job_ = makeJob();
        else {
            OddsJobOptions o;
            o.workers = WhoWouldWinWorkers(workers, std::thread::hardware_concurrency());
            job_ = MakeWorkerOddsJob(o);
        }
    }
    return job_.get();
}

// Drops the job without taking its result and leaves `state_` alone, so a caller that lives on
// must move it out of Running itself. Does nothing harmful when no job exists.
void WhoWouldWinPanel::StopJob() {
    if (job_) job_->Cancel();
    job_.reset();
}

void WhoWouldWinPanel::SetOpen(bool open) {
    SceneObject* p = panel_.Get();
    // There is nothing to open or close before Build has made the panel.
    if (!p) return;
    if (!open) {
        if (state_ == State::Running) {
            // Its fights are forgotten: the next opening starts clean.
            StopJob();
            state_ = State::Idle;
            result_.reset();
        }
        p->SetActive(false);
        return;
    }
    // One panel over the shelf at a time.
    if (SceneObject* saves = Engine::Get().Find("SavesMenu/SavesPanel")) saves->SetActive(false);
    p->SetActive(true);
    if (state_ != State::Running) {
        // Asked again at each opening, so a panel that was Unavailable can recover. Done,
        // Cancelled and Failed stay as they are, and the last figures show again.
        WhoWouldWinJob* job = Job();
        available_ = job && job->Available();
        if (!available_) state_ = State::Unavailable;
        else if (state_ == State::Unavailable) state_ = State::Idle;
    }
    // The order matters: ShowOdds words its idle texts by the roster read here, and Focus picks
    // among the buttons that the calls before it have switched on.
    RefreshRoster();
    ShowOdds();
    Focus();
}

// Takes any count in range, not only those on the buttons. With a count no button has, none of
// them is highlighted.
void WhoWouldWinPanel::SetRuns(int runs) {
    if (!SANDBOX_CHECK(runs >= 1 && runs <= kMaxRuns, "runs out of 1..10000: pass a count of fights in range"))
        return;
    runs_ = runs;
    ShowControls();
}

bool WhoWouldWinPanel::CanRun() const {
    return IsOpen() && available_ && state_ != State::Running && roster_.CanFight();
}

bool WhoWouldWinPanel::Run() {
    if (!IsOpen() || state_ == State::Running) return false;
    // The roster on hand may be half a second old, so the level is read once more and CanRun
    // judges what stands there now.
    RefreshRoster();
    if (!CanRun()) return false;
    // The job the opening asked about availability starts now (one is never reused after it ran).
    WhoWouldWinJob* job = Job();
    std::string error;
    // The figures are labelled and coloured from this copy, because `roster_` goes on following
    // the level after the run.
    runRoster_ = roster_;
    result_.reset();
    done_ = 0;
    // Kept apart from `runs_`, so progress is measured against the count this job was started with
    // even if SetRuns is called meanwhile.
    asked_ = runs_;
    if (!job || !job->Start(roster_.ToSpec(fightSeconds), runs_, error)) {
        state_ = State::Failed;
        failure_ = "The fights could not start: " + (error.empty() ? std::string("no reason given") : error);
        // Dropped so that the next try gets a new job; Failed does not keep CanRun from allowing
        // one.
        job_.reset();
        ShowOdds();
        return false;
    }
    state_ = State::Running;
    ShowOdds();
    Focus();
    return true;
}

// Unlike closing the panel, this keeps the fights already finished: the job is stopped first, then
// Finish takes its result and shows it as Cancelled.
void WhoWouldWinPanel::CancelRun() {
    if (state_ != State::Running || !job_) return;
    job_->Cancel();
    Finish(true);
}

// Needs a live job. Done and Result have to be read before the reset, since Result hands out a
// reference into the job.
void WhoWouldWinPanel::Finish(bool cancelled) {
    done_ = job_->Done();
    result_ = job_->Result();
    job_.reset();
    state_ = cancelled ? State::Cancelled : State::Done;
    ShowOdds();
    Focus();
}

void WhoWouldWinPanel::RefreshRoster() {
    // Set on each call, so a read made by opening the panel or pressing RUN also puts off the next
    // timed one.
    nextRead_ = Time::RealTime() + kRosterEvery;
    WhoWouldWinRoster now = ReadWhoWouldWinRoster();
    // An unchanged roster leaves the rows alone, which spares a rebuild every half second. A list
    // without children is drawn in any case.
    const bool changed = !(now == roster_) || !rosterList_.Get() || rosterList_->ChildCount() == 0;
    roster_ = std::move(now);
    if (changed) ShowRoster();
    ShowControls();
}

void WhoWouldWinPanel::Tick() {
    const bool menuOpen = ObjectSpawner::Instance && ObjectSpawner::Instance->IsMenuOpen();
    if (SceneObject* t = tab_.Get()) {
        if (t->ActiveSelf() != menuOpen) t->SetActive(menuOpen);
        // The open panel's tab stands a little taller, as an open category's does.
        if (auto* r = t->GetComponent<UiRect>()) r->sizeDelta.y = IsOpen() ? 72.0f : 60.0f;
    }
    if (!tabsWired_ || !savesWired_) WireHeader();
    // The panel goes with the spawn menu, and SetOpen then stops a running job. The key is looked
    // at only while the menu shows.
    if (!menuOpen && IsOpen()) SetOpen(false);
    else if (menuOpen && !openKey.empty() && Input::GetKeyDown(openKey)) {
        Click();
        SetOpen(!IsOpen());
    }

    // Comes after the opening and closing above, which may just have dropped the job; hence the
    // test of `job_` beside the state.
    if (state_ == State::Running && job_) {
        job_->Poll();
        done_ = job_->Done();
        // Finish resets `job_`, so nothing after it in this branch may use the job.
        if (job_->Finished()) Finish(false);
        else ShowOdds();
    }
    // The level is not read during a run, so the list on the left keeps showing the groups that
    // are fighting.
    if (IsOpen() && state_ != State::Running && Time::RealTime() >= nextRead_) RefreshRoster();
}

void WhoWouldWinPanel::WireHeader() {
    // The category tabs and SAVES close this panel: what they open would show
    // under it otherwise. They may be made after this object (SAVES builds its
    // tab in its start hook), so each is looked for until found.
    Engine& e = Engine::Get();
    // The listeners sit on buttons of other objects, which may be tapped after this panel is gone.
    // The Ref then gives null, where a plain `this` would dangle.
    Ref<WhoWouldWinPanel> self(this);
    auto close = [self] {
        if (WhoWouldWinPanel* p = self.Get()) p->SetOpen(false);
    };
    if (!tabsWired_)
        if (SceneObject* tabs = e.Find("SpawnMenu/Menu/Frame/Panel/Header/Tabs")) {
            for (int i = 0; i < tabs->ChildCount(); ++i)
                if (auto* b = tabs->Child(i)->GetComponent<Button>()) b->AddListener(close);
            // Keeps the next Tick from adding the same listener again.
            tabsWired_ = true;
        }
    if (!savesWired_)
        if (SceneObject* saves = e.Find("SavesMenu/SavesTab"))
            if (auto* b = saves->GetComponent<Button>()) {
                b->AddListener(close);
                savesWired_ = true;
            }
}

void WhoWouldWinPanel::Build() {
    SceneObject* root = &Owner();
    // In the menu's header, left of SAVES.
    SceneObject* tab = Box(root, "WhoWouldWinTab", {1, 1}, {1, 1}, {-293, -72}, {130, 60});
    Fill(tab, kTab, true);
    tab->AddComponent<Button>()->AddListener([this] {
        Click();
        SetOpen(!IsOpen());
    });
    Label* tabText = Text(tab, "WHO WOULD WIN?", 18, kInk, TextAnchor::MiddleCenter, true);
    tabText->minSize = 12;
    // Tick shows the tab once the spawn menu is open.
    tab->SetActive(false);
    tab_.Reset(tab);

    // Over the menu's shelf, the same margins as the shelf's other panels.
    SceneObject* panel = Box(root, "WhoWouldWinPanel", {0, 0}, {1, 1}, {0, -45}, {-116, -170});
    // The box made above leaves 58 at each side, 130 at the top and 40 at the bottom: 170 off the
    // height is 85 at each end, and the centre sits 45 lower.
    Fill(panel, kShelf, true);  // taps on the panel stay off the shelf beneath
    panel_.Reset(panel);

    // ---- left: the fight in the level and the controls ----
    SceneObject* left = Box(panel, "Setup", {0, 0}, {0.44f, 1}, {0, 0}, {-28, -28});
    SceneObject* title = Box(left, "Title", {0, 1}, {1, 1}, {0, -22}, {0, 44});
    Text(title, "WHO WOULD WIN?", 30, kTitle, TextAnchor::MiddleLeft, true);
    // Shares the title's box: the title is aligned left and the hint right, so both fit in one
    // row.
    SceneObject* hint = Box(left, "Hint", {0, 1}, {1, 1}, {0, -22}, {0, 44});
    hint_.Reset(Text(hint, "", 14, kSoft, TextAnchor::MiddleRight));
    SceneObject* sub = Box(left, "Subtitle", {0, 1}, {1, 1}, {0, -58}, {0, 26});
    Text(sub, "The groups in the level fight it out, again and again", 16, kSoft, TextAnchor::MiddleLeft);

    SceneObject* card = Inset(left, "Level", 0, 0, 80, 176);
    Fill(card, kCard);
    SceneObject* heading = Box(card, "Heading", {0, 1}, {1, 1}, {0, -20}, {-28, 28});
    Text(heading, "IN THE LEVEL", 16, kSoft, TextAnchor::MiddleLeft, true);
    rosterList_.Reset(Inset(card, "Groups", 14, 14, 38, 10));
    // Covers the same area as the list of groups; ShowRoster turns it on when fewer than two
    // groups stand.
    SceneObject* note = Inset(card, "Note", 14, 14, 38, 10);
    rosterNote_.Reset(Text(note, "", 20, kSoft, TextAnchor::MiddleCenter, true));

    // The controls, RUN first so the keys find it first.
    SceneObject* buttons = Box(left, "Buttons", {0, 0}, {1, 0}, {0, 85}, {0, 170});
    runButton_.Reset(MakeButton(buttons, "Run", "RUN", {0, 0}, {1, 0}, {0, 34}, {0, 64}, kRun, kInk, 30,
                                [this] { Run(); }));
    // Lies exactly over RUN. ShowControls never has both active, as RUN needs a state other than
    // Running and CANCEL needs Running.
    cancelButton_.Reset(MakeButton(buttons, "Cancel", "CANCEL", {0, 0}, {1, 0}, {0, 34}, {0, 64}, kCancel,
                                   Color(1, 1, 1, 1), 30, [this] { CancelRun(); }));
    SceneObject* howMany = Box(buttons, "HowMany", {0, 0}, {0, 0}, {70, 100}, {140, 56});
    Text(howMany, "FIGHTS", 20, kSoft, TextAnchor::MiddleLeft, true);
    for (size_t i = 0; i < runChoices.size(); ++i) {
        const int n = runChoices[i];
        // Stored in the order of `runChoices`, because ShowControls pairs the two by index. The
        // centres lie at 170, 274, 378 and 482; buttons 92 wide leave 12 between them.
        runChoiceButtons_.emplace_back(MakeButton(buttons, "Runs" + std::to_string(n), std::to_string(n), {0, 0},
                                                  {0, 0}, {170 + 104.0f * static_cast<float>(i), 100}, {92, 56},
                                                  kChoiceOff, kInk, 24, [this, n] { SetRuns(n); }));
    }

    // ---- right: the odds ----
    SceneObject* odds = Box(panel, "Odds", {0.44f, 0}, {1, 1}, {0, 0}, {-28, -28});
    Fill(odds, kCard);
    SceneObject* oddsTitle = Box(odds, "Title", {0, 1}, {1, 1}, {0, -28}, {-36, 40});
    Text(oddsTitle, "ODDS", 26, kTitle, TextAnchor::MiddleLeft, true);
    SceneObject* line = Box(odds, "Message", {0, 1}, {1, 1}, {0, -60}, {-36, 26});
    message_label_.Reset(Line(line, "", 18, kSoft, TextAnchor::MiddleLeft, true));

    SceneObject* idle = Box(odds, "IdleNote", {0, 0.5f}, {1, 0.5f}, {0, 0}, {-72, 140});
    idleNote_.Reset(Text(idle, "", 22, kSoft, TextAnchor::MiddleCenter, true));

    // Takes the middle of the card like the idle note. They do not meet, because ShowOdds leaves
    // the note empty while fights run.
    SceneObject* progress = Box(odds, "Progress", {0, 0.5f}, {1, 0.5f}, {0, 10}, {-72, 40});
    Fill(progress, kTrack);
    SceneObject* bar = Inset(progress, "Bar", 4, 4, 4, 4);
    Image* fill = Fill(bar, kProgress);
    fill->type = Image::Type::Filled;
    fill->fillMethod = Image::FillMethod::Horizontal;
    fill->SetFillAmount(0);
    progressFill_.Reset(fill);
    SceneObject* progressNote = Box(progress, "Note", {0, 0}, {1, 0}, {0, -36}, {0, 28});
    Text(progressNote, "The game goes on meanwhile", 16, kSoft, TextAnchor::MiddleCenter);
    progress_.Reset(progress);

    figuresList_.Reset(Inset(odds, "Figures", 18, 18, 82, 44));
    SceneObject* footer = Box(odds, "Footer", {0, 0}, {1, 0}, {0, 24}, {-36, 28});
    footer_.Reset(Line(footer, "", 16, kSoft, TextAnchor::MiddleLeft));

    auto* nav = root->AddComponent<MenuNavigation>();
    // The panel is still closed when this is made; Focus chooses the button at each opening
    // instead.
    nav->focusOnStart = false;
    nav->panels = {Ref<SceneObject>(panel)};
    navigation_.Reset(nav);

    if (Label* l = hint_.Get()) {
        std::string key = openKey;
        // toupper is undefined for a negative char, hence the cast to unsigned char.
        for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        l->SetText(key.empty() ? "Esc to close" : key + " or Esc to close");
    }
    // These draw through the Refs set above, so they come after the whole layout.
    ShowRoster();
    ShowControls();
    ShowOdds();
}

void WhoWouldWinPanel::ShowRoster() {
    SceneObject* list = rosterList_.Get();
    if (!list) return;
    Clear(list);
    const int sides = static_cast<int>(roster_.sides.size());
    // Four sides fill the four rows. Five show three rows, and the space of the fourth goes to the
    // line "and 2 more groups".
    const int shown = sides > kRosterRows ? kRosterRows - 1 : sides;
    const float rowHeight = 46;
    for (int i = 0; i < shown; ++i) {
        const WhoWouldWinSide& s = roster_.sides[i];
        // Rows hang from the top edge of the list: the first is centred 23 below it and the second
        // 69, each 40 high with a gap of 6.
        SceneObject* row = Box(list, "Group" + std::to_string(s.group), {0, 1}, {1, 1},
                               {0, -rowHeight * (static_cast<float>(i) + 0.5f)}, {0, rowHeight - 6});
        SceneObject* chip = Box(row, "Swatch", {0, 0.5f}, {0, 0.5f}, {14, 0}, {28, 28});
        Fill(chip, s.colour);
        SceneObject* text = Inset(row, "Label", 40, 0, 0, 0);
        Line(text, s.Text(), 20, Ink(s.colour), TextAnchor::MiddleLeft, true);
    }
    std::vector<std::string> extra;
    if (sides > shown) extra.push_back("and " + std::to_string(sides - shown) + " more groups");
    if (!roster_.props.empty())
        extra.push_back(std::to_string(roster_.props.size()) +
                        (roster_.props.size() == 1 ? " prop stands in the fight" : " props stand in the fight"));
    if (roster_.leftOut > 0) extra.push_back(std::to_string(roster_.leftOut) + " NPCs of unknown kind stay out");
    if (roster_.trimmed) extra.push_back("Only as many as one fight may place take part");
    for (size_t k = 0; k < extra.size(); ++k) {
        // The extra lines follow the rows: below two groups the first is centred at 2 * 46 + 16 =
        // 108 from the top and each further one lies 26 lower.
        const float y = -rowHeight * static_cast<float>(shown) - 16 - 26 * static_cast<float>(k);
        SceneObject* o = Box(list, "Extra" + std::to_string(k), {0, 1}, {1, 1}, {0, y}, {0, 24});
        Line(o, extra[k], 16, kSoft, TextAnchor::MiddleLeft);
    }
    if (Label* note = rosterNote_.Get()) {
        // The note lies over the list, so the text for a single group starts with blank lines,
        // which push the centred words down and away from that group's row.
        std::string text;
        if (sides == 0) text = "No NPCs in the level yet.\nSpawn NPCs of two colour groups.";
        else if (sides == 1) text = "\n\nOnly one group stands.\nSpawn NPCs of another colour too.";
        note->SetText(text);
        note->Owner().SetActive(!text.empty());
    }
}

void WhoWouldWinPanel::ShowControls() {
    const bool running = state_ == State::Running;
    // The same conditions as CanRun except for the panel being open, since Build calls this while
    // the buttons are being set up.
    const bool canRun = available_ && roster_.CanFight() && !running;
    // ShowOdds calls this each frame of a run, so the buttons are touched only when their state
    // really changes.
    if (SceneObject* b = runButton_.Get(); b && b->ActiveSelf() != canRun) b->SetActive(canRun);
    if (SceneObject* b = cancelButton_.Get(); b && b->ActiveSelf() != running) b->SetActive(running);
    for (size_t i = 0; i < runChoiceButtons_.size() && i < runChoices.size(); ++i)
        if (SceneObject* b = runChoiceButtons_[i].Get()) {
            if (auto* img = b->GetComponent<Image>()) img->color = runChoices[i] == runs_ ? kChoice : kChoiceOff;
            // The count cannot change under a running job.
            if (auto* button = b->GetComponent<Button>()) button->interactable = !running;
        }
}

void WhoWouldWinPanel::SetMessage(std::string text) {
    message_ = std::move(text);
    if (Label* l = message_label_.Get()) l->SetText(message_);
}

void WhoWouldWinPanel::ShowOdds() {
    ShowControls();
    const bool running = state_ == State::Running;
    if (SceneObject* p = progress_.Get(); p && p->ActiveSelf() != running) p->SetActive(running);
    // With nothing asked for yet the bar is empty, which also avoids a division by zero.
    if (Image* f = progressFill_.Get())
        f->SetFillAmount(asked_ > 0 ? static_cast<float>(done_) / static_cast<float>(asked_) : 0.0f);

    std::string idle;
    // Each state sets the message line. A state that leaves `idle` empty hides the note, making
    // room for the bar or the figures.
    switch (state_) {
        case State::Unavailable:
            SetMessage("Fights cannot run here");
            idle = "The fights run in copies of the game in the background, and this device cannot start them.";
            break;
        case State::Idle:
            SetMessage(roster_.CanFight() ? "Ready" : "Waiting for two groups");
            idle = roster_.CanFight() ? "Press RUN to stage this fight " + std::to_string(runs_) + (runs_ == 1 ? " time." : " times.")
                                      : "Put NPCs of two colour groups in the level, then press RUN.";
            break;
        case State::Running:
            SetMessage("Fighting... " + std::to_string(done_) + " of " + Fights(asked_));
            break;
        case State::Failed:
            SetMessage("Not started");
            idle = failure_;
            break;
        case State::Done:
            SetMessage("After " + Fights(result_ ? result_->runs : asked_));
            break;
        case State::Cancelled:
            SetMessage("Cancelled after " + std::to_string(done_) + " of " + Fights(asked_));
            if (!result_ || result_->completed == 0) idle = "No fight finished before the cancel.";
            break;
    }
    if (Label* l = idleNote_.Get()) {
        l->SetText(idle);
        l->Owner().SetActive(!idle.empty());
    }

    // The figures: rebuilt only when they change (not every frame of a run).
    SceneObject* list = figuresList_.Get();
    const bool showFigures = (state_ == State::Done || state_ == State::Cancelled) && result_ && result_->completed > 0;
    // Comes before the early return, so the figures of the last run vanish as soon as a state
    // without figures is shown. Clear accepts a null list.
    Clear(list);
    if (Label* f = footer_.Get()) f->SetText("");
    if (!showFigures || !list) return;

    const OddsResult& r = *result_;
    const int n = std::min(static_cast<int>(r.groups.size()), kFigureRows);
    float height = list->GetComponent<UiRect>()->CanvasRect().height;
    if (height < 100) height = 400;  // not laid out yet: the reference layout's
    // In a height of 400, three groups get the full 104 each, four get 100 and six about 67.
    const float rowHeight = std::min(104.0f, height / std::max(1, n));
    // The details line is centred 72 below the top of its row and is 24 high, so it ends at 84;
    // lower rows go without it.
    const bool details = rowHeight >= 84;
    for (int i = 0; i < n; ++i) {
        const OddsGroupFigures& g = r.groups[i];
        // The group as it stood when the run started. One not found there falls back on the label
        // and colour of the figures.
        const WhoWouldWinSide* side = nullptr;
        for (const WhoWouldWinSide& s : runRoster_.sides)
            if (s.group == g.group) side = &s;
        const Color colour = side ? side->colour : g.colour;
        SceneObject* row = Box(list, "Group" + std::to_string(g.group), {0, 1}, {1, 1},
                               {0, -rowHeight * (static_cast<float>(i) + 0.5f)}, {0, rowHeight - 6});
        SceneObject* name = Box(row, "Name", {0, 1}, {1, 1}, {-50, -15}, {-100, 30});
        Line(name, side ? side->Text() : g.label, 20, Ink(colour), TextAnchor::MiddleLeft, true);
        SceneObject* rate = Box(row, "Rate", {1, 1}, {1, 1}, {-50, -15}, {100, 32});
        Line(rate, Percent(g.winRate), 26, kInk, TextAnchor::MiddleRight, true);
        // The bar: the win rate filled in the group's colour, the 95 % interval
        // as a dark line with end marks over it.
        SceneObject* track = Box(row, "Bar", {0, 1}, {1, 1}, {0, -44}, {0, 22});
        Fill(track, kTrack);
        const float rateShare = static_cast<float>(std::clamp(g.winRate, 0.0, 1.0));
        // The share is set as the right anchor, so 0.62 fills 62 % of the track whatever width the
        // layout gives it.
        SceneObject* fill = Box(track, "Rate", {0, 0}, {rateShare, 1}, {0, 0}, {0, 0});
        Fill(fill, colour);
        const float low = static_cast<float>(std::clamp(g.interval.low, 0.0, 1.0));
        const float high = static_cast<float>(std::clamp(g.interval.high, 0.0, 1.0));
        SceneObject* band = Box(track, "Interval", {low, 0.5f}, {high, 0.5f}, {0, 0}, {0, 6});
        Fill(band, kInk);
        // The marks are centred on the ends of the interval, 4 wide, and stand out 2 above and
        // below the track.
        Fill(Box(track, "IntervalLow", {low, 0}, {low, 1}, {0, 0}, {4, 4}), kInk);
        Fill(Box(track, "IntervalHigh", {high, 0}, {high, 1}, {0, 0}, {4, 4}), kInk);
        if (details) {
            SceneObject* info = Box(row, "Details", {0, 1}, {1, 1}, {0, -72}, {0, 24});
            Line(info, Details(g), 16, kSoft, TextAnchor::MiddleLeft);
        }
    }
    // Names the runs that no group won and those that failed. The first kind explains why the
    // rates above may not add up to 100 %.
    std::string foot;
    if (static_cast<int>(r.groups.size()) > n) foot += std::to_string(r.groups.size() - n) + " more groups  \xC2\xB7  ";
    foot += std::to_string(r.undecided) + " undecided";
    if (r.noneStanding > 0) foot += "  \xC2\xB7  " + std::to_string(r.noneStanding) + " with nobody left";
    if (r.failed > 0) foot += "  \xC2\xB7  " + std::to_string(r.failed) + " failed";
    if (Label* f = footer_.Get()) f->SetText(foot);
}

// Gives the rows' figures as text, but for all groups of the result and with the details each
// time, however little room the panel has. Empty until there is a result, and again once Run has
// cleared the last one.
std::vector<std::string> WhoWouldWinPanel::FigureTexts() const {
    std::vector<std::string> out;
    if (!result_) return out;
    for (const OddsGroupFigures& g : result_->groups) {
        std::string name = g.label;
        for (const WhoWouldWinSide& s : runRoster_.sides)
            if (s.group == g.group) name = s.Text();
        out.push_back(name + "  " + Percent(g.winRate) + "  " + Details(g));
    }
    return out;
}

// Takes whichever of RUN and CANCEL is active, so ShowControls must have run since the last change
// of state. When neither is, as with a single group in the level, the first choice of fights gets
// the focus. A closed panel takes none.
void WhoWouldWinPanel::Focus() {
    if (!IsOpen()) return;
    // The keys go on from the button that leads: RUN, CANCEL, or the first choice.
    for (const Ref<SceneObject>& o : {runButton_, cancelButton_})
        if (SceneObject* b = o.Get(); b && b->ActiveSelf()) {
            if (auto* s = b->GetComponent<Button>()) s->Select();
            return;
        }
    if (!runChoiceButtons_.empty())
        if (SceneObject* b = runChoiceButtons_.front().Get())
            if (auto* s = b->GetComponent<Button>()) s->Select();
}

void RegisterWhoWouldWinTypes() { Types::RegisterComponent<WhoWouldWinPanel>("WhoWouldWinPanel"); }

// Reads the label as it is on screen: a hidden note gives an empty string.
std::string WhoWouldWinPanel::Note() const {
    const Label* l = idleNote_.Get();
    return l && l->Owner().ActiveSelf() ? l->Text() : std::string();
}

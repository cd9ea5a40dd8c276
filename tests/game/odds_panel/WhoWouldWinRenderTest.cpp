// The "Who would win?" panel drawn in a real window at a desktop and a wide
// phone size, its figures showing: the pixels where its tab, SAVES, RUN and
// the win-rate bars should be have their colours, so nothing covers them and
// the bars end where the rates do.
#include <unistd.h>

#include <cmath>
#include <filesystem>

#include "game/ContentTextures.h"
#include "PanelRig.h"
#include "platform/app/App.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/render/RenderModule.h"
#include "platform/render/Texture.h"
#include "platform/scene/ProcessState.h"
#include "platform/ui/UiRect.h"

namespace {
struct Sample {
    std::string what;
    Color seen, expected;
};

// Runs the level in a window of w x h, opens the panel with a finished
// run of 20 fights (red wins 15), and reads the colours at the named places.
int DrawThePanel(int w, int h, std::vector<Sample>& samples) {
    ResetProcessState();
    RegisterGameTypes();
    auto dir = std::filesystem::path(::testing::TempDir()) /
               ("who-would-win-pixels-" + std::to_string(::getpid()) + "-" + std::to_string(w));
    std::filesystem::create_directories(dir);
    const std::filesystem::path dataBefore = Prefs::DataFolder();
    Prefs::SetDataFolder(dir);
    Prefs::Open(dir / "prefs.json");
    NavigationSystem::SetDefaultCacheFolder(dir / "navmesh");
    StandInJobs jobs;
    AppOptions o;
    o.assets = GameAssetsRoot();
    o.scene = "scenes/sandbox";
    o.width = w;
    o.height = h;
    o.vsync = false;
    o.run = [&](Engine& e) {
        RenderModule* r = e.Module<RenderModule>();
        if (!r || !r->DrawsPixels()) return 3;
        for (int i = 0; i < 600 && !(ObjectSpawner::Instance && ObjectSpawner::Instance->StartUpDone()); ++i)
            e.Frame(1.0f / 60.0f);
        WhoWouldWinPanel* panel = WhoWouldWinPanel::Instance;
        ObjectSpawner* spawner = ObjectSpawner::Instance;
        if (!panel || !spawner) return 4;
        panel->makeJob = [&jobs] { return std::make_unique<StandInJob>(jobs); };
        for (auto [name, group] : {std::pair{"Rifleman", 0}, {"Brawler", 1}}) {
            SceneObject* npc = e.CreateObject(name);
            npc->AddComponent<EnemyAI::EnemyHealth>();
            GroupManager::Instance->AddToGroup(group, npc);
        }
        spawner->SetObjectSpawnerGroupState(true);
        e.Frame(1.0f / 60.0f);
        panel->SetOpen(true);
        if (!panel->Run()) return 5;
        jobs.Finish({0, 0, 0, 1});
        for (int i = 0; i < 3; ++i) e.Frame(1.0f / 60.0f);
        Texture shot;
        if (!r->ReadScreen(shot)) return 6;
        auto rect = [&](const char* path) {
            SceneObject* obj = e.Find(path);
            return obj ? obj->GetComponent<UiRect>()->ScreenRect() : Rect{};
        };
        // At a share across a rectangle and a few pixels below its top (clear
        // of the labels in the middle of buttons and of the interval's line).
        auto at = [&](const std::string& what, const char* path, float across, Color expected) {
            const Rect q = rect(path);
            const int x = static_cast<int>(q.x + q.width * across), y = static_cast<int>(q.y + 4);
            Color seen = q.width > 0 && x >= 0 && x < shot.Width() && y >= 0 && y < shot.Height() ? shot.GetPixel(x, y)
                                                                                                   : Color(-1, -1, -1, -1);
            samples.push_back({what, seen, expected});
        };
        at("the tab", "WhoWouldWin/WhoWouldWinTab", 0.05f, {0.96f, 0.62f, 0.80f, 1});
        at("SAVES beside it", "SavesMenu/SavesTab", 0.05f, {0.93f, 0.66f, 0.18f, 1});
        at("the tools tab", "SpawnMenu/Menu/Frame/Panel/Header/Tabs/Tools", 0.95f, {0.86f, 0.78f, 0.96f, 1});
        at("RUN", "WhoWouldWin/WhoWouldWinPanel/Setup/Buttons/Run", 0.03f, {0.42f, 0.80f, 0.50f, 1});
        at("the panel", "WhoWouldWin/WhoWouldWinPanel", 0.5f, {0.94f, 0.89f, 0.80f, 1});
        at("red's bar near its start", "WhoWouldWin/WhoWouldWinPanel/Odds/Figures/Group0/Bar", 0.05f, {1, 0, 0, 1});
        at("red's bar short of 75%", "WhoWouldWin/WhoWouldWinPanel/Odds/Figures/Group0/Bar", 0.72f, {1, 0, 0, 1});
        at("red's bar past 75%", "WhoWouldWin/WhoWouldWinPanel/Odds/Figures/Group0/Bar", 0.97f,
           {0.90f, 0.85f, 0.77f, 1});
        at("green's bar near its start", "WhoWouldWin/WhoWouldWinPanel/Odds/Figures/Group1/Bar", 0.05f, {0, 1, 0, 1});
        at("green's bar past 25%", "WhoWouldWin/WhoWouldWinPanel/Odds/Figures/Group1/Bar", 0.6f,
           {0.90f, 0.85f, 0.77f, 1});
        panel->SetOpen(false);
        return 0;
    };
    int code = -1;
    {
        App app(o);
        RegisterContentTextures(app.GetEngine().Assets());
        code = app.Run();
    }
    Prefs::Close();
    Prefs::SetDataFolder(dataBefore);
    NavigationSystem::SetDefaultCacheFolder({});
    std::filesystem::remove_all(dir);
    return code;
}

TEST(WhoWouldWinPixels, ThePanelAndItsFiguresDrawWhereTheyBelongAtBothSizes) {
    for (auto [w, h] : {std::pair{1280, 720}, {2400, 1080}}) {
        SCOPED_TRACE(std::to_string(w) + " x " + std::to_string(h));
        std::vector<Sample> samples;
        ASSERT_EQ(DrawThePanel(w, h, samples), 0) << "needs a display (run under xvfb-run) and OpenGL 3.3";
        ASSERT_EQ(samples.size(), 10u);
        for (const Sample& s : samples) {
            const Color& a = s.seen;
            const Color& b = s.expected;
            const bool near = std::fabs(a.r - b.r) < 0.05f && std::fabs(a.g - b.g) < 0.05f && std::fabs(a.b - b.b) < 0.05f;
            EXPECT_TRUE(near) << s.what << ": saw (" << a.r << ", " << a.g << ", " << a.b << "), expected (" << b.r
                              << ", " << b.g << ", " << b.b << ")";
        }
    }
}
}  // namespace

// UI costs per frame: laying out and drawing a canvas of labelled buttons,
// finding the widget under a pointer, and laying out a line of text.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/input/InputModule.h"
#include "platform/log/Log.h"
#include "platform/render/Overlay2D.h"
#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"

namespace {
// A headless engine with `buttons` labelled buttons in a grid on one canvas.
struct Hud {
    std::unique_ptr<Engine> engine;
    UiSystem* ui = nullptr;
    // Setup is done here, outside the timed loops, so the benchmarks below measure a canvas that
    // already exists.
    explicit Hud(int buttons) {
        Log::SetEcho(false);
        Screen::Set(1280, 720);
        RegisterUiTypes();
        engine = std::make_unique<Engine>();
        engine->AddModule(std::make_unique<InputModule>(InputMap::Defaults()));
        auto u = std::make_unique<UiSystem>();
        // The plain pointer is taken before the move, which leaves `u` empty; the engine then owns
        // the module, so `ui` is valid only as long as `engine`.
        ui = u.get();
        engine->AddModule(std::move(u));
        SceneObject* canvas = engine->CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        for (int i = 0; i < buttons; ++i) {
            SceneObject* b = engine->CreateObject("Button", canvas);
            auto* r = b->AddComponent<UiRect>();
            r->anchorMin = r->anchorMax = r->pivot = {0, 1};
            // Ten columns 120 apart and rows 40 apart: button 23 is in column 3, row 2, at (370,
            // -90). At 110 by 34 each, neighbours are 10 apart across and 6 down.
            r->anchoredPosition = {10.0f + (i % 10) * 120, -10.0f - (i / 10) * 40};
            r->sizeDelta = {110, 34};
            b->AddComponent<Image>();
            b->AddComponent<Button>();
            SceneObject* l = engine->CreateObject("Label", b);
            l->AddComponent<UiRect>()->Stretch();
            l->AddComponent<Label>()->text = "Slot " + std::to_string(i);
        }
        // One frame runs before any timing, so first-frame work is not measured, and its quads are
        // cleared.
        engine->Frame(1.0f / 60);
        Overlay2D::Clear();
    }
};
}  // namespace

static void BM_UiDrawCanvas(benchmark::State& state) {
    Hud hud(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        hud.ui->DrawWidgets();
        benchmark::DoNotOptimize(Overlay2D::Quads().size());
        // Clearing inside the loop starts each pass with an empty overlay; otherwise quads from
        // earlier passes would pile up.
        Overlay2D::Clear();
    }
    // Counts buttons, not passes: 1000 passes over 200 buttons report 200000 items.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_UiDrawCanvas)->Arg(20)->Arg(100)->Arg(200);

static void BM_UiRaycast(benchmark::State& state) {
    Hud hud(static_cast<int>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(hud.ui->Raycast({70, 700}));
}
BENCHMARK(BM_UiRaycast)->Arg(20)->Arg(100)->Arg(200);

static void BM_UiFrame(benchmark::State& state) {
    Hud hud(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Times the engine's whole frame, input module included, where BM_UiDrawCanvas times
        // DrawWidgets alone.
        hud.engine->Frame(1.0f / 60);
        Overlay2D::Clear();
    }
}
BENCHMARK(BM_UiFrame)->Arg(100);

static void BM_TextLayout(benchmark::State& state) {
    // The atlas is fetched once, before the loop, so only the layout is timed.
    FontAtlas& font = FontAtlas::Get(18);
    std::string text = "Drag on the right of the screen to look around; the stick moves.";
    for (auto _ : state)
        benchmark::DoNotOptimize(LayoutText(font, text, Rect(0, 0, 220, 120), TextAnchor::UpperLeft, true).quads.size());
}
BENCHMARK(BM_TextLayout);

BENCHMARK_MAIN();

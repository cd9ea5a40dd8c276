#pragma once
// The UI module. In PollInput (after the input module applied this frame's
// events) it routes the mouse and every finger to the top-most widget under
// it; in Render it draws every canvas's widgets as overlay quads, then runs
// the immediate-mode pass (OnGui). Add it after the input module and before
// the render module:
//   engine.AddModule(std::make_unique<InputModule>());
//   engine.AddModule(std::make_unique<UiSystem>());
//
// Hits: canvases are searched from the highest sort order down, and inside a
// canvas later siblings (drawn later) are on top. Graphics on inactive
// objects, disabled graphics, graphics that are not raycast targets and
// graphics below a group opacity at alpha 0 or with blocksRaycasts off are
// never hit. A graphic that is hit stops the pointer even when nothing on its
// object or above takes pointer events.
//
// Capture: a press that begins on a hittable graphic belongs to the UI until
// it is released. Each frame the module marks such pointers in the input
// module (Input::IsPointerCapturedByUi), from the press frame through the
// release frame, so the world never sees the press or its release even when
// the widget closed, hid or destroyed itself in between.
#include <map>
#include <vector>

#include "platform/math/Math.h"
#include "platform/scene/EngineModule.h"
#include "platform/scene/Object.h"
#include "platform/ui/PointerEvent.h"

class Graphic;
class SceneObject;

struct UiDrawEntry {
    Graphic* graphic = nullptr;
    Rect screen;       // pixels, top-left origin
    Rect clip;         // width 0: none
    float alpha = 1;   // group opacity
    float scale = 1;
    bool hittable = true;
};

struct UiLayer {
    int sortOrder = 0;
    int sequence = 0;
    std::vector<UiDrawEntry> entries;  // in draw order
};

class UiSystem : public EngineModule {
public:
    UiSystem();
    ~UiSystem() override;
    static UiSystem* Get();

    const char* ModuleName() const override { return "ui"; }
    void PollInput() override;
    void Render() override;

    // True while the pointer (kMousePointer or a finger id) is over a widget
    // that pointers can hit. To know whether a press is the UI's, ask
    // Input::IsPointerCapturedByUi instead: a widget may be gone by then.
    bool IsPointerOverUi(int pointerId = PointerEvent::kMousePointer) const;
    // The object of the top-most hittable graphic at a screen point (input
    // convention: bottom-left origin, y up), or null.
    SceneObject* Raycast(Vector2 point) const;
    // Every canvas's widgets in draw order (lowest sort order first).
    std::vector<UiLayer> CollectLayers() const;
    // Adds the widgets' quads to the overlay (the first half of Render).
    void DrawWidgets();
    int LastWidgetDrawCount() const { return drawn_; }

private:
    struct Pointer {
        Vector2 position, pressPosition;
        Ref<SceneObject> hover, pressed, dragTarget;
        bool down = false, dragging = false;
        bool known = false;
        // The press began on a widget: the pointer is the UI's until released.
        bool captured = false;
    };
    void Process(int id, Pointer& p, Vector2 pos, bool wentDown, bool wentUp, bool hoverWhileUp);
    void Lift(int id, Pointer& p);
    std::map<int, Pointer> pointers_;
    int drawn_ = 0;
};

/*
 * Flattens the active canvases into ordered layers of graphics, used both for drawing and for
 * finding what lies under a pointer. CollectLayers builds the list anew on each call; DrawWidgets
 * goes through it forwards and Raycast backwards, so what is drawn last is hit first. PollInput
 * feeds the mouse and each touch to Process, which keeps one Pointer record per id between frames
 * and sends hover, press, drag and click events to the handlers. Those handlers may change the
 * scene, so targets are read again from the record between steps.
 */
#include "UiSystem.h"

#include <algorithm>
#include <optional>

#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/render/Screen.h"
#include "platform/scene/Engine.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/GroupOpacity.h"
#include "platform/ui/Gui.h"
#include "platform/ui/UiRect.h"

namespace {
UiSystem*& CurrentSlot() {
    static UiSystem* current = nullptr;
    return current;
}

template <class F>
void SendTo(SceneObject* obj, F f) {
    if (!obj) return;
    int n = obj->ComponentCount();
    // The starting count bounds the loop, so a handler that adds components cannot prolong it; the
    // live count is checked as well because a handler may remove some.
    for (int i = 0; i < n && i < obj->ComponentCount(); ++i) {
        Component* c = obj->ComponentAt(i);
        if (!c || !c->IsActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<IPointerHandler*>(c)) f(*h);
    }
}

enum class Want { Any, Drag, Scroll };

// The object must not be null; components that are inactive or disabled do not count as handlers.
IPointerHandler* FirstHandler(SceneObject* obj, Want want) {
    int n = obj->ComponentCount();
    for (int i = 0; i < n; ++i) {
        Component* c = obj->ComponentAt(i);
        if (!c || !c->IsActiveAndEnabled()) continue;
        auto* h = dynamic_cast<IPointerHandler*>(c);
        if (!h) continue;
        if (want == Want::Any || (want == Want::Drag && h->HandlesDrag()) ||
            (want == Want::Scroll && h->HandlesScroll()))
            return h;
    }
    return nullptr;
}
IPointerHandler* FirstHandler(SceneObject* obj, bool drag) { return FirstHandler(obj, drag ? Want::Drag : Want::Any); }

// Climbs from the hit object, itself included, to the nearest one that wants the event. A press on
// a button that takes no drags, inside a scroll view, thus presses the button while the scroll
// view gets the drag.
SceneObject* HandlerObject(SceneObject* hit, Want want) {
    for (SceneObject* o = hit; o; o = o->Parent())
        if (FirstHandler(o, want)) return o;
    return nullptr;
}
SceneObject* HandlerObject(SceneObject* hit, bool drag) { return HandlerObject(hit, drag ? Want::Drag : Want::Any); }

// No clip means no limit yet. Rectangles that do not meet give a size of zero, not a negative one:
// 0..10 with 20..30 gives a width of max(0, 10 - 20) = 0.
std::optional<Rect> Intersect(const std::optional<Rect>& clip, const Rect& r) {
    if (!clip) return r;
    float x0 = std::max(clip->x, r.x), y0 = std::max(clip->y, r.y);
    float x1 = std::min(clip->xMax(), r.xMax()), y1 = std::min(clip->yMax(), r.yMax());
    return Rect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
}

// Walks a canvas top-down, laying every rectangle out in its parent's as it
// goes (one pass, no walks back up the hierarchy).
struct Walker {
    std::vector<UiLayer>& layers;
    float scale;
    int sequence = 0;
    float screenH = static_cast<float>(Screen::Height());

    // The same conversion as UiRect::CanvasToScreen, but with the scale and screen height taken
    // once for each root canvas.
    Rect ToScreen(const Rect& r) const {
        return Rect(r.x * scale, screenH - (r.y + r.height) * scale, r.width * scale, r.height * scale);
    }

    // Opacity, hittability and clip are passed by value, so a change made here reaches this object
    // and its descendants but not its siblings. The layer is an index because adding layers can
    // move the vector's elements.
    void Walk(SceneObject& obj, size_t layer, float alpha, bool hittable, std::optional<Rect> clip, bool isRoot,
              Rect parentContent) {
        if (!obj.ActiveInHierarchy()) return;
        // One pass over the components, without allocating: this runs for
        // every widget on every draw and every pointer test.
        Canvas* canvas = nullptr;
        UiRect* uiRect = nullptr;
        bool masks = false;
        int graphics = 0;
        const int n = obj.ComponentCount();
        for (int i = 0; i < n; ++i) {
            Component* c = obj.ComponentAt(i);
            if (auto* g = dynamic_cast<Graphic*>(c)) {
                ++graphics;
                (void)g;
            } else if (auto* r = dynamic_cast<UiRect*>(c)) {
                if (!uiRect) uiRect = r;
            } else if (auto* op = dynamic_cast<GroupOpacity*>(c)) {
                if (!op->Enabled()) continue;
                // Group alphas multiply, so 0.5 inside 0.5 draws at 0.25. A group that ignores its
                // parents starts afresh, and can make its widgets hittable again under one that
                // does not block.
                if (op->ignoreParentGroups) {
                    alpha = op->alpha;
                    hittable = op->blocksRaycasts;
                } else {
                    alpha *= op->alpha;
                    hittable = hittable && op->blocksRaycasts;
                }
            } else if (auto* cv = dynamic_cast<Canvas*>(c)) {
                if (!canvas) canvas = cv;
            } else if (auto* m = dynamic_cast<RectMask*>(c)) {
                masks = masks || m->Enabled();
            }
        }
        // A nested canvas with its own sorting opens a new layer for itself and its descendants.
        // It still inherits the clip, opacity and hittability from above.
        if (!isRoot && canvas && canvas->Enabled() && canvas->overrideSorting) {
            layers.push_back({canvas->sortOrder, ++sequence, {}});
            layer = layers.size() - 1;
        }
        Rect content = parentContent;
        // The root keeps the canvas rectangle it was given, and an object without a UiRect hands
        // its parent's on unchanged.
        if (!isRoot && uiRect) content = uiRect->LayoutIn(parentContent);
        const Rect rect = ToScreen(content);
        if (graphics > 0)
            for (int i = 0; i < n; ++i) {
                auto* gr = dynamic_cast<Graphic*>(obj.ComponentAt(i));
                if (!gr || !gr->IsActiveAndEnabled()) continue;
                UiDrawEntry e;
                e.graphic = gr;
                e.screen = rect;
                // Rect() marks an entry without a clip, which Raycast recognises by its width. A
                // real clip has a size above zero here, since the walk stops at empty ones.
                e.clip = clip ? *clip : Rect();
                e.alpha = alpha;
                e.scale = scale;
                // A widget faded out completely still gets an entry but takes no pointer hits.
                e.hittable = hittable && alpha > 0;
                layers[layer].entries.push_back(e);
            }
        // Applied after this object's own graphics were added, so a mask clips its descendants and
        // not itself.
        if (masks) {
            clip = Intersect(clip, rect);
            // Nothing below an empty mask can be seen or hit.
            if (clip->width <= 0 || clip->height <= 0) return;
        }
        // Children come after their parent, and later siblings after earlier ones, so they are
        // drawn on top.
        for (int i = 0; i < obj.ChildCount(); ++i) Walk(*obj.Child(i), layer, alpha, hittable, clip, false, content);
    }
};

Vector2 ToTopLeft(Vector2 p) { return {p.x, static_cast<float>(Screen::Height()) - p.y}; }
}  // namespace

UiSystem::UiSystem() { CurrentSlot() = this; }
UiSystem::~UiSystem() {
    // An older system destroyed after a newer one was made must not clear the newer one's slot.
    if (CurrentSlot() == this) CurrentSlot() = nullptr;
}
UiSystem* UiSystem::Get() { return CurrentSlot(); }

std::vector<UiLayer> UiSystem::CollectLayers() const {
    std::vector<UiLayer> layers;
    Engine* engine = Engine::TryGet();
    if (!engine) return layers;
    int sequence = 0;
    std::vector<Canvas*> roots;
    for (Canvas* c : Canvas::Active())
        if (c->IsActiveAndEnabled() && c->IsRoot()) roots.push_back(c);
    for (Canvas* c : roots) {
        // The sequence runs on from canvas to canvas, so canvases with equal sortOrder keep the
        // order they were walked in.
        Walker w{layers, c->ScaleFactor(), sequence};
        layers.push_back({c->sortOrder, ++w.sequence, {}});
        w.Walk(c->Owner(), layers.size() - 1, 1.0f, true, std::nullopt, true, c->CanvasRect());
        sequence = w.sequence;
    }
    // Nested and root canvases are sorted in one list: a nested canvas of order 5 inside a root of
    // order 0 comes out above another root of order 3.
    std::stable_sort(layers.begin(), layers.end(), [](const UiLayer& a, const UiLayer& b) {
        return a.sortOrder != b.sortOrder ? a.sortOrder < b.sortOrder : a.sequence < b.sequence;
    });
    return layers;
}

SceneObject* UiSystem::Raycast(Vector2 point) const {
    // The entries use rows counted from the top, so the point is turned over first.
    Vector2 p = ToTopLeft(point);
    std::vector<UiLayer> layers = CollectLayers();
    // The first graphic that passes every test wins, and it hides those beneath it even if no
    // handler wants the event.
    for (auto l = layers.rbegin(); l != layers.rend(); ++l)
        for (auto e = l->entries.rbegin(); e != l->entries.rend(); ++e) {
            if (!e->hittable || !e->graphic->raycastTarget) continue;
            if (e->clip.width > 0 && !e->clip.Contains(p.x, p.y)) continue;
            if (!e->screen.Contains(p.x, p.y)) continue;
            if (!e->graphic->HitTest(p, e->screen)) continue;
            return &e->graphic->Owner();
        }
    return nullptr;
}

bool UiSystem::IsPointerOverUi(int pointerId) const {
    if (pointerId == PointerEvent::kMousePointer) return Raycast(Input::MousePosition()) != nullptr;
    for (int i = 0; i < Input::TouchCount(); ++i) {
        Touch t = Input::GetTouch(i);
        if (t.fingerId == pointerId) return Raycast(t.position) != nullptr;
    }
    return false;
}

void UiSystem::PollInput() {
    bool mouseAsFinger = Input::MouseActsAsFinger();
    // When the mouse is not polled, a record left from earlier frames is lifted, so no widget
    // stays hovered or pressed by it.
    if (!mouseAsFinger && InputModule::Current()) {
        Pointer& m = pointers_[PointerEvent::kMousePointer];
        Process(PointerEvent::kMousePointer, m, Input::MousePosition(), Input::GetMouseButtonDown(0),
                Input::GetMouseButtonUp(0), true);
        // Must follow Process, which has just stored this frame's position in m.
        Vector2 wheel = Input::MouseScrollDelta();
        if (wheel.SqrMagnitude() > 0)
            if (SceneObject* target = HandlerObject(Raycast(m.position), Want::Scroll)) {
                PointerEvent e;
                e.position = m.position;
                e.scroll = wheel;
                // SendTo reaches each enabled handler on the object, while the search only found
                // that one of them scrolls, so each is asked again.
                SendTo(target, [&](IPointerHandler& h) {
                    if (h.HandlesScroll()) h.OnScroll(e);
                });
            }
    } else if (auto it = pointers_.find(PointerEvent::kMousePointer); it != pointers_.end()) {
        Lift(it->first, it->second);
        pointers_.erase(it);
    }
    std::vector<int> seen;
    for (int i = 0; i < Input::TouchCount(); ++i) {
        Touch t = Input::GetTouch(i);
        seen.push_back(t.fingerId);
        Pointer& p = pointers_[t.fingerId];
        bool began = t.phase == TouchPhase::Began, ended = t.phase == TouchPhase::Ended;
        Process(t.fingerId, p, t.position, began, ended, false);
    }
    // Fingers that are gone (or lifted) leave nothing behind.
    for (auto it = pointers_.begin(); it != pointers_.end();) {
        bool finger = it->first != PointerEvent::kMousePointer;
        // After a normal release, Process has already sent the events and cleared the hover, so
        // Lift sends nothing more. A finger that vanished while down gets its up, drag end and
        // exit there.
        bool lifted = finger && (std::find(seen.begin(), seen.end(), it->first) == seen.end() || !it->second.down);
        if (lifted) {
            Lift(it->first, it->second);
            it = pointers_.erase(it);
        } else {
            ++it;
        }
    }
    // The focused button answers the submit button (keyboard and gamepad menus).
    if (InputModule* im = InputModule::Current(); im && im->FindButton("Submit") && Input::GetButtonDown("Submit"))
        if (auto* b = dynamic_cast<Button*>(Selectable::Focused())) b->Press();
}

// Ends a pointer without a click, using its last known position. The record is reset last because
// the sends before it read it.
void UiSystem::Lift(int id, Pointer& p) {
    PointerEvent e;
    e.pointerId = id;
    e.position = p.position;
    e.pressPosition = p.pressPosition;
    if (p.down) {
        SendTo(p.pressed.Get(), [&](IPointerHandler& h) { h.OnPointerUp(e); });
        if (p.dragging) SendTo(p.dragTarget.Get(), [&](IPointerHandler& h) { h.OnEndDrag(e); });
    }
    SendTo(p.hover.Get(), [&](IPointerHandler& h) { h.OnPointerExit(e); });
    p = Pointer{};
}

void UiSystem::Process(int id, Pointer& p, Vector2 pos, bool wentDown, bool wentUp, bool hoverWhileUp) {
    PointerEvent e;
    e.pointerId = id;
    // On the first frame there is no earlier position, and a zero delta avoids a jump from the
    // origin.
    e.delta = p.known ? pos - p.position : Vector2{};
    e.position = pos;
    p.position = pos;
    p.known = true;
    // A pointer already held by something drawn over the UI (a full-screen
    // ad) reaches no widget.
    InputModule* im = InputModule::Current();
    // The capture this system reports further down uses the same id, so a pointer it holds itself
    // is excluded from the check.
    const bool heldAbove = !p.captured && im && im->PointerCaptured(id);
    SceneObject* hit = heldAbove ? nullptr : Raycast(pos);
    e.hit = hit;
    e.pressPosition = wentDown ? pos : p.pressPosition;

    // Hover: the mouse always; a finger only while it touches.
    SceneObject* hoverNow = (hoverWhileUp || p.down || wentDown) ? HandlerObject(hit, false) : nullptr;
    // Moving between children of one handler finds the same object, so no exit or enter is sent.
    if (hoverNow != p.hover.Get()) {
        SendTo(p.hover.Get(), [&](IPointerHandler& h) { h.OnPointerExit(e); });
        p.hover.Reset(hoverNow);
        SendTo(hoverNow, [&](IPointerHandler& h) { h.OnPointerEnter(e); });
    }

    if (wentDown && !p.down) {
        p.down = true;
        p.dragging = false;
        p.pressPosition = pos;
        // Decided by what was under the pointer before any handler ran: the
        // press stays the UI's even if the widget hides itself on it.
        p.captured = hit != nullptr;
        SceneObject* target = HandlerObject(hit, false);
        p.pressed.Reset(target);
        p.dragTarget.Reset(HandlerObject(hit, true));
        // Must come before OnPointerDown, in which a Selectable takes the focus. A Selectable that
        // ignores the press leaves the focus where it was.
        if (!target || !target->GetComponent<Selectable>()) Selectable::ClearFocus();
        SendTo(target, [&](IPointerHandler& h) { h.OnPointerDown(e); });
    } else if (p.down && e.delta.SqrMagnitude() > 0) {
        if (SceneObject* d = p.dragTarget.Get()) {
            IPointerHandler* h = FirstHandler(d, true);
            float threshold = h ? h->DragThreshold() : 10.0f;
            // Measured from the press, so slow movement adds up: with a threshold of 10, three
            // moves of 4 pixels in one direction start the drag at the third. A threshold of 0, as
            // sliders have, starts it at the first movement. OnBeginDrag and the first OnDrag go
            // out in the same frame.
            if (!p.dragging && (pos - p.pressPosition).Magnitude() >= threshold) {
                p.dragging = true;
                SendTo(d, [&](IPointerHandler& x) {
                    if (x.HandlesDrag()) x.OnBeginDrag(e);
                });
            }
            if (p.dragging)
                SendTo(d, [&](IPointerHandler& x) {
                    if (x.HandlesDrag()) x.OnDrag(e);
                });
        }
    }

    // The release frame still counts as captured, so the world does not
    // take the release (or a press and release that came in one frame).
    if (p.captured && im) im->SetPointerCaptured(id);

    // Comes after the press step, so a press and release in one frame are both handled and can
    // still click.
    if (wentUp && p.down) {
        p.captured = false;
        SceneObject* pressed = p.pressed.Get();
        SendTo(pressed, [&](IPointerHandler& h) { h.OnPointerUp(e); });
        bool realDrag = false;
        if (p.dragging) {
            SceneObject* d = p.dragTarget.Get();
            IPointerHandler* h = d ? FirstHandler(d, true) : nullptr;
            // With a threshold of 0 the slightest movement is a drag, so it does not cancel the
            // click. With a larger one it does: dragging a list by one of its buttons does not
            // click the button.
            realDrag = h && h->DragThreshold() > 0;
            SendTo(d, [&](IPointerHandler& x) {
                if (x.HandlesDrag()) x.OnEndDrag(e);
            });
        }
        // Released over what it pressed, and not at the end of a scroll: a click.
        if (pressed && !realDrag && HandlerObject(Raycast(pos), false) == pressed)
            SendTo(pressed, [&](IPointerHandler& h) { h.OnPointerClick(e); });
        p.down = false;
        p.dragging = false;
        p.pressed.Reset();
        p.dragTarget.Reset();
        // A lifted finger hovers over nothing, while the mouse keeps its hover after a release.
        if (!hoverWhileUp) {
            SendTo(p.hover.Get(), [&](IPointerHandler& h) { h.OnPointerExit(e); });
            p.hover.Reset();
        }
    }
}

void UiSystem::DrawWidgets() {
    drawn_ = 0;
    for (const UiLayer& l : CollectLayers())
        for (const UiDrawEntry& e : l.entries) {
            UiDrawState s;
            s.screen = e.screen;
            s.clip = e.clip;
            s.alpha = e.alpha;
            s.scale = e.scale;
            e.graphic->Draw(s);
            ++drawn_;
        }
}

void UiSystem::Render() {
    // Widgets are drawn before the components' OnGui calls. Without an engine CollectLayers
    // returns nothing, so this draws nothing.
    DrawWidgets();
    Engine* engine = Engine::TryGet();
    if (!engine) return;
    Gui gui;
    engine->ForEachActiveComponent([&](Component& c) { c.OnGui(gui); });
}

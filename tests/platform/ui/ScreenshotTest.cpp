// A test canvas drawn by the OpenGL renderer in a real window, read back and
// written as ui_showcase.png in the system's temporary folder for a person
// to look at.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "platform/app/Window.h"
#include "platform/input/InputModule.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderModule.h"
#include "platform/render/Screen.h"
#include "platform/render/TextureMaker.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Gui.h"
#include "platform/ui/Image.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Label.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "platform/ui/UiTypes.h"
#include "support/EngineFixture.h"

namespace {
// Draws its text through the immediate-mode Gui instead of a canvas widget, so the picture covers
// both ways of drawing. The text is issued again whenever OnGui runs.
class Notice : public Component {
public:
    void OnGui(Gui& gui) override {
        GuiStyle s;
        s.fontSize = 28;
        s.alignment = TextAnchor::MiddleCenter;
        s.color = Color(1, 0.85f, 0.2f, 1);
        s.wordWrap = true;
        s.bold = true;
        // Centres a 550 wide box at the top edge: on the 800 wide screen x is (800 - 550) / 2 =
        // 125.
        gui.Label(Rect((gui.ScreenWidth() - 550) / 2, 0, 550, 100), "Head shot!", s);
    }
};

class Showcase : public EngineFixture {
protected:
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterUiTypes();
        // Static, so one window serves every test of this fixture in the process. A failed open
        // leaves it null, and the next SetUp tries again.
        static std::unique_ptr<Window> window;
        if (!window) {
            Window::Options o;
            o.width = 800;
            o.height = 600;
            o.vsync = false;
            o.title = "ui tests";
            std::string error;
            window = Window::Open(o, error);
            // FAIL returns from SetUp at once, and gtest then skips the test body, so the null
            // renderer and canvas pointers are not used there.
            if (!window) FAIL() << "the screenshot needs a display and OpenGL 3.3: " << error;
        }
        Screen::Set(800, 600);
        std::string error;
        auto in = std::make_unique<InputModule>(InputMap::Defaults());
        // Taken before the move: the engine owns the module from then on, and this pointer only
        // borrows it. The renderer below is handled the same way.
        input = in.get();
        engine->AddModule(std::move(in));
        engine->AddModule(std::make_unique<UiSystem>());
        // Created after the window, because OpenGL calls need a current context.
        auto r = RenderModule::OpenGL(error);
        if (!r) FAIL() << "the OpenGL renderer did not start: " << error;
        renderer = r.get();
        engine->AddModule(std::move(r));
        canvas = engine->CreateObject("Canvas");
        auto* c = canvas->AddComponent<Canvas>();
        // The pixel checks in the test read box coordinates as window pixels, so they depend on
        // this canvas having scale 1 at 800 x 600.
        c->scaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
    }

    // Places an object by a rectangle measured from the parent's top-left corner, or from the
    // canvas's when no parent is given. A colour with zero alpha adds no Image, so callers that
    // fetch the Image from the result must pass a visible colour.
    SceneObject* Box(const char* name, Rect r, Color color, SceneObject* parent = nullptr) {
        SceneObject* o = engine->CreateObject(name, parent ? parent : canvas);
        auto* rt = o->AddComponent<UiRect>();
        rt->anchorMin = rt->anchorMax = rt->pivot = {0, 1};
        // Anchors and pivot sit at the top-left corner, where UiRect's y grows upwards, so a
        // distance down from the top has to be negated.
        rt->anchoredPosition = {r.x, -r.y};
        rt->sizeDelta = {r.width, r.height};
        if (color.a > 0) o->AddComponent<Image>()->color = color;
        return o;
    }
    // Puts the label on a child object stretched over the parent, so alignment works against the
    // parent's whole rectangle.
    Label* Text(SceneObject* parent, const std::string& text, int size, Color c, TextAnchor a = TextAnchor::MiddleCenter) {
        SceneObject* o = engine->CreateObject("Label", parent);
        o->AddComponent<UiRect>()->Stretch();
        auto* l = o->AddComponent<Label>();
        l->text = text;
        l->fontSize = size;
        l->color = c;
        l->alignment = a;
        // The label covers its parent; without this it would be what the pointer hits, in place of
        // the button or box beneath.
        l->raycastTarget = false;
        return l;
    }

    InputModule* input = nullptr;
    RenderModule* renderer = nullptr;
    SceneObject* canvas = nullptr;
};

// The casts drop the fraction, so x = 334.9 reads pixel column 334.
Color At(const Texture& t, float x, float y) { return t.GetPixel(static_cast<int>(x), static_cast<int>(y)); }
// Compares red, green and blue separately and ignores alpha. The default tolerance is about 20 of
// 255 levels per channel, which absorbs rounding in the read-back.
bool Close(Color a, Color b, float tol = 0.08f) {
    return std::fabs(a.r - b.r) < tol && std::fabs(a.g - b.g) < tol && std::fabs(a.b - b.b) < tol;
}
}  // namespace

TEST_F(Showcase, TheTestCanvasDrawsEveryKindOfWidget) {
    SceneObject* cam = engine->CreateObject("Camera");
    cam->AddComponent<Camera>()->backgroundColor = Color(0.12f, 0.14f, 0.18f, 1);
    engine->CreateObject("Notice")->AddComponent<Notice>();

    // The clear colour makes this box a pure layout frame for the text, with no quad of its own.
    Text(Box("Title", Rect(20, 20, 300, 40), Color::clear()), "Settings", 32, Color::white(), TextAnchor::MiddleLeft);

    const char* names[] = {"Resume", "Restart", "Main menu"};
    Color colours[] = {Color(0.2f, 0.6f, 0.3f, 1), Color(0.25f, 0.45f, 0.8f, 1), Color(0.75f, 0.3f, 0.25f, 1)};
    for (int i = 0; i < 3; ++i) {
        // Rows start at y = 80, 140 and 200. Each is 48 high, which leaves gaps of 12.
        SceneObject* b = Box(names[i], Rect(20, 80.0f + 60 * i, 200, 48), colours[i]);
        b->AddComponent<Button>();
        Text(b, names[i], 20, Color::white());
    }

    // The sensitivity slider at 6 of 10.
    SceneObject* s = Box("Slider", Rect(260, 90, 240, 16), Color(0.3f, 0.3f, 0.35f, 1));
    auto* slider = s->AddComponent<Slider>();
    // The empty rectangle is a placeholder: Stretch replaces it on the next line, and the slider
    // then drives the anchors.
    SceneObject* fill = Box("Fill", Rect(0, 0, 0, 0), Color(0.95f, 0.6f, 0.1f, 1), s);
    fill->GetComponent<UiRect>()->Stretch();
    SceneObject* area = engine->CreateObject("Handle Slide Area", s);
    area->AddComponent<UiRect>()->Stretch();
    SceneObject* handle = Box("Handle", Rect(0, 0, 0, 0), Color::white(), area);
    // With the pivot in the middle, the handle is centred on the point its anchors mark, not hung
    // from its corner.
    handle->GetComponent<UiRect>()->pivot = {0.5f, 0.5f};
    handle->GetComponent<UiRect>()->sizeDelta = {20, 12};
    slider->fillRect.Reset(fill->GetComponent<UiRect>());
    slider->handleRect.Reset(handle->GetComponent<UiRect>());
    // SetValue clamps to the range in force at the time of the call, so the maximum has to be
    // raised before 6 is set.
    slider->SetMaxValue(10);
    slider->SetValue(6);
    Text(Box("Value", Rect(510, 80, 80, 36), Color::clear()), "6", 20, Color::white(), TextAnchor::MiddleLeft);

    // The group dropdown, open, with coloured markers.
    SceneObject* d = Box("Dropdown", Rect(260, 140, 240, 36), Color(0.9f, 0.9f, 0.9f, 1));
    auto* dropdown = d->AddComponent<Dropdown>();
    SceneObject* swatch = Box("Swatch", Rect(8, 8, 20, 20), Color(0, 1, 0, 1), d);
    (void)swatch;
    SceneObject* caption = engine->CreateObject("Caption", d);
    auto* cr = caption->AddComponent<UiRect>();
    cr->Stretch();
    // After stretching, the caption is made 40 narrower (240 - 40 = 200) and moved 20 to the
    // right, which makes room for the swatch at the left edge.
    cr->sizeDelta = {-40, 0};
    cr->anchoredPosition = {20, 0};
    auto* captionLabel = caption->AddComponent<Label>();
    captionLabel->alignment = TextAnchor::MiddleLeft;
    captionLabel->fontSize = 18;
    dropdown->captionText.Reset(captionLabel);
    dropdown->AddOptions({"Group 1", "Group 2", "Group 3"});
    // Values count from 0, so this selects "Group 2". Its row is child 2 of the open list, because
    // child 0 is the row template.
    dropdown->SetValue(1);

    // Gauges: a health bar, a radial dial and a weapon slot filled to 7 of 30.
    Box("HealthBack", Rect(20, 300, 300, 24), Color(0.25f, 0.05f, 0.05f, 1));
    auto* health = Box("Health", Rect(20, 300, 300, 24), Color(0.85f, 0.1f, 0.1f, 1))->GetComponent<Image>();
    health->type = Image::Type::Filled;
    // Fills 0.7 x 300 = 210 pixels, so the red ends at x = 230 and the dark box behind shows from
    // there to 320.
    health->SetFillAmount(0.7f);
    Text(Box("HealthLabel", Rect(20, 300, 300, 24), Color::clear()), "70", 18, Color::white());
    auto* dial = Box("Dial", Rect(360, 280, 80, 80), Color(0.3f, 0.8f, 0.9f, 1))->GetComponent<Image>();
    dial->type = Image::Type::Filled;
    dial->fillMethod = Image::FillMethod::Radial360;
    // 0.65 of a turn is 234 degrees, which leaves a gap of 126 degrees.
    dial->SetFillAmount(0.65f);
    Box("SlotBack", Rect(470, 280, 60, 80), Color(0.2f, 0.2f, 0.2f, 1));
    auto* slot = Box("Slot", Rect(470, 280, 60, 80), Color(0.9f, 0.8f, 0.3f, 1))->GetComponent<Image>();
    slot->type = Image::Type::Filled;
    slot->fillMethod = Image::FillMethod::Vertical;
    // 7 / 30 of the 80 pixel height is a fill of about 19 pixels.
    slot->SetFillAmount(7.0f / 30);
    Text(Box("Ammo", Rect(470, 360, 60, 24), Color::clear()), "7", 18, Color::white());

    // A toggle, on.
    SceneObject* t = Box("Sound", Rect(560, 280, 32, 32), Color(0.9f, 0.9f, 0.9f, 1));
    auto* toggle = t->AddComponent<Toggle>();
    toggle->graphic.Reset(Box("Check", Rect(6, 6, 20, 20), Color(0.1f, 0.5f, 0.1f, 1), t)->GetComponent<Image>());
    Text(Box("SoundLabel", Rect(600, 280, 150, 32), Color::clear()), "Sound", 20, Color::white(), TextAnchor::MiddleLeft);

    // Wrapped text.
    Text(Box("Help", Rect(560, 330, 220, 120), Color(0, 0, 0, 0.35f)),
         "Drag on the right of the screen to look around; the stick moves.", 16, Color(0.9f, 0.9f, 0.9f, 1),
         TextAnchor::UpperLeft);

    // The joystick, pushed up and right by a finger.
    Texture* disc = static_cast<Texture*>(engine->Assets().Add(
        "test/disc", std::make_unique<Texture>(TextureMaker::RadialGradient(64, 64, Color(1, 1, 1, 0.5f), Color(1, 1, 1, 0)))));
    SceneObject* js = Box("Joystick", Rect(40, 400, 160, 160), Color::white());
    js->GetComponent<Image>()->texture = disc;
    auto* stick = js->AddComponent<Joystick>();
    SceneObject* knob = Box("Knob", Rect(0, 0, 0, 0), Color(1, 1, 1, 0.9f), js);
    auto* kr = knob->GetComponent<UiRect>();
    kr->anchorMin = kr->anchorMax = kr->pivot = {0.5f, 0.5f};
    kr->sizeDelta = {60, 60};
    knob->GetComponent<Image>()->texture = disc;
    // The finger lands where the knob is drawn, so the knob must let the touch through to the
    // joystick's own image.
    knob->GetComponent<Image>()->raycastTarget = false;
    stick->handle.Reset(kr);
    // (120, 480) is the joystick's centre: 40 + 80 and 400 + 80. The move goes 50 right and 40 up,
    // since window y grows downwards.
    input->Inject(InputEvent::FingerDown(1, {120, 480}));
    input->Inject(InputEvent::FingerMove(1, {170, 440}));
    // Runs a frame so that the queued finger events reach the joystick before the list opens.
    engine->RunFrames(1);

    // Opened after the finger went down: its blocker would take a new touch.
    dropdown->Show();
    // The two Child(0) steps go through the viewport to the content that holds the rows.
    SceneObject* content = d->FindChild("Dropdown List")->Child(0)->Child(0);
    Color group[] = {Color::red(), Color::green(), Color::blue()};
    // Starts at 1 to pass over the row template. Child 1 of a row is its marker, and group[r - 1]
    // needs the three options added above, no more.
    for (int r = 1; r < content->ChildCount(); ++r) content->Child(r)->Child(1)->GetComponent<Image>()->color = group[r - 1];

    // The list and its new colours have to be drawn before the screen is read back.
    engine->RunFrames(2);
    Texture shot;
    // An assertion, because the picture and all the pixel checks need this data. The PNG write
    // below is only an expectation, so the checks still run if the folder cannot be written.
    ASSERT_TRUE(renderer->ReadScreen(shot));
    std::string error;
    const std::string file = (std::filesystem::temp_directory_path() / "ui_showcase.png").string();
    EXPECT_TRUE(ImageFile::WritePng(file, shot, error)) << error;

    EXPECT_GT(stick->Horizontal(), 0.5f);
    EXPECT_GT(stick->Vertical(), 0.4f);
    // Button faces, left of their captions.
    EXPECT_TRUE(Close(At(shot, 30, 104), colours[0]));
    EXPECT_TRUE(Close(At(shot, 30, 224), colours[2]));
    // The health bar is red to 70 % and dark after it.
    EXPECT_TRUE(Close(At(shot, 40, 305), Color(0.85f, 0.1f, 0.1f)));
    EXPECT_TRUE(Close(At(shot, 300, 305), Color(0.25f, 0.05f, 0.05f)));
    // The slider's fill reaches 60 %.
    EXPECT_TRUE(Close(At(shot, 262 + 240 * 0.3f, 98), Color(0.95f, 0.6f, 0.1f)));
    EXPECT_TRUE(Close(At(shot, 262 + 240 * 0.9f, 98), Color(0.3f, 0.3f, 0.35f)));
    // The dial: filled at the upper right, empty at the upper left.
    EXPECT_TRUE(Close(At(shot, 420, 295), Color(0.3f, 0.8f, 0.9f)));
    // This point lies about 319 degrees clockwise from the top, inside the dial's gap; the one
    // before it lies at about 39 degrees.
    EXPECT_FALSE(Close(At(shot, 378, 295), Color(0.3f, 0.8f, 0.9f)));
    // The open list draws over the canvas; only the selected row shows its (recoloured) marker.
    for (int r = 1; r < content->ChildCount(); ++r) {
        Rect m = content->Child(r)->Child(1)->GetComponent<UiRect>()->ScreenRect();
        Color seen = At(shot, m.x + m.width / 2, m.y + m.height / 2);
        // Row 2 is the selected value 1, shifted by the template. In the other rows the marker is
        // hidden, so the white row face shows at the same spot.
        if (r == 2) {
            EXPECT_TRUE(Close(seen, group[1]));
        } else {
            EXPECT_TRUE(Close(seen, Color::white())) << r;
        }
    }
}

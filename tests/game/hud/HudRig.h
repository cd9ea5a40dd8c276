#pragma once
// The spawner world with the weapon HUD over it: input and UI modules, a
// player-side weapon behaviour with its three slots, two weapons (a short
// one, a long one) with pictures and magazines, the three slot widgets under
// one strip, two tool-mode controls and one control per tool in the
// spawner's tool settings, and the HUD wiring it together.
//
// The weapon behaviour and the weapons sit on inactive objects: their own
// hooks stay out of the way and a test sets the slots and the active slot
// directly, as the inventory would.
#include "hud/WeaponHUD.h"
#include "hud/WeaponHUDItem.h"
#include "platform/input/InputModule.h"
#include "platform/render/Texture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/UiSystem.h"
#include "player/InteractiveWeapon.h"
#include "player/ShootBehaviour.h"
#include "support/SpawnerRig.h"

class HudRig : public SpawnerRig {
protected:
    void SetUp() override {
        SpawnerRig::SetUp();
        auto in = std::make_unique<InputModule>();
        input = in.get();
        engine->AddModule(std::move(in));
        engine->AddModule(std::make_unique<UiSystem>());
    }

    // Builds the world and the HUD; the HUD's first frame is left to the test.
    void BuildHud() {
        items.clear();
        toolUI.clear();
        toolObjects.clear();
        Build();
        // The start-up routine picks the spawner tool, which shows and hides tool objects: let it finish first.
        for (int n = 0; n < 120 && !spawner->StartUpDone(); ++n) Frames(1);
        ASSERT_TRUE(spawner->StartUpDone());
        SceneObject* shelf = engine->CreateObject("Inventory");
        shelf->SetActive(false);
        shoot = engine->CreateObject("Player", shelf)->AddComponent<ShootBehaviour>();
        shoot->weapons.resize(3);
        pistol = Weapon("Pistol", InteractiveWeapon::WeaponType::SHORT, 12, 12);
        rifle = Weapon("Rifle", InteractiveWeapon::WeaponType::LONG, 30, 30);

        canvas = engine->CreateObject("HUD");
        auto* c = canvas->AddComponent<Canvas>();
        c->scaleMode = Canvas::ScaleMode::ScaleWithScreenSize;
        c->referenceResolution = {1280, 720};
        c->matchWidthOrHeight = 0.5f;
        for (const char* name : {"NextItem", "ToolText"}) toolUI.push_back(Widget(name, canvas, {0, 300}, {60, 60}));
        for (const char* name : {"SpawnButton", "UseRemover", "UseFreeze"}) {
            toolObjects.push_back(Widget(name, canvas, {500, -300}, {100, 60}));
            spawner->toolSettingsList.emplace_back().objects.push_back(toolObjects.back());
        }
        strip = engine->CreateObject("Strip", canvas);
        strip->AddComponent<UiRect>()->sizeDelta = {380, 100};
        for (int i = 0; i < 3; ++i) {
            SceneObject* s = Widget("Slot" + std::to_string(i), strip, {(i - 1) * 130.0f, 0}, {120, 96});
            s->AddComponent<Button>()->onClick.push_back(UiCall{s, "SelectItem", {}});
            auto* item = s->AddComponent<WeaponHUDItem>();
            item->backImage = Widget("Back", s)->GetComponent<Image>();
            item->image = Widget("Gauge", s)->GetComponent<Image>();
            item->image->type = Image::Type::Filled;
            SceneObject* count = engine->CreateObject("Count", s);
            count->AddComponent<UiRect>();
            item->bulletCount = count->AddComponent<Label>();
            items.push_back(item);
        }
        SceneObject* hudObj = engine->CreateObject("WeaponHUD");
        hudObj->SetActive(false);
        hud = hudObj->AddComponent<WeaponHUD>();
        hud->shootBehaviour = shoot;
        hud->objectSpawner = spawner;
        for (auto* i : items) hud->weaponItemsHUD.emplace_back(i);
        for (auto* o : toolUI) hud->toolUIObjects.emplace_back(o);
    }
    // Switches the HUD on: from the next frame on it mirrors the inventory.
    void StartHud() { hud->Owner().SetActive(true); }

    InteractiveWeapon* Weapon(const std::string& name, InteractiveWeapon::WeaponType type, int mag, int fullMag) {
        SceneObject* shelf = engine->CreateObject(name + "Shelf");
        shelf->SetActive(false);
        auto* w = engine->CreateObject(name, shelf)->AddComponent<InteractiveWeapon>();
        w->type = type;
        w->mag = mag;
        w->fullMag = fullMag;
        textures.push_back(std::make_unique<Texture>(4, 4));
        w->sprite = textures.back().get();
        return w;
    }
    SceneObject* Widget(const std::string& name, SceneObject* parent, Vector2 pos = {0, 0}, Vector2 size = {100, 80}) {
        SceneObject* o = engine->CreateObject(name, parent);
        auto* r = o->AddComponent<UiRect>();
        r->anchoredPosition = pos;
        r->sizeDelta = size;
        o->AddComponent<Image>();
        return o;
    }
    // Puts weapons into the slots and makes `active` the active slot, as the inventory would.
    void Hold(InteractiveWeapon* short_, InteractiveWeapon* long_, int active) {
        shoot->weapons[1] = short_;
        shoot->weapons[2] = long_;
        shoot->activeWeapon = active;
    }
    bool Shown(const SceneObject* o) const { return o->ActiveSelf(); }
    bool AllShown(const std::vector<SceneObject*>& v, bool shown) const {
        for (auto* o : v)
            if (o->ActiveSelf() != shown) return false;
        return true;
    }
    // A left click at a widget's centre, through the input and UI modules.
    void Click(const SceneObject& o) {
        Rect r = o.GetComponent<UiRect>()->ScreenRect();
        Vector2 p{r.x + r.width / 2, r.y + r.height / 2};
        input->Inject(InputEvent::MouseMove(p));
        input->Inject(InputEvent::MouseButton(0, true, p));
        Frames(1);
        input->Inject(InputEvent::MouseButton(0, false, p));
        Frames(1);
    }

    InputModule* input = nullptr;
    SceneObject* canvas = nullptr;
    SceneObject* strip = nullptr;
    ShootBehaviour* shoot = nullptr;
    InteractiveWeapon* pistol = nullptr;
    InteractiveWeapon* rifle = nullptr;
    std::vector<SceneObject*> toolUI, toolObjects;
    std::vector<WeaponHUDItem*> items;
    WeaponHUD* hud = nullptr;
    std::vector<std::unique_ptr<Texture>> textures;
};

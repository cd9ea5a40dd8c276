#pragma once
// The spawner world with the real spawn menu template wired to the spawner
// as the level wires it, and catalogue entries of its own for the syringe
// shelf and for count cases.
#include <memory>
#include <string>

#include "platform/scene/Template.h"
#include "platform/ui/Label.h"
#include "spawner/SpawnerItem.h"
#include "support/SpawnerRig.h"

// A copy of the menu template, its parts given to the spawner as the level
// gives them; null (with a failed expectation) when a part is missing.
inline SceneObject* WireSpawnMenu(Engine& engine, ObjectSpawner& spawner) {
    SceneObject* menu = Instantiate(engine.Assets().Load<Template>("templates/ui/spawn_menu"));
    if (!menu) return nullptr;
    const std::string body = "Menu/Frame/Panel/Body/";
    spawner.objectSpawnerUIGroup = menu->FindChild("Menu");
    spawner.propList = menu->FindChild(body + "PropList");
    spawner.toolsList = menu->FindChild(body + "ToolsList");
    spawner.obectSpawnerUIContent = menu->FindChild(body + "PropList/Viewport/Content");
    spawner.obectSpawnerUISlot = engine.Assets().Load<Template>("templates/ui/spawner_slot");
    bool whole = spawner.objectSpawnerUIGroup && spawner.propList && spawner.toolsList &&
                 spawner.obectSpawnerUIContent && spawner.obectSpawnerUISlot;
    EXPECT_TRUE(whole) << "the menu template lacks a part the spawner needs";
    return whole ? menu : nullptr;
}

class MenuRig : public SpawnerRig {
protected:

    void BuildMenu() {
        Build();
        menu = WireSpawnMenu(*engine, *spawner);
        ASSERT_NE(menu, nullptr);
    }

    // A catalogue entry made here (a ball underneath), kept by the asset store.
    ObjectData* MakeEntry(const std::string& name, bool locked, bool save, int countToBuy) {
        auto e = std::make_unique<ObjectData>();
        e->Prefab = engine->Assets().Load<Template>("templates/props/ball");
        e->Name = name;
        e->lockedByAd = locked;
        e->savePurchase = save;
        e->countToBuy = countToBuy;
        return static_cast<ObjectData*>(engine->Assets().Add("test/entries/" + name, std::move(e)));
    }

    void GiveUses(const std::string& name, int count) {
        if (!spawner->currentSave.purchasedList) spawner->currentSave.purchasedList.emplace();
        spawner->currentSave.purchasedList->push_back({name, count});
    }

    SpawnerItem* Slot(const std::string& name) {
        for (auto& s : spawner->itemsSlots)
            if (s && s->currentObject && s->currentObject->Name == name) return s.Get();
        return nullptr;
    }
    std::string CountText(SpawnerItem* s) { return s && s->leftCount ? s->leftCount->Text() : "<no slot>"; }
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }

    SceneObject* menu = nullptr;
};

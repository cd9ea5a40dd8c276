#pragma once
// A catalogue entry: what the spawn menu offers and the spawner creates.
#include <string>

#include "platform/render/Texture.h"
#include "platform/scene/Asset.h"
#include "platform/scene/Fields.h"
#include "platform/scene/Template.h"

class ObjectData : public Asset {
public:
    AssetRef<Template> Prefab;
    std::string Name;
    AssetRef<::Sprite> Sprite;
    bool lockedByAd = false;
    // What the ad grants: a saved record of countToBuy uses, or one selection.
    bool savePurchase = false;
    // Uses granted per ad; above 0 the entry is count-limited. -1 (the
    // default, as written back) and 0 mean no count; below that is refused.
    int countToBuy = -1;

    void VisitFields(FieldVisitor& v) override {
        v("Prefab", Prefab);
        v("Name", Name);
        v("Sprite", Sprite);
        v("lockedByAd", lockedByAd);
        v("savePurchase", savePurchase);
        v("countToBuy", countToBuy, AtLeast(-1));
    }
};

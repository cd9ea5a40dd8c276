#pragma once
// Random colours for a spawned copy: DrawRandom gives each of m_Mesh's
// materials (the renderer's own copies) an opaque colour with red, green and
// blue drawn uniformly from [0, 1]. The spawner calls it when the copy's
// dissolve-in ends; it also answers the message "DrawRandom".
#include <vector>

#include "platform/scene/Asset.h"
#include "platform/scene/Component.h"

class Material;
class MeshRenderer;

class MaterialRandomizer : public Component {
public:
    std::vector<AssetRef<Material>> m_Materials;  // authored; nothing reads it
    Ref<MeshRenderer> m_Mesh;

    void DrawRandom();
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;
    void VisitFields(FieldVisitor& v) override;
};

#pragma once
// The HUD's controls of the remover and freeze tools, on the root of the
// tool HUD. Its buttons send their messages here and it passes them on to
// the spawner in use (ObjectSpawner::Instance):
//   "UseTool"      the use control: remove or freeze/thaw the aimed object;
//   "UnfreezeAll"  thaw every frozen object.
// A left click (the "Fire" button) that does not start on a widget uses the
// current tool while the remover or the freeze tool is in hand; with the
// spawner the same click spawns (the free camera's binding), so one click
// always acts with the tool shown.
#include "platform/scene/Component.h"

class ToolControls : public Component {
public:
    std::string useButton = "Fire";

    void Tick() override;
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override;
    void VisitFields(FieldVisitor& v) override;
};

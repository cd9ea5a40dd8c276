#pragma once
// Passes every named message its object receives on to the parent object
// and its ancestors. A template's buttons can reach a controller on the
// object the template is placed under (template references cannot leave the
// template): they call "." and the relay on the template's root sends up.
#include "platform/scene/Component.h"
#include "platform/scene/SceneObject.h"

class MessageRelay : public Component {
public:
    bool ReceiveMessage(std::string_view name, const MessageArg& arg) override {
        if (SceneObject* parent = Owner().Parent()) parent->SendMessageUpwards(name, arg);
        return true;
    }
};

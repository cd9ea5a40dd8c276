#pragma once
// A listener bound in scene data: a named message sent to a target object
// when a widget fires ("Resume" on the menu controller, "ShowCustomUI" with
// a panel as the argument). Without an object argument the message carries
// the widget's new value (bool for toggles, float for sliders, int for
// dropdowns, nothing for buttons).
#include <string>
#include <vector>

#include "platform/scene/Fields.h"
#include "platform/scene/Message.h"
#include "platform/scene/Object.h"

class SceneObject;

struct UiCall {
    Ref<SceneObject> target;
    std::string method;
    Ref<SceneObject> object;  // optional argument

    void VisitFields(FieldVisitor& v) {
        v("target", target);
        v("method", method);
        v("object", object);
    }
};

// Sends every call whose target is alive; dead targets are skipped.
void InvokeUiCalls(const std::vector<UiCall>& calls, const MessageArg& value);

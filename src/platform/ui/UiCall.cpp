#include "UiCall.h"

#include "platform/scene/SceneObject.h"

void InvokeUiCalls(const std::vector<UiCall>& calls, const MessageArg& value) {
    // A copy: a call may rebuild the widget that owns the list.
    std::vector<UiCall> copy = calls;
    for (const UiCall& c : copy) {
        SceneObject* target = c.target.Get();
        if (!target || c.method.empty()) continue;
        if (SceneObject* arg = c.object.Get()) target->SendMessage(c.method, MessageArg(arg));
        else target->SendMessage(c.method, value);
    }
}

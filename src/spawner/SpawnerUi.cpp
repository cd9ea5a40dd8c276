#include "SpawnerUi.h"

#include <map>

#include "platform/math/Color.h"
#include "platform/scene/SceneObject.h"

// Until the widget library is in place, the values live here by object.
namespace {
struct Widget {
    int value = 0;
    std::string text;
    Sprite* sprite = nullptr;
    Color color = Color::white();
    bool on = false;
};
std::map<int, Widget>& Store() {
    static std::map<int, Widget> s;
    return s;
}
const std::string kEmpty;
}  // namespace

namespace spawner_ui {
int DropdownValue(SceneObject* o) { return o ? Store()[o->InstanceId()].value : 0; }
void SetText(SceneObject* o, const std::string& t) {
    if (o) Store()[o->InstanceId()].text = t;
}
const std::string& Text(SceneObject* o) { return o ? Store()[o->InstanceId()].text : kEmpty; }
void SetImageSprite(SceneObject* o, Sprite* s) {
    if (o) Store()[o->InstanceId()].sprite = s;
}
Sprite* ImageSprite(SceneObject* o) { return o ? Store()[o->InstanceId()].sprite : nullptr; }
void SetImageColor(SceneObject* o, Color c) {
    if (o) Store()[o->InstanceId()].color = c;
}
bool ToggleIsOn(SceneObject* o) { return o ? Store()[o->InstanceId()].on : false; }
}  // namespace spawner_ui

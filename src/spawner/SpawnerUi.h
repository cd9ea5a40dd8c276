#pragma once
// The few widget operations the spawner needs, on the objects that carry the
// widgets. Missing objects or widgets read as defaults and ignore writes.
#include <string>

class SceneObject;
class Sprite;
struct Color;

namespace spawner_ui {
// The selected option index of a dropdown, 0 without one.
int DropdownValue(SceneObject* dropdown);
void SetText(SceneObject* label, const std::string& text);
const std::string& Text(SceneObject* label);
void SetImageSprite(SceneObject* image, Sprite* sprite);
Sprite* ImageSprite(SceneObject* image);
void SetImageColor(SceneObject* image, Color color);
// A toggle's state, false without one.
bool ToggleIsOn(SceneObject* toggle);
}  // namespace spawner_ui

#pragma once
// Registers every UI component by class name (Canvas, UiRect, Image, Label,
// Button, Toggle, ToggleGroup, Slider, Dropdown, ScrollView, RectMask,
// GroupOpacity, Joystick). Call once before loading scenes that use them.
void RegisterUiTypes();

#pragma once
// A dropdown: a caption showing the selected option and, when opened, a list
// of every option to choose from.
//
// The open list is built from the template object (an inactive child; one is
// made in code when none is set) with this shape, which game code relies on:
//   Dropdown
//     Dropdown List            the template's copy, drawn above everything
//       Viewport
//         Content
//           Item               row 0: the inactive row template
//           Item 0: <text>     row r >= 1 shows option r - 1
//             Item Background
//             Item Checkmark   the row's marker (an Image; may be recoloured)
//             Item Label
// Each row carries a Toggle, on for the selected option. Choosing a row
// selects its option and closes the list. A full-screen "Blocker" under the
// root canvas closes it when the user taps elsewhere. Closing deactivates the
// list and the blocker at once (they stop being found by name) and destroys
// them at the end of the frame.
//
// The value is the selected option's index, clamped to the options. The
// change listeners and scene calls run once per change, never when the value
// is set to what it already is.
#include <functional>
#include <string>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/scene/Asset.h"
#include "platform/scene/Object.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/UiCall.h"

class Label;
class Image;

struct DropdownOption {
    std::string text;
    AssetRef<Sprite> image;
    void VisitFields(FieldVisitor& v) {
        v("text", text);
        v("image", image);
    }
};

class Dropdown : public Selectable {
public:
    std::vector<DropdownOption> options;
    Ref<SceneObject> templateObject;
    Ref<Label> captionText;
    Ref<Image> captionImage;
    std::vector<UiCall> onValueChanged;

    void VisitFields(FieldVisitor& v) override;
    void OnCreate() override;
    void OnDisable() override;

    int Value() const { return value_; }
    void SetValue(int v);
    void SetValueWithoutNotify(int v);
    void AddListener(std::function<void(int)> f) { listeners_.push_back(std::move(f)); }
    void RemoveAllListeners() { listeners_.clear(); }
    void AddOptions(const std::vector<std::string>& texts);
    void ClearOptions();
    // Shows the selected option in the caption.
    void RefreshShownValue();

    void Show();
    void Hide();
    bool IsExpanded() const { return list_.Get() != nullptr; }
    // The open list's object, or null.
    SceneObject* List() const { return list_.Get(); }

    void OnPointerClick(const PointerEvent& e) override;

private:
    void Set(int v, bool notify);
    SceneObject* BuildDefaultTemplate();
    int value_ = 0;
    Ref<SceneObject> list_;
    Ref<SceneObject> blocker_;
    std::vector<std::function<void(int)>> listeners_;
};

#pragma once
// The spawn menu's SAVES tab: a tab beside the menu's categories, shown
// while the spawn menu is open, that opens a panel over the menu's shelf
// with
//   - the slot browser: a page of four slots (thumbnail or a placeholder,
//     name, date, object count) with LOAD, SAVE (overwrite) and DELETE (a
//     second tap within three seconds confirms), NEW SAVE (the next free
//     "Scene N"), and paging;
//   - the group relations grid: a cell per pair of groups, tapped to step
//     hostile, neutral, ally; the diagonal is the group itself.
// A line under the browser tells the player what the last action did (what a
// load skipped, for one). Everything is built in code under the object's own
// canvas; sizes are canvas units of a 1280 x 720 reference, large enough
// for a finger. Closing the spawn menu closes the panel.
#include <memory>
#include <string>
#include <vector>

#include "platform/render/Texture.h"
#include "platform/scene/Component.h"

class Button;
class Image;
class Label;

class SavesPanel : public Component {
public:
    static constexpr int kSlotsPerPage = 4;

    bool IsOpen() const;
    void SetOpen(bool open);
    // Rebuilds the browser and the grid from the folder and the relations.
    void Refresh();
    // The browser's actions, as the buttons run them (slot: index on the page).
    void NewSave();
    void LoadSlot(int slot);
    void OverwriteSlot(int slot);
    void DeleteSlot(int slot);
    void StepRelation(int a, int b);
    const std::string& Status() const { return status_; }

    void OnStart() override;
    void Tick() override;
    void VisitFields(FieldVisitor&) override {}

private:
    struct Card {
        Ref<SceneObject> root;
        Ref<Image> picture;
        Ref<Label> placeholder, name, info, deleteText;
        std::string fileName;
        float deleteArmedUntil = -1;
    };
    void Build();
    void BuildGrid();
    void SetStatus(std::string text);

    Ref<SceneObject> tab_, panel_, gridRoot_;
    Ref<Label> status_label_, pageLabel_;
    std::vector<Card> cards_;
    std::vector<std::unique_ptr<Texture>> pictures_;
    std::string status_;
    int page_ = 0;
    int gridCount_ = 0;
};

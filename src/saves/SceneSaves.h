#pragma once
// Saved scenes: the whole sandbox in named slots. A slot is one JSON file in
// the data folder, "saves/<file name>.json", with a small picture of the view
// beside it ("saves/<file name>.png"; none in headless runs).
//
// What is saved: every spawned object (its template, pose, velocity, scale,
// group, whether it is frozen, its health and an NPC's current state), the
// group relations (ai/GroupRelations.h), the player's pose and the weapons in
// the player's slots (by template; their rounds are not kept). A spawned object is a root object whose template
// root carries an ObjectForSpawn: a load step marks such templates with a
// SavedTemplate naming the template, and every copy carries the mark. The
// spawner's preview copy, dead NPCs and inactive objects are left out.
//
// Writing is atomic (the preference store's write-to-temporary-and-rename),
// so a crash leaves the old slot or the new one, never half a file.
//
// Error tier: content. Slot names and saved files come from the player or
// the disk: a bad name is refused with a message, a file that is corrupt, of
// a newer version or names templates that are missing loads what it can,
// skips the rest, and says what it skipped (a warning naming the file and the
// JSON path of each part left out). Loading never writes the file.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/scene/Component.h"

class Engine;

// The template a spawned copy was made from, set on the template's root by
// a load step and copied with it.
class SavedTemplate : public Component {
public:
    std::string id;
    void VisitFields(FieldVisitor& v) override { v("id", id); }
    // Marks every template whose root carries an ObjectForSpawn (once per process).
    static void InstallLoadStep();
};

namespace SceneSaves {

// The version written; a file of a higher one is read as far as this one understands.
constexpr int kFormatVersion = 1;
// Longest file name of a slot, in bytes, before ".json".
constexpr std::size_t kMaxFileNameBytes = 64;
// Longest display name kept, in bytes.
constexpr std::size_t kMaxDisplayNameBytes = 120;
// Files larger than this are not read (a scene of thousands of objects is a
// few megabytes).
constexpr std::uintmax_t kMaxFileBytes = 32u << 20;
// Width of the thumbnail in pixels; its height follows the view's shape.
constexpr int kThumbnailWidth = 320;

// The file name (without extension) for a slot name: ASCII letters, digits,
// '-' and '_' are kept, every other byte (separators, dots, spaces, control
// and non-ASCII bytes) becomes '_', cut at kMaxFileNameBytes. A name without
// a single letter or digit ("", "..", "/") has none: nullopt. So no name can
// reach outside the saves folder or hide as a dot file.
std::optional<std::string> FileNameFor(std::string_view slot);
// The folder of the slots: "saves" in the data folder.
std::filesystem::path Folder();

// The scene as a save file's JSON (the display name and date included).
nlohmann::ordered_json Capture(Engine& engine, std::string_view displayName);

struct LoadReport {
    std::string file;                   // as messages name it
    bool read = false;                  // the file was found and parsed as a JSON object
    int placed = 0;                     // objects placed
    std::vector<std::string> skipped;   // what was left out, each with its JSON path
    // One line for the player: "Loaded 12 objects" or "... (2 skipped: ...)".
    std::string Message() const;
};
// Rebuilds the scene from a save file's JSON: removes every spawned object,
// places the saved ones, sets the relations and the player's pose. A JSON
// value that is not an object changes nothing. Parts it cannot use are
// skipped, listed in the report and logged as warnings naming `fileShown`.
LoadReport Apply(Engine& engine, const nlohmann::json& doc, const std::string& fileShown);

struct SaveResult {
    bool ok = false;
    std::string file;   // the slot's JSON file
    bool thumbnail = false;
    int objects = 0;
    std::string error;  // why it failed
};
// Writes the scene into the slot (overwriting it). The thumbnail is drawn
// from the main camera into an offscreen picture; headless runs have none.
SaveResult Save(Engine& engine, std::string_view slot);
// Reads the slot and applies it. A missing slot, an unreadable or oversized
// file or one that is not JSON leaves the scene as it is. Never writes.
LoadReport Load(Engine& engine, std::string_view slot);
// Removes the slot's file and thumbnail; false when there was none.
bool Delete(std::string_view slot);

struct SlotInfo {
    std::string fileName;  // the slot's file name, also a valid slot name
    std::string name;      // its display name
    std::string savedAt;   // "2026-12-24 04:31" (UTC), "" when unknown
    int objects = 0;
    std::filesystem::path thumbnail;  // empty when there is none
};
// Every slot in the folder, newest first. Files that cannot be read are listed
// with their file name only.
std::vector<SlotInfo> List();

}  // namespace SceneSaves

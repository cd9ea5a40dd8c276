#pragma once
// The preference store: strings, floats and ints by key (and any other JSON
// value a file holds, kept as it is), in one JSON file in the data folder or
// a file named on the command line.
//
// Every change is written at once and atomically: the writer fills its own
// temporary file ("<file>.tmp-<pid>-<n>"), flushes it, renames it over the old
// file and syncs the folder, so a crash, a kill or a second game writing the
// same file leaves either an old or a new whole file. Temporary files of
// writers that died are cleared when a store is opened.
//
// Bad content is not a programming error: a file the JSON reader rejects (bad
// syntax, numbers beyond double range, broken UTF-8, values nested deeper than
// kMaxDepth), one that is not a JSON object, or one larger than kMaxFileBytes
// is moved aside ("<file>.corrupt-<time>") with a warning, and the run starts
// with an empty store. A path that is not a regular file (a folder, a device,
// a pipe) is never read, moved or replaced: Open logs an error and the run
// keeps its preferences in memory only, writing nothing. So does a corrupt
// file that cannot be moved aside. Reading a key of another kind, or a number
// out of the asked type's range, gives the default.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

class Prefs {
public:
    // The largest preference file read or written: 4 MiB. A game's settings
    // are a few kilobytes; past this size every change would cost the game
    // thread a noticeable pause, so a larger file is refused (moved aside)
    // and a change that would make the store larger is not written.
    static constexpr std::uintmax_t kMaxFileBytes = 4u << 20;
    // The deepest nesting of arrays and objects a file may hold.
    static constexpr int kMaxDepth = 256;

    // Opens (and reads) the store file; later calls switch to another file.
    // False when the path was refused: the store then lives in memory only
    // and File() is empty.
    static bool Open(const std::filesystem::path& file);
    // Closes the store; until the next Open, values live in memory only.
    static void Close();
    // The file being written; empty when the store lives in memory only.
    static const std::filesystem::path& File();
    // The default file: prefs.json in the data folder.
    static std::filesystem::path DefaultFile();
    // The folder for the game's own files (preferences, analytics events,
    // caches). By default $XDG_DATA_HOME/sandbox, or ~/.local/share/sandbox;
    // SetDataFolder changes it for the whole process (an empty path goes
    // back to the default). Set it before anything writes there.
    static std::filesystem::path DataFolder();
    static void SetDataFolder(std::filesystem::path folder);

    static bool HasKey(std::string_view key);
    static std::string GetString(std::string_view key, std::string_view fallback = "");
    static float GetFloat(std::string_view key, float fallback = 0.0f);
    static int GetInt(std::string_view key, int fallback = 0);
    // A string that is not valid UTF-8 is stored with U+FFFD in place of the
    // broken bytes (a JSON file holds only valid text).
    static void SetString(std::string_view key, std::string_view value);
    static void SetFloat(std::string_view key, float value);
    static void SetInt(std::string_view key, int value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Every key and value as compact JSON ({"key":value,...}), keys sorted.
    static std::string Dump();
    // False when the last write failed or was refused (the value is kept in memory).
    static bool LastWriteOk();
    // Writes `text` as `file` the way the store writes itself (a temporary
    // file of this writer, flushed, renamed over the old one, the folder
    // synced), making the folder when needed. Only a regular file is ever
    // replaced. False, with the reason in `why`, when nothing was replaced.
    static bool WriteFileAtomically(const std::filesystem::path& file, const std::string& text, std::string& why);
};

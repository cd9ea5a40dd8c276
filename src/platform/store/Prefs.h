#pragma once
// The preference store: strings, floats and ints by key, kept in one JSON
// file in the user's data folder (or a file named on the command line).
//
// Every change is written at once and atomically (a temporary file is
// written, flushed and renamed over the old one), so a crash or kill during a
// write leaves either the old or the new file. A corrupt or unreadable file is
// moved aside with a warning naming it, and the run starts with an empty store.
// Reading a key of another kind gives the default.
#include <filesystem>
#include <string>
#include <string_view>

class Prefs {
public:
    // Opens (and reads) the store file; later calls switch to another file.
    static void Open(const std::filesystem::path& file);
    // Closes the store; until the next Open, values live in memory only.
    static void Close();
    static const std::filesystem::path& File();
    // The default location: $XDG_DATA_HOME/sandbox/prefs.json, or
    // ~/.local/share/sandbox/prefs.json.
    static std::filesystem::path DefaultFile();
    static std::filesystem::path DataFolder();

    static bool HasKey(std::string_view key);
    static std::string GetString(std::string_view key, std::string_view fallback = "");
    static float GetFloat(std::string_view key, float fallback = 0.0f);
    static int GetInt(std::string_view key, int fallback = 0);
    static void SetString(std::string_view key, std::string_view value);
    static void SetFloat(std::string_view key, float value);
    static void SetInt(std::string_view key, int value);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Every key and value as compact JSON ({"key":value,...}).
    static std::string Dump();
    // False when the last write failed (the value is kept in memory).
    static bool LastWriteOk();
};

#include "Prefs.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/scene/JsonFields.h"

namespace fs = std::filesystem;

namespace {
struct Store {
    fs::path file;
    nlohmann::ordered_json values = nlohmann::ordered_json::object();
    bool lastWriteOk = true;
};
Store& S() {
    static Store s;
    return s;
}

bool WriteAtomically(const fs::path& file, const std::string& text) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    fs::path tmp = file;
    tmp += ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0) {
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    bool synced = ::fsync(fd) == 0;
    ::close(fd);
    if (!synced || std::rename(tmp.c_str(), file.c_str()) != 0) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

void Save() {
    Store& s = S();
    if (s.file.empty()) return;
    s.lastWriteOk = WriteAtomically(s.file, s.values.dump());
    if (!s.lastWriteOk) Log::Warning("Could not write the preferences to " + s.file.string());
}

void MoveAside(const fs::path& file, const std::string& why) {
    fs::path aside = file;
    aside += ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::error_code ec;
    fs::rename(file, aside, ec);
    Log::Warning("The preference file " + file.string() + " " + why + "; it was moved to " + aside.string() +
                 " and the game starts with empty preferences");
}
}  // namespace

fs::path Prefs::DataFolder() {
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "sandbox";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share" / "sandbox";
    return fs::path(".") / "sandbox-data";
}

fs::path Prefs::DefaultFile() { return DataFolder() / "prefs.json"; }

void Prefs::Open(const fs::path& file) {
    Store& s = S();
    s.file = file;
    s.values = nlohmann::ordered_json::object();
    s.lastWriteOk = true;
    std::error_code ec;
    if (!fs::exists(file, ec)) return;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        MoveAside(file, "cannot be read");
        return;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    in.close();
    try {
        auto j = nlohmann::ordered_json::parse(ss.str());
        if (!j.is_object()) {
            MoveAside(file, "does not hold a JSON object");
            return;
        }
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it->is_string() || it->is_number()) s.values[it.key()] = *it;
    } catch (const nlohmann::json::parse_error&) {
        MoveAside(file, "is not valid JSON");
    }
}

void Prefs::Close() { S().file.clear(); }
const fs::path& Prefs::File() { return S().file; }

bool Prefs::HasKey(std::string_view key) { return S().values.contains(key); }

std::string Prefs::GetString(std::string_view key, std::string_view fallback) {
    auto& v = S().values;
    auto it = v.find(key);
    if (it == v.end() || !it->is_string()) return std::string(fallback);
    return it->get<std::string>();
}

float Prefs::GetFloat(std::string_view key, float fallback) {
    auto& v = S().values;
    auto it = v.find(key);
    if (it == v.end() || !it->is_number_float()) return fallback;
    return it->get<float>();
}

int Prefs::GetInt(std::string_view key, int fallback) {
    auto& v = S().values;
    auto it = v.find(key);
    if (it == v.end() || !it->is_number_integer()) return fallback;
    return it->get<int>();
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    S().values[std::string(key)] = std::string(value);
    Save();
}

void Prefs::SetFloat(std::string_view key, float value) {
    // A JSON float keeps its decimal point ("1.0"), so it reads back as a float, not an int.
    S().values[std::string(key)] = FloatForJson(value);
    Save();
}

void Prefs::SetInt(std::string_view key, int value) {
    S().values[std::string(key)] = value;
    Save();
}

void Prefs::DeleteKey(std::string_view key) {
    S().values.erase(std::string(key));
    Save();
}

void Prefs::DeleteAll() {
    S().values = nlohmann::ordered_json::object();
    Save();
}

std::string Prefs::Dump() { return S().values.dump(); }
bool Prefs::LastWriteOk() { return S().lastWriteOk; }

/*
 * Keeps preferences in one JSON object in memory and mirrors it to a file. Open chooses, checks
 * and loads the file; while no file is set, before Open, after a failed one or after Close, Save
 * does nothing and the getters and setters work on memory alone. Each change rewrites the whole
 * file at once, through a temporary file and a rename. A file that cannot be used is moved aside,
 * and if even that fails it is left in place and nothing is written.
 */
#include "Prefs.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "platform/log/Log.h"
#include "platform/scene/JsonFields.h"

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {
// A writer's temporary file is never this old; one that is belongs to a
// writer that died (or to one in another pid namespace that stalled, which is
// as good as dead).
constexpr auto kStaleTemporaryAge = std::chrono::seconds(30);

struct Store {
    // Empty means that preferences live in memory only.
    fs::path file;
    // Keys in a sorted map: a load of n keys costs n log n, not n squared.
    Json values = Json::object();
    bool lastWriteOk = true;
    unsigned long writes = 0;  // numbers this process's temporary files
};
// Never destroyed: objects destroyed at exit may still read or write preferences.
Store& S() {
    static Store* s = new Store;
    return *s;
}

fs::path& DataFolderOverride() {
    // Left undestroyed like the store, so the folder can still be asked for during exit.
    static fs::path* folder = new fs::path;
    return *folder;
}

// Compact output. The replace handler keeps broken UTF-8 from making dump throw in the middle of a
// save.
std::string Dumped(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

const char* KindOf(fs::file_type t) {
    switch (t) {
        case fs::file_type::directory: return "a folder";
        case fs::file_type::character: return "a character device";
        case fs::file_type::block: return "a block device";
        case fs::file_type::fifo: return "a pipe";
        case fs::file_type::socket: return "a socket";
        case fs::file_type::symlink: return "a link to nothing";
        default: return "not a regular file";
    }
}

std::string TemporaryPrefix(const fs::path& file) { return file.filename().string() + ".tmp-"; }

// "<pid>-<n>" after the prefix; 0 when the name is not one of ours.
pid_t WriterOfTemporary(std::string_view rest) {
    size_t dash = rest.find('-');
    // At most nine digits are accepted before the dash, so the number fits a pid_t. "1234-7" gives
    // 1234, while "1234-", "-7" and a ten-digit pid give 0.
    if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size() || dash > 9) return 0;
    for (size_t i = 0; i < rest.size(); ++i)
        if (i != dash && (rest[i] < '0' || rest[i] > '9')) return 0;
    return static_cast<pid_t>(std::strtol(std::string(rest.substr(0, dash)).c_str(), nullptr, 10));
}

// Removes temporary files of writers that are gone; leaves everything else.
void ClearStaleTemporaries(const fs::path& file) {
    fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    std::string prefix = TemporaryPrefix(file);
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) continue;
        pid_t pid = WriterOfTemporary(std::string_view(name).substr(prefix.size()));
        // This process's own temporary files are left to WriteAtomically, which removes them
        // itself when a write fails.
        if (pid <= 0 || pid == ::getpid()) continue;
        // Signal 0 delivers nothing and only tests for the process. ESRCH alone means that it is
        // gone; EPERM, for one, means that it exists under another user.
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;  // alive, or not ours to judge
        std::error_code e2;
        if (!it->is_regular_file(e2) || it->is_symlink(e2)) continue;
        auto age = fs::file_time_type::clock::now() - fs::last_write_time(it->path(), e2);
        // A file whose time cannot be read, or lies in the future, is kept.
        if (e2 || age < kStaleTemporaryAge) continue;
        fs::remove(it->path(), e2);
    }
}

bool SyncFolder(const fs::path& file) {
    // A bare file name has no parent path and lives in the current directory.
    fs::path folder = file.has_parent_path() ? file.parent_path() : fs::path(".");
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Readers find either the old file or the complete new one, since the text goes to a temporary
// file that then takes the name in one step. The temporary sits in the same folder because rename
// cannot cross file systems. A failure before the rename removes it and leaves the old file as it
// was.
bool WriteAtomically(const fs::path& file, const std::string& text, std::string& why) {
    std::error_code ec;
    if (file.has_parent_path()) fs::create_directories(file.parent_path(), ec);
    // Only a regular file is ever replaced, even if something else took its place.
    auto st = fs::symlink_status(file, ec);
    // The status is that of the name itself, not of a link's target: a rename would replace the
    // link and not the file behind it.
    if (fs::exists(st) && st.type() != fs::file_type::regular) {
        why = std::string("it is now ") + KindOf(st.type());
        return false;
    }
    fs::path tmp = file;
    // The pid and the counter keep names apart between processes and between writes.
    // ClearStaleTemporaries parses this same form, so the two must change together.
    tmp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(++S().writes);
    // O_EXCL makes the open fail if the name already exists, even as a link, so no other file is
    // truncated.
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A signal is no failure, and a short write just continues: if 4096 of 10000 bytes went
        // out, the next call starts at offset 4096.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            why = n < 0 ? std::strerror(errno) : "the disk is full";
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // on an empty or partial file.
    bool synced = ::fsync(fd) == 0;
    // Saved before close, which may change errno.
    if (!synced) why = std::strerror(errno);
    ::close(fd);
    if (!synced || ::rename(tmp.c_str(), file.c_str()) != 0) {
        if (synced) why = std::strerror(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename is durable only once the folder's entry is on disk.
    SyncFolder(file);
    return true;
}

void Save() {
    Store& s = S();
    if (s.file.empty()) return;
    std::string text = Dumped(s.values);
    // The limit is the one Open applies: a larger file would be moved aside at the next start and
    // its preferences lost to the game.
    if (text.size() > Prefs::kMaxFileBytes) {
        s.lastWriteOk = false;
        Log::WarningOnce("prefs-too-large", "The preferences (" + std::to_string(text.size()) +
                                                " bytes) are larger than the limit of " +
                                                std::to_string(Prefs::kMaxFileBytes) + " bytes and were not written to " +
                                                s.file.string() + "; the changes are kept for this run only");
        return;
    }
    std::string why;
    s.lastWriteOk = WriteAtomically(s.file, text, why);
    if (!s.lastWriteOk) Log::Warning("Could not write the preferences to " + s.file.string() + " (" + why + ")");
}

// Renames a bad file out of the way; true when it is gone from its place.
bool MoveAside(const fs::path& file, const std::string& why) {
    fs::path aside = file;
    aside += ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr)));
    std::error_code ec;
    // Rename silently replaces an existing file, so a free name is looked for first, with -1, -2
    // and so on after the time. Checking the link status makes a dangling link count as taken.
    for (int n = 1; fs::exists(fs::symlink_status(aside, ec)) && n < 100; ++n) {
        aside = file;
        aside += ".corrupt-" + std::to_string(static_cast<long long>(std::time(nullptr))) + "-" + std::to_string(n);
    }
    if (::rename(file.c_str(), aside.c_str()) != 0) {
        Log::Error("The preference file " + file.string() + " " + why + ", and it could not be moved aside (" +
                   std::strerror(errno) + "); the game runs with preferences in memory only and writes none");
        return false;
    }
    Log::Warning("The preference file " + file.string() + " " + why + "; it was moved to " + aside.string() +
                 " and the game starts with empty preferences");
    return true;
}

// The deepest nesting of brackets outside strings; stops counting past `limit`.
int NestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character, so \" does not end the string.
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The inner assignment happens only at a new maximum, so the early return gives limit
            // + 1.
            if (++depth > deepest && (deepest = depth) > limit) return deepest;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return deepest;
}

// Reads at most `limit` + 1 bytes; false when the file cannot be read.
bool ReadAtMost(const fs::path& file, std::uintmax_t limit, std::string& text) {
    // O_NOFOLLOW refuses a link that took the file's place after it was checked, and O_NONBLOCK
    // keeps the open from waiting on a pipe.
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) return false;
    text.clear();
    char buffer[65536];
    // Reading ends with the first chunk that passes the limit, so the text can exceed it by up to
    // one buffer; the caller compares the size to detect this.
    while (text.size() <= limit) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

// The string as the JSON writer will store it: broken UTF-8 becomes U+FFFD.
std::string ValidText(std::string_view value) {
    // The strict dump serves only as a test, since it throws on invalid UTF-8. Broken text then
    // goes through the replacing dump and back, so memory holds what a reload would give.
    Json j = std::string(value);
    try {
        (void)j.dump();
        return std::string(value);
    } catch (const Json::exception&) {
        Log::WarningOnce("prefs-utf8", "A preference value is not valid UTF-8; its broken bytes are stored as U+FFFD");
        return Json::parse(Dumped(j)).get<std::string>();
    }
}
}  // namespace

fs::path Prefs::DataFolder() {
    // The override wins, then XDG_DATA_HOME, then HOME, then the current directory. A variable set
    // to an empty string counts as unset.
    if (!DataFolderOverride().empty()) return DataFolderOverride();
    if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return fs::path(x) / "sandbox";
    if (const char* h = std::getenv("HOME"); h && *h) return fs::path(h) / ".local" / "share" / "sandbox";
    return fs::path(".") / "sandbox-data";
}

void Prefs::SetDataFolder(fs::path folder) { DataFolderOverride() = std::move(folder); }

fs::path Prefs::DefaultFile() { return DataFolder() / "prefs.json"; }

bool Prefs::Open(const fs::path& named) {
    Store& s = S();
    // The path stays empty until a file is accepted below, so a return of false leaves the store
    // in memory only, with no values from an earlier file.
    s.file.clear();
    s.values = Json::object();
    s.lastWriteOk = true;

    std::error_code ec;
    fs::path file = named;
    auto st = fs::symlink_status(file, ec);
    if (st.type() == fs::file_type::symlink) {
        // A link is followed: the file it names is the store.
        fs::path target = fs::canonical(file, ec);
        // canonical fails on a link whose target is missing. The status is then set to symlink, so
        // the check for regular files below refuses it as "a link to nothing".
        st = ec ? fs::file_status(fs::file_type::symlink) : fs::symlink_status(target, ec);
        if (!ec) file = target;
    }
    // A missing file is a normal first start: the store is empty and the first change creates the
    // file.
    if (!fs::exists(st)) {
        ClearStaleTemporaries(file);
        s.file = file;
        return true;
    }
    if (st.type() != fs::file_type::regular) {
        Log::Error("The preference file " + named.string() + " is " + KindOf(st.type()) +
                   "; it is left alone, and the game runs with preferences in memory only and writes none");
        return false;
    }
    ClearStaleTemporaries(file);

    std::string text;
    std::uintmax_t size = fs::file_size(file, ec);
    // Known oversize skips the reading altogether. If the size cannot be had, the read decides.
    bool tooLarge = !ec && size > kMaxFileBytes;
    if (!tooLarge && !ReadAtMost(file, kMaxFileBytes, text)) {
        if (!MoveAside(file, std::string("cannot be read (") + std::strerror(errno) + ")")) return false;
        s.file = file;
        return true;
    }
    // Checked again on what was read, because the file may have grown since its size was taken.
    tooLarge |= text.size() > kMaxFileBytes;
    std::string why;
    if (tooLarge) {
        why = "is larger than the limit of " + std::to_string(kMaxFileBytes) + " bytes";
    } else if (NestingDepth(text, kMaxDepth) > kMaxDepth) {
        why = "nests values deeper than " + std::to_string(kMaxDepth) + " levels";
    } else {
        try {
            Json j = Json::parse(text);
            // Other valid JSON, such as a list or a number, is refused because the values are
            // looked up by key.
            if (j.is_object()) s.values = std::move(j);
            else why = "does not hold a JSON object";
        } catch (const Json::exception& e) {
            why = std::string("is not valid JSON (") + e.what() + ")";
        }
    }
    // The values are still empty here if the content was refused. When the file cannot be moved,
    // returning before the path is set keeps a later Save from overwriting it.
    if (!why.empty() && !MoveAside(file, why)) return false;
    s.file = file;
    return true;
}

// The values stay in memory, so reads after this still find them.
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
    // Only a number stored as a float counts: 3 gives the fallback, 3.0 gives 3.
    if (it == v.end() || !it->is_number_float()) return fallback;
    double d = it->get<double>();
    // Converting a double beyond float range is undefined, so a stored 1e300 gives the fallback.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX) return fallback;
    return static_cast<float>(d);
}

int Prefs::GetInt(std::string_view key, int fallback) {
    auto& v = S().values;
    auto it = v.find(key);
    if (it == v.end() || !it->is_number_integer()) return fallback;
    // The parser stores non-negative integers as unsigned, and each kind is range-checked in its
    // own type. Read as signed, 18446744073709551615 would turn into -1; here it gives the
    // fallback, as does 3000000000.
    if (it->is_number_unsigned()) {
        auto u = it->get<std::uint64_t>();
        return u > static_cast<std::uint64_t>(INT_MAX) ? fallback : static_cast<int>(u);
    }
    auto i = it->get<std::int64_t>();
    return i < INT_MIN || i > INT_MAX ? fallback : static_cast<int>(i);
}

void Prefs::SetString(std::string_view key, std::string_view value) {
    S().values[ValidText(key)] = ValidText(value);
    Save();
}

void Prefs::SetFloat(std::string_view key, float value) {
    // A JSON float keeps its decimal point ("1.0"), so it reads back as a float, not an int.
    S().values[ValidText(key)] = FloatForJson(value);
    Save();
}

void Prefs::SetInt(std::string_view key, int value) {
    S().values[ValidText(key)] = value;
    Save();
}

void Prefs::DeleteKey(std::string_view key) {
    // An absent key erases nothing, but the file is still written.
    S().values.erase(std::string(key));
    Save();
}

void Prefs::DeleteAll() {
    S().values = Json::object();
    Save();
}

std::string Prefs::Dump() { return Dumped(S().values); }
bool Prefs::WriteFileAtomically(const fs::path& file, const std::string& text, std::string& why) {
    return WriteAtomically(file, text, why);
}

// Tells of the latest attempt only. Open resets it to true, and a Save without a file leaves it
// unchanged, so true does not prove that anything is on disk.
bool Prefs::LastWriteOk() { return S().lastWriteOk; }

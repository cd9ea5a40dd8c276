/*
 * Stores baked navigation meshes on disk, one file per label and geometry key, as a fixed header
 * followed by the mesh bytes. Read returns a mesh only when the header, size and checksum all
 * agree; otherwise the caller gets false and an empty blob. Write fills a temporary file, renames
 * it into place and then deletes the label's files with other keys. An empty folder path turns
 * both off.
 */
#include "platform/nav/NavMeshCache.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#if __has_include(<unistd.h>)
#include <unistd.h>
#define SANDBOX_NAV_HAVE_GETPID 1
#endif

#include "platform/log/Log.h"
#include "platform/nav/NavMeshData.h"

namespace fs = std::filesystem;

namespace {
constexpr char kMagic[8] = {'S', 'B', 'N', 'A', 'V', 'M', 'S', 'H'};
// Raised whenever the layout of the file changes.
constexpr uint32_t kFormat = 1;
// No level's tile comes near this; a larger file is not ours.
constexpr uint64_t kMaxPayload = 256ull << 20;

// Written in the machine's own byte order, so a file suits machines that share it. A change here
// needs a new kFormat.
struct FileHeader {
    char magic[8];
    uint32_t format;
    uint32_t headerSize;
    uint64_t key;
    uint64_t payloadSize;
    uint64_t payloadHash;
};
// 8 + 4 + 4 + 8 + 8 + 8 = 40 leaves no room for padding, which would otherwise end up in the file.
static_assert(sizeof(FileHeader) == 40, "the cache header is written as raw bytes");

// Path separators become '_', so a label cannot name another folder: "../a b" turns into
// "mesh.._a_b". A '-' is replaced too, which leaves the one before the key as the only dash.
std::string SafeLabel(std::string_view label) {
    std::string out;
    for (char c : label) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                     c == '.';
        out += plain ? c : '_';
    }
    if (out.empty() || out[0] == '.') out.insert(0, "mesh");
    return out;
}

// Sixteen digits plus the terminator. The zero padding (255 becomes 00000000000000ff) gives the
// fixed width IsFileOfLabel counts on.
std::string Hex(uint64_t v) {
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
    return buf;
}

// Whether `name` is "<label>-<16 hex digits>.navmesh": a file of this label
// (and not of a longer label that happens to start the same).
bool IsFileOfLabel(const std::string& name, const std::string& label) {
    const std::string ext = ".navmesh";
    // For the label "cave" this is 4 + 1 + 16 + 8 = 29. Checking the length first keeps the
    // indexing below in range.
    if (name.size() != label.size() + 1 + 16 + ext.size()) return false;
    if (name.compare(0, label.size(), label) != 0 || name[label.size()] != '-') return false;
    if (name.compare(name.size() - ext.size(), ext.size(), ext) != 0) return false;
    for (size_t i = label.size() + 1; i < label.size() + 17; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(name[i]))) return false;
    return true;
}

void Ignore(const fs::path& file, const std::string& why) {
    Log::Warning("navigation: ignoring the mesh cache file " + file.string() + ": " + why +
                 "; the mesh is baked anew and the file replaced");
}
}  // namespace

fs::path NavMeshCache::FileFor(std::string_view label, uint64_t key) const {
    return folder_ / (SafeLabel(label) + "-" + Hex(key) + ".navmesh");
}

bool NavMeshCache::Read(std::string_view label, uint64_t key, std::vector<unsigned char>& blob) const {
    blob.clear();
    if (folder_.empty()) return false;
    fs::path file = FileFor(label, key);
    std::error_code ec;
    // A missing file is the normal case on a first start, so it gives no warning.
    if (!fs::is_regular_file(file, ec)) return false;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        Ignore(file, "it cannot be opened");
        return false;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        Ignore(file, "reading it failed");
        return false;
    }
    FileHeader h;
    if (bytes.size() < sizeof h) {
        Ignore(file, "it is shorter than its header (" + std::to_string(bytes.size()) + " bytes)");
        return false;
    }
    // Copied rather than cast, since the byte buffer need not be aligned for the header's 64-bit
    // fields.
    std::memcpy(&h, bytes.data(), sizeof h);
    if (std::memcmp(h.magic, kMagic, sizeof kMagic) != 0) {
        Ignore(file, "it is not a navigation mesh cache file");
        return false;
    }
    if (h.format != kFormat || h.headerSize != sizeof h) {
        Ignore(file, "it is of format " + std::to_string(h.format) + ", not " + std::to_string(kFormat));
        return false;
    }
    // The key is in the file name as well; this catches a file that was renamed or copied.
    if (h.key != key) {
        Ignore(file, "it was made for other geometry (key " + Hex(h.key) + ")");
        return false;
    }
    // Cannot wrap below zero, because shorter files were turned away above. A file of 1000 bytes
    // holds 960 of mesh.
    uint64_t payload = bytes.size() - sizeof h;
    if (h.payloadSize > kMaxPayload || h.payloadSize != payload) {
        Ignore(file, "it holds " + std::to_string(payload) + " bytes of mesh where its header says " +
                         std::to_string(h.payloadSize) + " (truncated?)");
        return false;
    }
    // Comes after the size check, so the hash covers exactly the bytes the header describes.
    if (NavMeshData::HashBytes(bytes.data() + sizeof h, payload) != h.payloadHash) {
        Ignore(file, "its checksum does not match (damaged)");
        return false;
    }
    blob.assign(bytes.begin() + sizeof h, bytes.end());
    return true;
}

// A false result loses nothing but time, as the caller still holds the mesh. The old files are
// deleted last, so a failed write leaves them in place.
bool NavMeshCache::Write(std::string_view label, uint64_t key, const std::vector<unsigned char>& blob) const {
    if (folder_.empty()) return false;
    fs::path file = FileFor(label, key);
    auto fail = [&](const std::string& why) {
        Log::Warning("navigation: cannot keep the mesh in " + file.string() + ": " + why +
                     "; it will be baked again on the next start");
        return false;
    };
    std::error_code ec;
    fs::create_directories(folder_, ec);
    if (ec) return fail("the folder cannot be made (" + ec.message() + ")");

    FileHeader h{};
    std::memcpy(h.magic, kMagic, sizeof kMagic);
    h.format = kFormat;
    h.headerSize = sizeof h;
    h.key = key;
    h.payloadSize = blob.size();
    h.payloadHash = NavMeshData::HashBytes(blob.data(), blob.size());

    // A temporary of this process's own: two games starting at once never
    // write into the same one.
#if SANDBOX_NAV_HAVE_GETPID
    fs::path temp = file.string() + ".tmp-" + std::to_string(static_cast<long long>(::getpid()));
#else
    fs::path temp = file.string() + ".tmp";
#endif
    std::FILE* f = std::fopen(temp.string().c_str(), "wb");
    if (!f) return fail(std::string("the file cannot be created (") + std::strerror(errno) + ")");
    // The empty case is split off because fwrite returns 0 for a size of 0, which would look like
    // a failure.
    bool ok = std::fwrite(&h, sizeof h, 1, f) == 1 &&
              (blob.empty() || std::fwrite(blob.data(), blob.size(), 1, f) == 1) && std::fflush(f) == 0;
    // Saved at once, since closing and removing the file can overwrite errno.
    int err = errno;
    // fclose stands first so that it runs even after a failed write. It can also report an error
    // of its own, which counts as a failure.
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        fs::remove(temp, ec);
        return fail(std::string("writing failed (") + std::strerror(err) + ")");
    }
    // The temporary lies in the same folder, so this is a rename within one file system: a reader
    // finds the old file or the finished one, not a half-written one.
    fs::rename(temp, file, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(temp, ignored);
        return fail("the finished file cannot be put in place (" + ec.message() + ")");
    }

    // The label's older meshes will never be asked for again.
    const std::string safe = SafeLabel(label);
    const std::string keep = file.filename().string();
    // An error here just ends the clean-up; the new mesh is already in place, so the result is
    // still true.
    for (fs::directory_iterator it(folder_, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        // Temporaries do not end in .navmesh, so one that another process is still writing is left
        // alone.
        if (name != keep && IsFileOfLabel(name, safe)) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
    return true;
}

#pragma once
// Baked navigation meshes kept on disk, so a level whose static geometry has
// not changed loads its mesh instead of baking it again.
//
// One file per label (the scene's id) and key (NavMeshData::Key):
//   <folder>/<label>-<key in hex>.navmesh
// A file starts with a small header (magic, format, key, payload size,
// payload checksum) followed by the packed Detour tile. A new file for a
// label replaces that label's older ones.
//
// Error tier: content. A file that is unreadable, truncated, damaged or made
// for another key is ignored with a warning naming it (the caller bakes and
// writes a fresh one); a folder that cannot be written logs a warning and the
// mesh is simply not kept. Writes are atomic: a temporary file in the same
// folder is written, flushed and renamed over the old one, so readers see an
// old whole file or a new whole one. The file is not synced to the disk: the
// cache can always be baked again, and a file torn by a power cut fails its
// size or checksum test and is replaced, so start-up never waits for storage.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

class NavMeshCache {
public:
    explicit NavMeshCache(std::filesystem::path folder) : folder_(std::move(folder)) {}

    const std::filesystem::path& Folder() const { return folder_; }
    std::filesystem::path FileFor(std::string_view label, uint64_t key) const;

    // Fills `blob` with the tile stored for this label and key. False when
    // there is none (quietly) or the file is bad (with a warning).
    bool Read(std::string_view label, uint64_t key, std::vector<unsigned char>& blob) const;
    // Stores the tile; false (with a warning) when it could not be written.
    bool Write(std::string_view label, uint64_t key, const std::vector<unsigned char>& blob) const;

private:
    std::filesystem::path folder_;
};

#pragma once
// A minimal WAV (RIFF, 16-bit PCM) writer and reader, for dumping clips and
// mixes to listen to or to inspect with other tools. Failures return false
// with the reason; nothing throws.
#include <filesystem>
#include <string>
#include <vector>

// Writes `samples` (interleaved when channels is 2, clamped to [-1, 1]).
bool WriteWav(const std::filesystem::path& file, const std::vector<float>& samples, int channels, int sampleRate,
              std::string& error);
// Reads a 16-bit PCM file written by WriteWav (or any plain one like it).
bool ReadWav(const std::filesystem::path& file, std::vector<float>& samples, int& channels, int& sampleRate,
             std::string& error);

/*
 * Converts between float samples and the bytes of a 16-bit PCM WAV. The writer builds the whole
 * file in memory, sizes first, and hands it to the stream in one piece; the reader loads the whole
 * file and walks its chunks until a format chunk is followed by a data chunk. Both go through
 * helpers that shift bytes low end first, so the host's byte order does not matter. Full scale is
 * 32767 in both directions.
 */
#include "platform/audio/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>

namespace {
void Put16(std::vector<char>& b, uint16_t v) {
    b.push_back(static_cast<char>(v & 0xff));
    b.push_back(static_cast<char>(v >> 8));
}
void Put32(std::vector<char>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}
uint32_t Get32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
}  // namespace

bool WriteWav(const std::filesystem::path& file, const std::vector<float>& samples, int channels, int sampleRate,
              std::string& error) {
    if (channels < 1 || channels > 2 || sampleRate <= 0) {
        error = "WAV: bad format (" + std::to_string(channels) + " channels, " + std::to_string(sampleRate) + " Hz)";
        return false;
    }
    // samples.size() already counts the values of both channels, so only the two bytes per value
    // are multiplied in.
    uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<char> b;
    b.reserve(44 + dataBytes);
    for (char c : {'R', 'I', 'F', 'F'}) b.push_back(c);
    // The RIFF size leaves out its own eight-byte header: 100 mono samples make 200 data bytes, a
    // size of 236 and a file of 244.
    Put32(b, 36 + dataBytes);
    for (char c : {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '}) b.push_back(c);
    Put32(b, 16);
    Put16(b, 1);  // PCM
    Put16(b, static_cast<uint16_t>(channels));
    Put32(b, static_cast<uint32_t>(sampleRate));
    // Bytes per second, then bytes per frame: 48000 Hz stereo gives 192000 and 4.
    Put32(b, static_cast<uint32_t>(sampleRate * channels * 2));
    Put16(b, static_cast<uint16_t>(channels * 2));
    Put16(b, 16);
    for (char c : {'d', 'a', 't', 'a'}) b.push_back(c);
    Put32(b, dataBytes);
    for (float s : samples) {
        // NaN and infinity become silence, and the clamp keeps the rounded value within
        // -32767..32767, so the cast to 16 bits cannot wrap.
        float c = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        Put16(b, static_cast<uint16_t>(static_cast<int16_t>(std::lround(c * 32767.0f))));
    }
    std::ofstream out(file, std::ios::binary);
    if (!out || !out.write(b.data(), static_cast<std::streamsize>(b.size()))) {
        error = "WAV: cannot write " + file.string();
        return false;
    }
    return true;
}

bool ReadWav(const std::filesystem::path& file, std::vector<float>& samples, int& channels, int& sampleRate,
             std::string& error) {
    std::ifstream in(file, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) || std::memcmp(b.data() + 8, "WAVE", 4)) {
        error = "WAV: " + file.string() + " is not a RIFF/WAVE file";
        return false;
    }
    bool haveFormat = false;
    for (size_t p = 12; p + 8 <= b.size();) {
        uint32_t size = Get32(&b[p + 4]);
        size_t body = p + 8;
        // A chunk that claims more bytes than the file holds ends the walk, which then reports the
        // error below.
        if (body + size > b.size()) break;
        // The 16-byte minimum keeps the field reads below, the last at body + 14, inside the
        // chunk.
        if (!std::memcmp(&b[p], "fmt ", 4) && size >= 16) {
            if (Get16(&b[body]) != 1 || Get16(&b[body + 14]) != 16) {
                error = "WAV: " + file.string() + " is not 16-bit PCM";
                return false;
            }
            // These are stored before any data is found, so a call that fails later may still have
            // changed them; samples changes only on success.
            channels = Get16(&b[body + 2]);
            sampleRate = static_cast<int>(Get32(&b[body + 4]));
            haveFormat = true;
        } else if (!std::memcmp(&b[p], "data", 4) && haveFormat) {
            // Halving drops an odd last byte. Stereo values stay interleaved.
            samples.resize(size / 2);
            for (size_t i = 0; i < samples.size(); ++i)
                samples[i] = static_cast<int16_t>(Get16(&b[body + 2 * i])) / 32767.0f;
            return true;
        }
        // Chunks are padded to an even length that their size does not include: a body of 5 bytes
        // advances by 6.
        p = body + size + (size & 1);
    }
    error = "WAV: " + file.string() + " has no format or data chunk";
    return false;
}

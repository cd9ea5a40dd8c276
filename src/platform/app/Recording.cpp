/*
 * Converts a Recording to a compact byte string and back, and moves those bytes to and from files.
 * Writer appends primitive values to a string and Reader takes them back in the same order, so the
 * encoding and decoding functions must change together, along with the version number. Frames are
 * stored as differences: a flag byte tells which of frame time, screen and events follow. Decoding
 * fills a local Recording and hands it over only after the structure, the length and the checksum
 * have all passed.
 */
#include "Recording.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

constexpr char kMagic[6] = {'S', 'B', 'X', 'R', 'E', 'C'};
constexpr uint8_t kTrailer = 'E';
// Frame flags.
constexpr uint8_t kSameDt = 1, kScreen = 2, kEvents = 4;

// FNV-1a over the first n bytes: XOR the byte in, then multiply. The unsigned cast matters, since
// a negative char would otherwise spread its sign into the upper bits and make the sum differ
// between platforms.
uint64_t Checksum(const std::string& bytes, size_t n) {
    uint64_t h = 0xcbf29ce484222325ull;
    for (size_t i = 0; i < n; ++i) {
        h ^= static_cast<unsigned char>(bytes[i]);
        h *= 0x100000001b3ull;
    }
    return h;
}

class Writer {
public:
    void U8(uint8_t v) { out.push_back(static_cast<char>(v)); }
    // Lowest byte first whatever the machine's byte order: 0x01020304 in 4 bytes is written as 04
    // 03 02 01.
    void Fixed(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    // Seven bits per byte, lowest group first, with the top bit set while more follow: 300 becomes
    // AC 02, and values under 128 take one byte.
    void Var(uint64_t v) {
        while (v >= 0x80) {
            U8(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        U8(static_cast<uint8_t>(v));
    }
    // Zigzag mapping, so small negative numbers stay short: 0, -1, 1, -2 become 0, 1, 2, 3.
    // Without it -1 would take ten bytes.
    void Signed(int64_t v) { Var((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    // Stores the bit pattern, so the value comes back exactly, with no rounding through text.
    void Float(float f) {
        uint32_t bits;
        std::memcpy(&bits, &f, sizeof bits);
        Fixed(bits, 4);
    }
    void Text(const std::string& s) {
        Var(s.size());
        out += s;
    }
    std::string out;
};

// Reads with bounds checks; the first failure sticks and names what was being read.
class Reader {
public:
    // Keeps a reference to the string, which must outlive the Reader.
    explicit Reader(const std::string& b, size_t end) : bytes_(b), end_(end) {}
    bool Ok() const { return ok_; }
    size_t Left() const { return end_ - at_; }
    size_t At() const { return at_; }
    // A failed read returns 0, which is also a valid byte, so callers have to ask Ok() before they
    // trust a value.
    uint8_t U8() {
        if (!ok_ || at_ >= end_) return Fail();
        return static_cast<uint8_t>(bytes_[at_++]);
    }
    uint64_t Fixed(int bytes) {
        uint64_t v = 0;
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(U8()) << (8 * i);
        return v;
    }
    uint64_t Var() {
        uint64_t v = 0;
        // Shifts run from 0 to 63, so ten bytes at most; a tenth byte that still announces another
        // one is a failure.
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b = U8();
            if (!ok_) return 0;
            v |= static_cast<uint64_t>(b & 0x7f) << shift;
            if (!(b & 0x80)) return v;
        }
        return Fail();
    }
    int64_t Signed() {
        uint64_t v = Var();
        // Undoes the zigzag: 3 gives 1 ^ -1, which is -2.
        return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1);
    }
    float Float() {
        uint32_t bits = static_cast<uint32_t>(Fixed(4));
        float f;
        std::memcpy(&f, &bits, sizeof f);
        return f;
    }
    std::string Text() {
        uint64_t n = Var();
        // The length is compared with what is left rather than added to the position, so a huge
        // damaged length cannot overflow the test.
        if (!ok_ || n > Left()) {
            Fail();
            return {};
        }
        std::string s = bytes_.substr(at_, n);
        at_ += n;
        return s;
    }
    // A count of items each at least `minBytes` long must fit in what is left.
    uint64_t Count(size_t minBytes) {
        uint64_t n = Var();
        // Callers resize vectors by this count, so the limit stops a damaged file from demanding a
        // vast allocation. Dividing avoids the overflow that n * minBytes could have.
        if (ok_ && n > Left() / minBytes) Fail();
        return ok_ ? n : 0;
    }

private:
    uint8_t Fail() {
        ok_ = false;
        return 0;
    }
    const std::string& bytes_;
    size_t end_;
    size_t at_ = 0;
    bool ok_ = true;
};

// Writes the kind and then only the fields that kind uses. ReadEvent() has to read the same fields
// in the same order, as nothing in the bytes marks where an event ends.
void WriteEvent(Writer& w, const InputEvent& e) {
    using K = InputEvent::Kind;
    w.U8(static_cast<uint8_t>(e.kind));
    switch (e.kind) {
        case K::KeyDown:
        case K::KeyUp: w.Text(e.key); break;
        case K::MouseMove:
            w.Float(e.position.x);
            w.Float(e.position.y);
            break;
        case K::MouseButtonDown:
        case K::MouseButtonUp:
            w.Signed(e.button);
            w.Float(e.position.x);
            w.Float(e.position.y);
            break;
        case K::MouseWheel:
            w.Float(e.wheel.x);
            w.Float(e.wheel.y);
            break;
        case K::FingerDown:
        case K::FingerMove:
        case K::FingerUp:
            w.Signed(e.finger);
            w.Float(e.position.x);
            w.Float(e.position.y);
            break;
        case K::GamepadAxis:
            w.Signed(e.axis);
            w.Float(e.value);
            break;
        case K::GamepadButtonDown:
        case K::GamepadButtonUp: w.Signed(e.button); break;
    }
}

bool ReadEvent(Reader& r, InputEvent& e) {
    using K = InputEvent::Kind;
    uint8_t kind = r.U8();
    // Refuses values above GamepadButtonUp before the cast; a new kind with a higher value needs
    // this bound raised.
    if (!r.Ok() || kind > static_cast<uint8_t>(K::GamepadButtonUp)) return false;
    e = {};
    e.kind = static_cast<K>(kind);
    switch (e.kind) {
        case K::KeyDown:
        case K::KeyUp: e.key = r.Text(); break;
        case K::MouseMove:
            e.position.x = r.Float();
            e.position.y = r.Float();
            break;
        case K::MouseButtonDown:
        case K::MouseButtonUp:
            e.button = static_cast<int>(r.Signed());
            e.position.x = r.Float();
            e.position.y = r.Float();
            break;
        case K::MouseWheel:
            e.wheel.x = r.Float();
            e.wheel.y = r.Float();
            break;
        case K::FingerDown:
        case K::FingerMove:
        case K::FingerUp:
            e.finger = static_cast<int>(r.Signed());
            e.position.x = r.Float();
            e.position.y = r.Float();
            break;
        case K::GamepadAxis:
            e.axis = static_cast<int>(r.Signed());
            e.value = r.Float();
            break;
        case K::GamepadButtonDown:
        case K::GamepadButtonUp: e.button = static_cast<int>(r.Signed()); break;
    }
    return r.Ok();
}

}  // namespace

std::string EncodeRecording(const Recording& rec) {
    Writer w;
    w.out.append(kMagic, sizeof kMagic);
    // Fixed width and directly after the magic, so a reader can find the version before it knows
    // the rest of the layout.
    w.Fixed(Recording::kVersion, 4);
    w.Var(rec.seed);
    w.Text(rec.scene);
    w.Signed(rec.buildIndex);
    w.Signed(rec.width);
    w.Signed(rec.height);
    w.Float(rec.dpi);
    w.U8(static_cast<uint8_t>((rec.touchScreen ? 1 : 0) | (rec.windowed ? 2 : 0)));
    w.Text(rec.scenario);
    w.Text(rec.prefs);
    w.Var(rec.frames.size());
    // Matches no real frame time, so the first frame normally writes its own. The decoder must
    // start from the same value.
    float lastDt = -1.0f;
    for (const RecordedFrame& f : rec.frames) {
        // Compared as bits, not as numbers, because a replay needs the identical float: 0.0 and
        // -0.0 count as different here.
        uint32_t a, b;
        std::memcpy(&a, &f.dt, 4);
        std::memcpy(&b, &lastDt, 4);
        uint8_t flags = static_cast<uint8_t>((a == b ? kSameDt : 0) | (f.screenChanged ? kScreen : 0) |
                                             (f.events.empty() ? 0 : kEvents));
        // A frame with an unchanged time, no screen change and no events ends after this byte.
        w.U8(flags);
        if (!(flags & kSameDt)) w.Float(f.dt);
        lastDt = f.dt;
        if (flags & kScreen) {
            w.Signed(f.width);
            w.Signed(f.height);
            w.Float(f.dpi);
        }
        if (flags & kEvents) {
            w.Var(f.events.size());
            for (const InputEvent& e : f.events) WriteEvent(w, e);
        }
    }
    w.U8(kTrailer);
    w.Fixed(rec.endHash, 8);
    w.Signed(rec.endObjects);
    // The sum is computed before Fixed() appends to the string, so it covers everything up to but
    // not including itself.
    w.Fixed(Checksum(w.out, w.out.size()), 8);
    return w.out;
}

bool DecodeRecording(const std::string& bytes, Recording& out, std::string& error) {
    if (bytes.size() < sizeof kMagic + 4 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        error = "not a recording (it does not start with the SBXREC header)";
        return false;
    }
    Reader r(bytes, bytes.size());
    for (size_t i = 0; i < sizeof kMagic; ++i) r.U8();
    uint32_t version = static_cast<uint32_t>(r.Fixed(4));
    // Tested before any other field is read, since the layout that follows is only known for this
    // version.
    if (version != Recording::kVersion) {
        error = "a recording of format version " + std::to_string(version) + ", but this build reads version " +
                std::to_string(Recording::kVersion) + " only";
        return false;
    }
    auto cut = [&](const std::string& where) {
        error = "cut short or damaged: it ends or breaks off " + where;
        return false;
    };
    Recording rec;
    rec.seed = static_cast<uint32_t>(r.Var());
    rec.scene = r.Text();
    rec.buildIndex = static_cast<int>(r.Signed());
    rec.width = static_cast<int>(r.Signed());
    rec.height = static_cast<int>(r.Signed());
    rec.dpi = r.Float();
    uint8_t flags = r.U8();
    rec.touchScreen = flags & 1;
    rec.windowed = flags & 2;
    rec.scenario = r.Text();
    rec.prefs = r.Text();
    // A frame takes at least its flag byte, hence the minimum of 1.
    uint64_t frames = r.Count(1);
    if (!r.Ok()) return cut("in its start block");
    rec.frames.resize(frames);
    float lastDt = -1.0f;
    for (uint64_t i = 0; i < frames; ++i) {
        RecordedFrame& f = rec.frames[i];
        uint8_t ff = r.U8();
        // An unknown bit could mean extra data of unknown length, after which the rest would be
        // misread.
        if (ff & ~(kSameDt | kScreen | kEvents)) return cut("in frame " + std::to_string(i + 1) + " (unknown flags)");
        // If the first frame claims the same time as the one before, it gets -1 and is refused by
        // the check at the end of the loop.
        f.dt = (ff & kSameDt) ? lastDt : r.Float();
        lastDt = f.dt;
        if (ff & kScreen) {
            f.screenChanged = true;
            f.width = static_cast<int>(r.Signed());
            f.height = static_cast<int>(r.Signed());
            f.dpi = r.Float();
        }
        if (ff & kEvents) {
            uint64_t n = r.Count(1);
            f.events.resize(n);
            for (uint64_t k = 0; k < n && r.Ok(); ++k)
                if (!ReadEvent(r, f.events[k]))
                    return cut("in frame " + std::to_string(i + 1) + " of " + std::to_string(frames) + " (event " +
                               std::to_string(k + 1) + ")");
        }
        // Written as a negated >= so that NaN is refused along with negative times.
        if (!r.Ok() || !(f.dt >= 0.0f))
            return cut("in frame " + std::to_string(i + 1) + " of " + std::to_string(frames));
    }
    if (r.U8() != kTrailer || !r.Ok()) return cut("after its " + std::to_string(frames) + " frames (no end block)");
    rec.endHash = r.Fixed(8);
    rec.endObjects = static_cast<int>(r.Signed());
    // Marks the end of the summed bytes, so it has to be taken before the checksum itself is read.
    size_t summed = r.At();
    uint64_t sum = r.Fixed(8);
    if (!r.Ok()) return cut("in its end block");
    if (r.Left() != 0) {
        error = "damaged: " + std::to_string(r.Left()) + " bytes follow its end block";
        return false;
    }
    // Comes last so that structural damage is reported by the place where it shows; this catches
    // changes that still parse, such as a flipped bit in a coordinate.
    if (sum != Checksum(bytes, summed)) {
        error = "damaged: its checksum does not match its contents";
        return false;
    }
    out = std::move(rec);
    return true;
}

bool WriteRecording(const std::filesystem::path& file, const Recording& rec, std::string& error) {
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    std::string bytes = EncodeRecording(rec);
    if (f) f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a full disk can show up only here; the stream is tested again
    // afterwards for that reason.
    if (f) f.close();
    if (!f) {
        error = file.string() + ": cannot write the recording there";
        return false;
    }
    return true;
}

bool ReadRecording(const std::filesystem::path& file, Recording& rec, std::string& error) {
    std::error_code ec;
    // The error_code overload reports failure as false instead of throwing; directories are
    // refused too.
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = file.string() + ": no such recording (not a readable file)";
        return false;
    }
    std::ifstream f(file, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    // Tests the file stream, not the string stream. An empty file passes here and is refused by
    // DecodeRecording() for its missing header.
    if (!f) {
        error = file.string() + ": cannot read it";
        return false;
    }
    std::string why;
    if (!DecodeRecording(ss.str(), rec, why)) {
        error = file.string() + ": " + why;
        return false;
    }
    return true;
}

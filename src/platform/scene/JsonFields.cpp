/*
 * Turns a caller's fields into JSON and back, with the same visit function driving a Reader in one
 * direction and a Writer in the other. ParseJsonText builds the tree first and swaps numbers too
 * large for a double for marked strings, which the Reader later refuses under the field's own
 * path. Nested records and list elements get Readers of their own that share one JsonReadContext,
 * and with it one running count of refusals. Content of the wrong kind ends the read by exception,
 * while a value that is merely out of bounds is logged and skipped.
 */
#include "JsonFields.h"

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <optional>
#include <set>

#include "platform/log/Log.h"
#include "platform/log/Utf8.h"

#include "platform/scene/Assets.h"
#include "platform/scene/SceneObject.h"
#include "platform/scene/Types.h"

using nlohmann::json;

// The demangler allocates its result with malloc, hence the free, which also accepts the null left
// by a failure. A name it cannot decode comes back as it was given.
std::string ReadableTypeName(const char* mangled) {
    int status = 0;
    char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = (status == 0 && d) ? d : mangled;
    std::free(d);
    return out;
}

// Widening a float directly would expose its rounding error: 0.1f becomes 0.10000000149011612.
// Going through the shortest float text, "0.1", and parsing that as a double gives 0.1 instead.
// JSON has no infinity or NaN, so those become 0.
double FloatForJson(float f) {
    if (!std::isfinite(f)) return 0.0;
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, f);
    *r.ptr = '\0';
    // to_chars writes no terminator, so the one set just above is what lets strtod stop at the end
    // of the number.
    return std::strtod(buf, nullptr);
}

namespace {
// Placeholders for numbers beyond double range start with a byte no
// authored text holds.
constexpr std::string_view kHugePrefix = "\x01number:";

bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E'; }
}  // namespace

// Recognises a placeholder by its prefix alone, so it must be asked before a string is accepted as
// text. `text` is left untouched when the answer is false.
bool IsOutOfRangeNumber(const json& v, std::string* text) {
    if (!v.is_string()) return false;
    const std::string& s = v.get_ref<const std::string&>();
    if (s.compare(0, kHugePrefix.size(), kHugePrefix) != 0) return false;
    if (text) *text = s.substr(kHugePrefix.size());
    return true;
}

bool ParseJsonText(std::string_view text, json& out, std::string& error) {
    // One pass outside strings: measure the nesting and find the numbers a
    // double cannot hold, which the library would reject for the whole text.
    std::string patched;
    // End of the part of `text` already carried over into `patched`. It stays 0 until a number is
    // replaced, which is how the parse below knows whether it can use the original text.
    size_t copied = 0;
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            // Brackets and digits inside a string must not count, so the scan jumps to the closing
            // quote. A backslash skips the character after it, which keeps \" from ending the
            // string early. An unterminated string runs to the end of the text and is left for the
            // library to report.
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (c == '[' || c == '{') {
            if (++depth > kMaxJsonDepth) {
                error = "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels at byte " + std::to_string(i);
                return false;
            }
        } else if (c == ']' || c == '}') {
            // Stray closing brackets may take this below zero; only the upper limit matters here,
            // and the library judges whether the brackets match.
            --depth;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            size_t end = i;
            while (end < text.size() && IsNumberChar(text[end])) ++end;
            std::string_view token = text.substr(i, end - i);
            // Only an exponent or more than 308 digits can reach past a double.
            bool mayOverflow = token.size() > 308 || token.find_first_of("eE") != std::string_view::npos;
            // Only overflow is caught: 1e999 gives infinity, while 1e-999 gives 0 and stays as
            // written.
            if (mayOverflow && std::isinf(std::strtod(std::string(token).c_str(), nullptr))) {
                patched.append(text.substr(copied, i - copied));
                patched += "\"\\u0001number:" + std::string(token) + "\"";
                copied = end;
            }
            // The loop's own increment then lands on the first byte after the number.
            i = end - 1;
        }
    }
    try {
        if (copied == 0) {
            out = json::parse(text);
        } else {
            patched.append(text.substr(copied));
            out = json::parse(patched);
        }
    } catch (const json::exception& e) {
        // The library quotes the bytes it last read, which may end inside a character.
        error = ValidUtf8(std::string("not valid JSON (") + e.what() + ")");
        return false;
    }
    return true;
}

namespace {
// Names the kind as an author would see it, so a placeholder counts as the number that was
// written, not as the string that now holds it.
const char* KindOf(const json& v) {
    switch (v.type()) {
        case json::value_t::null: return "null";
        case json::value_t::boolean: return "true or false";
        case json::value_t::string: return IsOutOfRangeNumber(v) ? "a number" : "a string";
        case json::value_t::array: return "an array";
        case json::value_t::object: return "an object";
        default: return "a number";
    }
}

// Assigns straight into the visited fields. An absent member leaves its field alone, a wrong kind
// throws through Fail or Expected, and an unacceptable value goes through Refused. The JSON tree
// is only pointed to, so it must outlive the Reader and stay unchanged meanwhile.
class Reader final : public FieldVisitor {
public:
    // Reads the members of an object.
    Reader(const json& obj, std::string path, JsonReadContext& ctx) : obj_(&obj), path_(std::move(path)), ctx_(ctx) {}
    // Reads one value (an element of a list), whatever name it is visited under.
    static Reader ForValue(const json& value, std::string path, JsonReadContext& ctx) {
        Reader r(value, std::move(path), ctx);
        r.single_ = true;
        return r;
    }

    // Run this after the fields have been visited, since it compares against the names Member has
    // collected by then. A member whose value was refused still counts as known. The first unknown
    // one throws.
    void CheckUnknown(std::initializer_list<std::string_view> reserved) const {
        if (!ctx_.strict || single_) return;
        for (auto it = obj_->begin(); it != obj_->end(); ++it) {
            if (seen_.count(it.key())) continue;
            bool isReserved = false;
            for (auto r : reserved) isReserved |= r == it.key();
            if (!isReserved) Fail(it.key(), "unknown field");
        }
    }

    void Visit(std::string_view n, bool& v) override {
        if (auto* m = Member(n)) {
            // Expected never returns, so the conversion after it only meets the right kind. The
            // other Visit methods lean on this too.
            if (!m->is_boolean()) Expected(n, "true or false", *m);
            v = m->get<bool>();
        }
    }
    // Narrowing the field's range to the limits of int first is what makes the cast lossless.
    void Visit(std::string_view n, int& v) override {
        if (auto* m = Member(n))
            if (auto w = Whole(n, *m, Narrowed(Range(), INT_MIN, INT_MAX))) v = static_cast<int>(*w);
    }
    void Visit(std::string_view n, int64_t& v) override {
        if (auto* m = Member(n))
            if (auto w = Whole(n, *m, Narrowed(Range(), -9223372036854775808.0, 9223372036854775807.0))) v = *w;
    }
    void Visit(std::string_view n, float& v) override {
        if (auto* m = Member(n))
            if (auto f = Number(n, *m, Range())) v = *f;
    }
    void Visit(std::string_view n, std::string& v) override {
        if (auto* m = Member(n)) {
            if (!m->is_string() || IsOutOfRangeNumber(*m)) Expected(n, "a string", *m);
            v = m->get<std::string>();
        }
    }
    // Names are tried first. A placeholder is stored as a string too, but it is sent on to Whole,
    // which refuses it as a number rather than as an unknown name.
    void VisitEnum(std::string_view n, EnumSlot& slot) override {
        auto* m = Member(n);
        if (!m) return;
        if (m->is_string() && !IsOutOfRangeNumber(*m)) {
            const std::string& name = m->get_ref<const std::string&>();
            long i = slot.IndexOf(name);
            if (i < 0) Refused(n, "\"" + name + "\" is not one of " + Choices(slot));
            else slot.Set(slot.ValueAt(static_cast<size_t>(i)));
            return;
        }
        if (!m->is_number() && !IsOutOfRangeNumber(*m)) Expected(n, "one of " + Choices(slot), *m);
        // Stored as a number by an older writer: only a number of one of the choices.
        auto w = Whole(n, *m, {});
        if (!w) return;
        if (slot.IndexOf(*w) < 0) Refused(n, std::to_string(*w) + " is not one of " + Choices(slot));
        else slot.Set(*w);
    }
    void Refused(std::string_view n, const std::string& why) override {
        // VisitList compares this count before and after an element to learn whether anything
        // inside it was refused, so a refusal that skips this method would go unnoticed there.
        ++ctx_.refusals;
        Log::Warning(ctx_.file + ": " + Path(n) + ": " + why + "; the field keeps its value");
    }
    void Visit(std::string_view n, Vector2& v) override {
        if (auto* m = Member(n)) {
            float f[2];
            if (Floats(n, *m, f, 2, 2, "xy")) v = {f[0], f[1]};
        }
    }
    void Visit(std::string_view n, Vector3& v) override {
        if (auto* m = Member(n)) {
            float f[3];
            if (Floats(n, *m, f, 3, 3, "xyz")) v = {f[0], f[1], f[2]};
        }
    }
    void Visit(std::string_view n, Vector4& v) override {
        if (auto* m = Member(n)) {
            float f[4];
            if (Floats(n, *m, f, 4, 4, "xyzw")) v = {f[0], f[1], f[2], f[3]};
        }
    }
    void Visit(std::string_view n, Quaternion& v) override {
        if (auto* m = Member(n)) {
            // Holds for components an object leaves out. {"x": 90} yields a count of 1, which
            // Floats raises to 3, so it is read as Euler(90, 0, 0); naming "w" makes the count 4
            // and selects the quaternion.
            float f[4] = {0, 0, 0, 1};
            int count = Floats(n, *m, f, 3, 4, "xyzw");
            if (count == 0) return;
            // Three numbers are Euler angles in degrees, four a quaternion.
            v = count == 3 ? Quaternion::Euler(f[0], f[1], f[2]) : Quaternion(f[0], f[1], f[2], f[3]).Normalized();
        }
    }
    void Visit(std::string_view n, Color& v) override {
        if (auto* m = Member(n)) {
            if (m->is_string()) {
                v = Hex(n, m->get<std::string>());
                return;
            }
            // Opaque unless a fourth number or "a" says otherwise.
            float f[4] = {0, 0, 0, 1};
            if (Floats(n, *m, f, 3, 4, "rgba")) v = {f[0], f[1], f[2], f[3]};
        }
    }
    void Visit(std::string_view n, LayerMask& v) override {
        auto* m = Member(n);
        if (!m) return;
        if (m->is_array()) {
            // Each name sets one bit, so layers 3 and 5 give 8 + 32 = 40. Repeated names change
            // nothing and an empty array gives an empty mask. The mask is assigned only once all
            // names are known.
            uint32_t bits = 0;
            for (auto& e : *m) {
                if (!e.is_string()) Expected(n, "an array of layer names", *m);
                int l = LayerMask::NameToLayer(e.get<std::string>());
                if (l < 0) Fail(n, "unknown layer \"" + e.get<std::string>() + "\"");
                bits |= 1u << l;
            }
            v = LayerMask(bits);
        } else if (auto w = Whole(n, *m, {0, 4294967295.0})) {
            v = LayerMask(static_cast<uint32_t>(*w));
        }
    }
    void Visit(std::string_view n, Rect& v) override {
        if (auto* m = Member(n)) {
            // Sides an object does not name stay 0: {"width": 10, "height": 5} becomes (0, 0, 10,
            // 5). One refused number leaves the whole rectangle as it was.
            float f[4] = {0, 0, 0, 0};
            if (m->is_object()) {
                const char* keys[] = {"x", "y", "width", "height"};
                for (int i = 0; i < 4; ++i) {
                    if (!m->contains(keys[i])) continue;
                    auto x = Number(n, (*m)[keys[i]], {});
                    if (!x) return;
                    f[i] = *x;
                }
            } else if (!Floats(n, *m, f, 4, 4, "")) {
                return;
            }
            v = {f[0], f[1], f[2], f[3]};
        }
    }
    void VisitRef(std::string_view n, RefSlot& slot) override {
        auto* m = Member(n);
        if (!m) return;
        // Tested before the resolver, so an explicit null clears the reference even where
        // references are not allowed.
        if (m->is_null()) {
            slot.Set(nullptr);
            return;
        }
        if (!m->is_string()) Expected(n, "an object path", *m);
        if (!ctx_.resolveObject) Fail(n, "references to scene objects are not allowed here");
        // "Body/Head" names an object (or the reference's type on it);
        // "Body/Head:BoxCollider" the first component of that type on it.
        std::string full = m->get<std::string>();
        // Searching from the end lets an object path contain colons itself when a type follows:
        // "A:B:BoxCollider" means BoxCollider on "A:B".
        size_t colon = full.rfind(':');
        std::string p = colon == std::string::npos ? full : full.substr(0, colon);
        SceneObject* obj = ctx_.resolveObject(p);
        if (!obj) Fail(n, "no object at path \"" + p + "\"");
        if (colon != std::string::npos) {
            std::string type = full.substr(colon + 1);
            for (int i = 0; i < obj->ComponentCount(); ++i) {
                Component* c = obj->ComponentAt(i);
                if (Types::NameOf(*c) != type) continue;
                // Only the first component of the named type is tried; if the slot rejects it, the
                // read fails without looking further.
                if (!slot.Set(c)) Fail(n, "a " + type + " does not fit this reference");
                return;
            }
            Fail(n, "no " + type + " on object \"" + p + "\"");
        }
        Object* target = slot.FindOn(*obj);
        if (!target) Fail(n, "no " + ReadableTypeName(slot.TargetKind()) + " on object \"" + p + "\"");
        slot.Set(target);
    }
    void VisitAsset(std::string_view n, AssetSlot& slot) override {
        auto* m = Member(n);
        if (!m) return;
        // As with references, null is accepted even without an asset store.
        if (m->is_null()) {
            slot.Set(nullptr);
            return;
        }
        if (!m->is_string()) Expected(n, "an asset id", *m);
        if (!ctx_.assets) Fail(n, "asset references are not allowed here");
        std::string id = m->get<std::string>();
        std::string err;
        Asset* a = ctx_.assets->LoadAny(id, &err);
        if (!a) Fail(n, "missing asset \"" + id + "\" (" + err + ")");
        // The slot itself decides whether the loaded asset has the right type, and its answer must
        // be checked.
        if (!slot.Set(a)) Fail(n, "asset \"" + id + "\" is not a " + ReadableTypeName(slot.AssetType().name()));
    }
    void VisitList(std::string_view n, ListSlot& list) override {
        auto* m = Member(n);
        if (!m) return;
        if (!m->is_array()) Expected(n, "an array", *m);
        // Sized for the full array up front; elements that are left out are erased one by one
        // below.
        list.Resize(m->size());
        // `i` counts JSON elements and `at` list elements. If the second of three is refused in
        // lenient mode, it is erased at 1 and `at` stays there, so the third is read into position
        // 1. Messages use `i`, so they point at the element in the text.
        size_t at = 0;
        for (size_t i = 0; i < m->size(); ++i) {
            std::string elementPath = Path(n) + "/" + std::to_string(i);
            // The count is shared with nested Readers and never goes down, so a refusal deep
            // inside an inner list also drops the outer element that contains it. In strict mode
            // the element stays, with the refused field unchanged.
            int before = ctx_.refusals;
            Reader r = ForValue((*m)[i], elementPath, ctx_);
            list.VisitElement(at, r);
            if (!ctx_.strict && ctx_.refusals != before) {
                Log::Warning(ctx_.file + ": " + elementPath + ": left out, it could not be read whole");
                list.Erase(at);
            } else {
                ++at;
            }
        }
    }
    void VisitRecord(std::string_view n, RecordSlot& rec) override {
        auto* m = Member(n);
        if (!m) return;
        if (!m->is_object()) Expected(n, "an object", *m);
        Reader r(*m, Path(n), ctx_);
        rec.VisitFields(r);
        // Names reserved by the caller of ReadFields apply to the outermost object only, so a
        // nested record is checked against none.
        r.CheckUnknown({});
    }

private:
    // Null means the member is absent, which callers treat as nothing to do; a JSON null is
    // returned as a value. The name is noted even when absent. For a single value the name is
    // ignored and the value itself is returned.
    const json* Member(std::string_view n) {
        if (single_) return obj_;
        seen_.insert(std::string(n));
        auto it = obj_->find(n);
        return it == obj_->end() ? nullptr : &*it;
    }
    // Starting from an empty path, the third entry of "items" is "/items/2", and a field "size" in
    // it is "/items/2/size".
    std::string Path(std::string_view n) const { return single_ ? path_ : path_ + "/" + std::string(n); }
    // Ends the whole read. Fields visited earlier have already taken their new values and are not
    // put back.
    [[noreturn]] void Fail(std::string_view n, const std::string& what) const {
        throw ContentError{ctx_.file + ": " + Path(n) + ": " + what};
    }
    [[noreturn]] void Expected(std::string_view n, const std::string& what, const json& got) const {
        Fail(n, "expected " + what + ", got " + KindOf(got));
    }
    // The overlap of the field's range with the limits of its type: at least 0, narrowed to int,
    // becomes 0 to 2147483647.
    static FieldRange Narrowed(FieldRange r, double lo, double hi) {
        return {std::max(r.min, lo), std::min(r.max, hi)};
    }
    static std::string Shown(double x, bool whole) {
        if (whole) {
            // int64_t's ends round to +-2^63 as doubles.
            if (x >= 9223372036854775807.0) return std::to_string(INT64_MAX);
            if (x <= -9223372036854775808.0) return std::to_string(INT64_MIN);
            return std::to_string(static_cast<long long>(x));
        }
        char buf[32];
        auto res = std::to_chars(buf, buf + sizeof buf, x);
        return std::string(buf, res.ptr);
    }
    static std::string RangeText(const FieldRange& r, bool whole) {
        // A float's own limits go without saying; a whole number's are worth naming.
        bool lo = whole ? std::isfinite(r.min) : r.min > -FLT_MAX;
        bool hi = whole ? std::isfinite(r.max) : r.max < FLT_MAX;
        if (lo && hi) return Shown(r.min, whole) + " to " + Shown(r.max, whole);
        if (lo) return "at least " + Shown(r.min, whole);
        if (hi) return "at most " + Shown(r.max, whole);
        return "any number";
    }
    static std::string Choices(const EnumSlot& slot) {
        std::string out;
        for (size_t i = 0; i < slot.Count(); ++i) out += (i ? ", \"" : "\"") + std::string(slot.NameAt(i)) + "\"";
        return out;
    }
    // A number of the right kind that the field cannot take is refused (nullopt).
    std::optional<float> Number(std::string_view n, const json& v, const FieldRange& range) {
        std::string huge;
        if (IsOutOfRangeNumber(v, &huge)) {
            Refused(n, huge + " is beyond the range of numbers");
            return std::nullopt;
        }
        if (!v.is_number()) Expected(n, "a number", v);
        double d = v.get<double>();
        // Narrow first: a double beyond float range would become infinity.
        if (!(std::fabs(d) <= FLT_MAX)) {
            Refused(n, v.dump() + " is beyond the range of a float");
            return std::nullopt;
        }
        float f = static_cast<float>(d);
        // The range is tested on the float that will be stored, not on the double that was read.
        if (!range.Contains(f)) {
            Refused(n, v.dump() + " is outside the field's range (" + RangeText(range, false) + ")");
            return std::nullopt;
        }
        return f;
    }
    // The double `d` serves only to compare with the bounds; the result comes from the integer, so
    // 9007199254740993, which no double can hold, survives intact.
    std::optional<int64_t> Whole(std::string_view n, const json& v, const FieldRange& range) {
        std::string huge;
        if (IsOutOfRangeNumber(v, &huge)) {
            Refused(n, huge + " is beyond the range of numbers");
            return std::nullopt;
        }
        if (!v.is_number()) Expected(n, "a whole number", v);
        // Every bound a field can have is exact as a double (int64_t's ends
        // round to +-2^63, which the checks below keep out).
        double d;
        int64_t value = 0;
        bool fits = true;  // in int64_t at all
        // Must come before the integer test, which is true for unsigned values too. The parser
        // stores 5 as unsigned, -5 as signed and 5.0 as floating point, so the last branch accepts
        // 5.0 and refuses 2.5.
        if (v.is_number_unsigned()) {
            uint64_t u = v.get<uint64_t>();
            fits = u <= static_cast<uint64_t>(INT64_MAX);
            value = fits ? static_cast<int64_t>(u) : 0;
            d = static_cast<double>(u);
        } else if (v.is_number_integer()) {
            value = v.get<int64_t>();
            d = static_cast<double>(value);
        } else {
            d = v.get<double>();
            if (std::floor(d) != d) {
                Refused(n, v.dump() + " is not a whole number");
                return std::nullopt;
            }
            // The upper end is exclusive because 2^63 is a double but not an int64_t, and casting
            // it would be undefined.
            fits = d >= -9223372036854775808.0 && d < 9223372036854775808.0;
            value = fits ? static_cast<int64_t>(d) : 0;
        }
        FieldRange r = Narrowed(range, -9223372036854775808.0, 9223372036854775807.0);
        // Comparing doubles is not enough: 9223372036854775808 equals the upper bound once that is
        // rounded to 2^63, and only `fits` keeps it out.
        bool inside = fits && d >= r.min && d <= r.max;
        if (!inside) {
            Refused(n, v.dump() + " is outside the field's range (" + RangeText(r, true) + ")");
            return std::nullopt;
        }
        return value;
    }
    // Reads an array of min..max numbers, or an object with the named
    // components; the count read, or 0 when a component was refused.
    int Floats(std::string_view n, const json& v, float* out, int min, int max, const char* keys) {
        if (v.is_array()) {
            int count = static_cast<int>(v.size());
            if (count < min || count > max)
                Fail(n, "expected " + std::to_string(min) + (min == max ? "" : " to " + std::to_string(max)) +
                            " numbers, got " + std::to_string(count));
            for (int i = 0; i < count; ++i) {
                auto f = Number(n, v[i], {});
                if (!f) return 0;
                out[i] = *f;
            }
            return count;
        }
        if (v.is_object() && keys[0]) {
            int count = 0;
            for (int i = 0; keys[i] && i < max; ++i) {
                std::string k(1, keys[i]);
                if (v.contains(k)) {
                    auto f = Number(n, v[k], {});
                    if (!f) return 0;
                    out[i] = *f;
                    // One past the last component present, not how many there are: {"x": 1, "z":
                    // 2} counts as 3.
                    count = i + 1;
                }
            }
            return std::max(count, min);
        }
        Expected(n, "an array of numbers", v);
    }
    // "#ff8000" gives 255/255, 128/255 and 0, with alpha 1 because the last pair is absent.
    Color Hex(std::string_view n, const std::string& s) const {
        auto hex = [&](size_t i) -> float {
            unsigned value = 0;
            auto r = std::from_chars(s.data() + i, s.data() + i + 2, value, 16);
            // The end pointer matters: in "1g" the first digit parses without error, but parsing
            // stops one character short.
            if (r.ec != std::errc() || r.ptr != s.data() + i + 2) Fail(n, "bad colour \"" + s + "\"");
            return value / 255.0f;
        };
        // The length is settled before any digits are read, which keeps each pair inside the
        // string.
        if (s.size() != 7 && s.size() != 9) Fail(n, "expected a colour as \"#rrggbb\" or \"#rrggbbaa\"");
        if (s[0] != '#') Fail(n, "bad colour \"" + s + "\"");
        return {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
    }

    const json* obj_;
    std::string path_;
    // Shared with nested Readers by reference, so their refusals add up in one place.
    JsonReadContext& ctx_;
    bool single_ = false;
    // Names asked for so far, present or not; used by CheckUnknown.
    std::set<std::string, std::less<>> seen_;
};

// The counterpart of Reader. With `single` set it writes one bare value into `out`, whatever name
// it is visited under; otherwise each field becomes a member of `out`, which must outlive the
// Writer.
class Writer final : public FieldVisitor {
public:
    explicit Writer(nlohmann::ordered_json& out, bool single = false) : out_(out), single_(single) {}
    void Visit(std::string_view n, bool& v) override { Slot(n) = v; }
    void Visit(std::string_view n, int& v) override { Slot(n) = v; }
    void Visit(std::string_view n, int64_t& v) override { Slot(n) = v; }
    void Visit(std::string_view n, float& v) override { Slot(n) = FloatForJson(v); }
    // A value without a name is written as its number. Reader takes a number back only if it
    // belongs to one of the choices.
    void VisitEnum(std::string_view n, EnumSlot& slot) override {
        long i = slot.IndexOf(slot.Get());
        if (i >= 0) Slot(n) = slot.NameAt(static_cast<size_t>(i));
        else Slot(n) = slot.Get();
    }
    void Visit(std::string_view n, std::string& v) override { Slot(n) = v; }
    void Visit(std::string_view n, Vector2& v) override { Obj(n, {{"x", v.x}, {"y", v.y}}); }
    void Visit(std::string_view n, Vector3& v) override { Obj(n, {{"x", v.x}, {"y", v.y}, {"z", v.z}}); }
    void Visit(std::string_view n, Vector4& v) override { Obj(n, {{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}}); }
    // Writing "w" every time matters: without it Reader would take the other three for Euler
    // angles.
    void Visit(std::string_view n, Quaternion& v) override { Obj(n, {{"x", v.x}, {"y", v.y}, {"z", v.z}, {"w", v.w}}); }
    void Visit(std::string_view n, Color& v) override { Obj(n, {{"r", v.r}, {"g", v.g}, {"b", v.b}, {"a", v.a}}); }
    // Written as the raw bits, which Reader accepts beside layer names.
    void Visit(std::string_view n, LayerMask& v) override { Slot(n) = v.value; }
    void Visit(std::string_view n, Rect& v) override {
        Obj(n, {{"x", v.x}, {"y", v.y}, {"width", v.width}, {"height", v.height}});
    }
    void VisitAsset(std::string_view n, AssetSlot& slot) override {
        Asset* a = slot.Get();
        Slot(n) = a ? nlohmann::ordered_json(a->Id()) : nlohmann::ordered_json(nullptr);
    }
    void VisitList(std::string_view n, ListSlot& list) override {
        nlohmann::ordered_json arr = nlohmann::ordered_json::array();
        for (size_t i = 0; i < list.Size(); ++i) {
            nlohmann::ordered_json item;
            // The element is visited like a field, but its value lands directly in `item`, so the
            // array holds bare values and not named members.
            Writer w(item, true);
            list.VisitElement(i, w);
            arr.push_back(std::move(item));
        }
        Slot(n) = std::move(arr);
    }
    void VisitRecord(std::string_view n, RecordSlot& rec) override {
        // Starts as an object so that a record without fields is written as {} and not as null.
        nlohmann::ordered_json obj = nlohmann::ordered_json::object();
        Writer w(obj);
        rec.VisitFields(w);
        Slot(n) = std::move(obj);
    }

private:
    // A new name is appended at the end, which gives the output its visit order; a name visited
    // twice keeps its place and takes the later value.
    nlohmann::ordered_json& Slot(std::string_view n) { return single_ ? out_ : out_[std::string(n)]; }
    void Obj(std::string_view n, std::initializer_list<std::pair<const char*, float>> parts) {
        nlohmann::ordered_json o = nlohmann::ordered_json::object();
        for (auto& [k, v] : parts) o[k] = FloatForJson(v);
        Slot(n) = std::move(o);
    }
    nlohmann::ordered_json& out_;
    bool single_;
};
}  // namespace

void ReadFields(const json& obj, const std::string& jsonPath, const VisitFn& visit, JsonReadContext& ctx,
                std::initializer_list<std::string_view> reserved) {
    // Reader looks members up by name and relies on this check having been made.
    if (!obj.is_object()) throw ContentError{ctx.file + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": expected an object"};
    Reader r(obj, jsonPath, ctx);
    try {
        visit(r);
    } catch (const nlohmann::json::exception& e) {
        // The reader checks kinds before it converts; this is the library's last word.
        throw ContentError{ctx.file + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": " + e.what()};
    } catch (const std::exception& e) {
        throw ContentError{ctx.file + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": " + e.what()};
    }
    // Only now is the list of visited names complete.
    r.CheckUnknown(reserved);
}

nlohmann::ordered_json WriteFields(const VisitFn& visit) {
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    Writer w(out);
    visit(w);
    return out;
}

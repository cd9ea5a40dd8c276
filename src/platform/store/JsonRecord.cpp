/*
 * Turns a record, given as a callback that visits its fields, into JSON text and back, and reports
 * bad content through the return value and an optional message.
 */
#include "JsonRecord.h"

#include "platform/log/Utf8.h"
#include "platform/scene/Assets.h"
#include "platform/scene/JsonFields.h"

std::string RecordToJson(const VisitFn& visit) { return WriteFields(visit).dump(); }

bool RecordFromJson(std::string_view text, const VisitFn& visit, std::string* error, std::string_view source) {
    nlohmann::json j;
    std::string why;
    if (!ParseJsonText(text, j, why)) {
        if (error) *error = why;
        return false;
    }
    JsonReadContext ctx;
    ctx.file = source.empty() ? "record" : std::string(source);
    ctx.strict = false;
    try {
        // Some fields may already be written when this throws, which is why FromJson reads into a
        // fresh record and assigns it only on success.
        ReadFields(j, "", visit, ctx);
    } catch (const ContentError& e) {
        if (error) *error = ValidUtf8(e.message);
        return false;
    }
    return true;
}

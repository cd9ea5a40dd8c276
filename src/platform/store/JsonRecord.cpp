#include "JsonRecord.h"

#include "platform/scene/Assets.h"
#include "platform/scene/JsonFields.h"

std::string RecordToJson(const VisitFn& visit) { return WriteFields(visit).dump(); }

bool RecordFromJson(std::string_view text, const VisitFn& visit, std::string* error) {
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error& e) {
        if (error) *error = std::string("not valid JSON: ") + e.what();
        return false;
    }
    JsonReadContext ctx;
    ctx.file = "record";
    ctx.strict = false;
    try {
        ReadFields(j, "", visit, ctx);
    } catch (const ContentError& e) {
        if (error) *error = e.message;
        return false;
    }
    return true;
}

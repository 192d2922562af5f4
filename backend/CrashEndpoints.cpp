#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"

#include <cctype>

namespace backend {

namespace {

constexpr std::size_t kMaxFieldBytes = 256 * 1024;

bool isAppId(const Json::Value& _value)
{
    if (!_value.isString() || _value.asString().size() != 32)
        return false;
    for (const char c : _value.asString())
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    return true;
}

} // namespace

void addCrashEndpoints(Endpoints& _endpoints)
{
    _endpoints.backend().store().ensureSchema(
        "CREATE TABLE IF NOT EXISTS crash_reports (id INTEGER PRIMARY KEY AUTOINCREMENT, app_id TEXT NOT NULL,"
        " report TEXT NOT NULL);");

    // One crash report of an application: {"appId" (32 hex digits), "signal" (number), "buildId",
    // "backtrace", "log"} → 201 {"id"}.
    _endpoints.post("/crash/1/reports", [](Exchange& _exchange) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        const Json::Value& report = *body;
        bool valid = isAppId(report["appId"]) && report["signal"].isInt();
        for (const char* field : {"buildId", "backtrace", "log"})
            valid = valid && report[field].isString() && report[field].asString().size() <= kMaxFieldBytes;
        if (!valid) {
            _exchange.replyError(400, "a report has an application id, a signal, a build id, a backtrace and a log");
            return;
        }
        const int64_t id = _exchange.backend.store().execute(
            "INSERT INTO crash_reports (app_id, report) VALUES (?, ?)", {report["appId"].asString(), compactJson(report)});
        Json::Value answer(Json::objectValue);
        answer["id"] = std::to_string(id);
        _exchange.reply(201, answer);
    });
    // Every report received, oldest first.
    _endpoints.controlGet("/_control/crash/reports", [](Exchange& _exchange) {
        Json::Value answer(Json::arrayValue);
        for (const auto& row : _exchange.backend.store().query("SELECT report FROM crash_reports ORDER BY id"))
            answer.append(parseJson(*row[0]).value_or(Json::Value()));
        _exchange.reply(200, answer);
    });
}

} // namespace backend

/*
 * Takes crash reports without requiring an access token, keeps them in a table of the store and
 * lists them through a control route. A post passes the rate of its address, the check of its
 * fields and the limit on its whole size, in that order, before it is inserted. The insert is
 * followed by a trim of the table, so old rows go as new ones arrive.
 */
#include "backend/AddressRate.h"
#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"

#include <cctype>
#include <chrono>
#include <memory>

namespace backend {

namespace {

bool isAppId(const Json::Value& _value)
{
    if (!_value.isString() || _value.asString().size() != 32)
        return false;
    // The cast matters because isxdigit is undefined for a negative char, which a byte of
    // non-ASCII text can be.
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

    // A crash reporter has no player's token: a rate for each address instead, and only the newest reports kept.
    const auto rate = std::make_shared<AddressRate>(limits::kTokenlessBurst,
                                                    std::chrono::milliseconds(limits::kTokenlessIntervalMs),
                                                    limits::kRatedAddresses);

    // One crash report of an application: {"appId" (32 hex digits), "signal" (number), "buildId",
    // "backtrace", "log"} → 201 {"id"}.
    _endpoints.post("/crash/1/reports", [rate](Exchange& _exchange) {
        // The body has been read by now, so a refusal saves the parsing and the store's work;
        // malformed reports use up the rate too.
        if (!rate->take(_exchange.request.remote_addr)) {
            _exchange.replyError(429, "too many crash reports from this address; try again later");
            return;
        }
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        // Through a const reference, operator[] gives null for an absent member instead of adding
        // it, so missing fields fail the type checks below.
        const Json::Value& report = *body;
        bool valid = isAppId(report["appId"]) && report["signal"].isInt() && report["buildId"].isString()
                     && report["buildId"].asString().size() <= limits::kCrashBuildIdBytes;
        for (const char* field : {"backtrace", "log"})
            valid = valid && report[field].isString() && report[field].asString().size() <= limits::kCrashTextBytes;
        if (!valid) {
            _exchange.replyError(400, "a report has an application id, a signal, a build id (at most "
                                          + std::to_string(limits::kCrashBuildIdBytes) + " bytes), a backtrace and a log"
                                          + " (at most " + std::to_string(limits::kCrashTextBytes) + " bytes each)");
            return;
        }
        const std::string kept = compactJson(report);
        // Members not checked above are kept too, and escaping can lengthen the text, so the field
        // limits alone do not bound the row.
        if (kept.size() > limits::kCrashReportBytes) {
            _exchange.replyError(413, "a report is kept in at most " + std::to_string(limits::kCrashReportBytes)
                                          + " bytes of JSON");
            return;
        }
        Store& store = _exchange.backend.store();
        const int64_t id = store.execute("INSERT INTO crash_reports (app_id, report) VALUES (?, ?)",
                                         {report["appId"].asString(), kept});
        // With a limit of 3 and ids 1 to 5, the subquery skips 5, 4 and 3 and gives 2, so 1 and 2
        // are deleted. With 3 rows or fewer it gives NULL, which matches nothing.
        store.execute("DELETE FROM crash_reports WHERE id <= (SELECT id FROM crash_reports ORDER BY id DESC LIMIT 1"
                      " OFFSET ?)",
                      {std::to_string(limits::kCrashReports)});
        Json::Value answer(Json::objectValue);
        answer["id"] = std::to_string(id);
        _exchange.reply(201, answer);
    });
    // Every report received, oldest first.
    _endpoints.controlGet("/_control/crash/reports", [](Exchange& _exchange) {
        Json::Value answer(Json::arrayValue);
        // A row whose text does not parse is listed as null, so one such row does not fail the
        // whole answer.
        for (const auto& row : _exchange.backend.store().query("SELECT report FROM crash_reports ORDER BY id"))
            answer.append(parseJson(*row[0]).value_or(Json::Value()));
        _exchange.reply(200, answer);
    });
}

} // namespace backend

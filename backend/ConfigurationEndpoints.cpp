/*
 * Answers an application's configuration fetch with a signed document and lets tests replace,
 * inspect and reset it. The document is the one uploaded for the application, else the file given
 * at start, else a minimal one built from the name. Each application has one row with two
 * independent columns, the upload and the latest fetch's body, so either can come first and
 * writing one leaves the other alone. The given file is read once at registration and shared
 * unchanged by the handlers.
 */
#include "backend/ConfigurationDocument.h"
#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"
#include "backend/Signing.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace backend {

namespace {

const char* const kConfigPath = "/configmaster/1/apps/([^/]+)/config";
const char* const kControlPath = "/_control/configmaster/([^/]+)";

// What an application gets before a test uploads its own document: the started
// backend's document when it was given one, else the bare one.
std::string defaultDocument(const std::string& _app, const std::string& _given)
{
    // The given document goes out as it is to every application without an upload; the name is not
    // written into it.
    if (!_given.empty())
        return _given;
    Json::Value document(Json::objectValue);
    document["app"] = _app;
    document["updatedAt"] = 0;
    return compactJson(document);
}

std::string documentOf(Store& _store, const std::string& _app, const std::string& _given)
{
    // A row alone does not mean an upload: a fetch creates one with a NULL document, and a reset
    // sets NULL again. Both fall back to the default, while an uploaded empty text is kept.
    const auto rows = _store.query("SELECT document FROM app_configurations WHERE app = ?", {_app});
    return rows.empty() || !rows[0][0] ? defaultDocument(_app, _given) : *rows[0][0];
}

// The signed answer, spoiled as the request's fault script asks.
Json::Value signedAnswer(Exchange& _exchange, const std::string& _document)
{
    const std::string configuration = base64Url(_document);
    // The signature covers the base64url text, not the document's own bytes, so a client has to
    // verify before it decodes.
    std::string signature = signatureOf(configuration, _exchange.backend.settings());
    // Swapping to a different letter guarantees a change while the length stays: a leading 'A'
    // becomes 'B', anything else becomes 'A'.
    if (_exchange.badSignature)
        signature[0] = signature[0] == 'A' ? 'B' : 'A';
    if (_exchange.fault && _exchange.fault->paddedSignature)
        signature += '=';
    Json::Value answer(Json::objectValue);
    answer["configuration"] = configuration;
    answer["signature"] = signature;
    // Done last, so that it can drop either member set above; a name the answer lacks changes
    // nothing.
    if (_exchange.fault && !_exchange.fault->omitMember.empty())
        answer.removeMember(_exchange.fault->omitMember);
    return answer;
}

} // namespace

std::string readGivenDocument(const std::string& _file)
{
    if (_file.empty())
        return {};
    std::ifstream in(_file, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read the configuration document " + _file);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string errors;
    const std::optional<Json::Value> document = parseJson(text, &errors);
    if (!document || !document->isObject())
        throw std::runtime_error("the configuration document " + _file + " is not a JSON object" +
                                 (errors.empty() ? "" : ": " + errors));
    // Even an empty object gives "{}", so an empty result can only mean that no file was named.
    return compactJson(*document);
}

void addConfigurationEndpoints(Endpoints& _endpoints)
{
    // Runs before the table and routes are added, so an unusable file throws out of here first.
    // The text is const, so handlers on several threads read it without a lock.
    const auto given =
        std::make_shared<const std::string>(readGivenDocument(_endpoints.backend().options().configurationFile));
    // document: null for the default one; last_request: the body of the latest fetch.
    _endpoints.backend().store().ensureSchema(
        "CREATE TABLE IF NOT EXISTS app_configurations (app TEXT PRIMARY KEY, document TEXT, last_request TEXT);");

    // The application's document as base64url, signed like every signed answer.
    _endpoints.post(kConfigPath, [given](Exchange& _exchange) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        const std::string app = _exchange.request.matches[1].str();
        if (app.size() > limits::kApplicationNameBytes) {
            _exchange.replyError(400, "an application's name has at most " + std::to_string(limits::kApplicationNameBytes)
                                          + " bytes");
            return;
        }
        Store& store = _exchange.backend.store();
        // Asked without a token: what it keeps stays small whoever asks.
        const Store::Value kept = _exchange.request.body.size() <= limits::kConfigurationRequestBytes
                                      ? Store::Value(_exchange.request.body)
                                      : std::nullopt;
        // Counting and inserting form one step; apart, two new applications could both see the
        // last free place and exceed the cap. The return inside leaves only the lambda, so an
        // application over the cap is still answered, just not recorded.
        store.transaction([&] {
            // The sum is 1 when this application has a row, else 0, and NULL on an empty table,
            // hence the "0" fallbacks. With a cap of 2 and rows a and b, a fetch for b reads 2 and
            // 1 and is recorded; one for c reads 2 and 0 and is not.
            const auto known = store.query("SELECT COUNT(*), SUM(app = ?) FROM app_configurations", {app});
            if (std::stoll(known[0][1].value_or("0")) == 0
                && std::stoll(known[0][0].value_or("0")) >= limits::kConfiguredApplications)
                return;
            // IGNORE leaves an existing row and its uploaded document untouched; the UPDATE then
            // writes only the request. An oversized body arrives as NULL and clears the earlier
            // one.
            store.execute("INSERT OR IGNORE INTO app_configurations (app) VALUES (?)", {app});
            store.execute("UPDATE app_configurations SET last_request = ? WHERE app = ?", {kept, app});
        });
        // A scripted status changes only the status: the signed document is sent with it all the
        // same.
        const int status = _exchange.fault && _exchange.fault->answerStatus != 0 ? _exchange.fault->answerStatus : 200;
        _exchange.reply(status, signedAnswer(_exchange, documentOf(store, app, *given)));
    });

    // The body is the application's new document, sent as it is (any text, also empty).
    _endpoints.controlPut(kControlPath, [](Exchange& _exchange) {
        // The text is not parsed, so a test can serve broken JSON. On conflict only the document
        // is replaced, and the recorded request survives.
        _exchange.backend.store().execute(
            "INSERT INTO app_configurations (app, document) VALUES (?, ?)"
            " ON CONFLICT(app) DO UPDATE SET document = excluded.document",
            {_exchange.request.matches[1].str(), _exchange.request.body});
        _exchange.response.status = 204;
    });
    // {"document": text, "lastRequest": the latest fetch's body as JSON, or null}.
    _endpoints.controlGet(kControlPath, [given](Exchange& _exchange) {
        const std::string app = _exchange.request.matches[1].str();
        Json::Value answer(Json::objectValue);
        answer["document"] = documentOf(_exchange.backend.store(), app, *given);
        answer["lastRequest"] = Json::nullValue;
        const auto rows =
            _exchange.backend.store().query("SELECT last_request FROM app_configurations WHERE app = ?", {app});
        if (!rows.empty() && rows[0][0]) {
            if (const std::optional<Json::Value> request = parseJson(*rows[0][0]))
                answer["lastRequest"] = *request;
        }
        _exchange.reply(200, answer);
    });
    // Back to the default document.
    _endpoints.controlDel(kControlPath, [](Exchange& _exchange) {
        // An UPDATE rather than a DELETE, so the last request stays readable after the reset. An
        // unknown application matches no row and still gets 204.
        _exchange.backend.store().execute("UPDATE app_configurations SET document = NULL WHERE app = ?",
                                          {_exchange.request.matches[1].str()});
        _exchange.response.status = 204;
    });
}

} // namespace backend

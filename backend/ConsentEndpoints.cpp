#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"

#include <algorithm>
#include <chrono>

namespace backend {

namespace {

const char* const kPath = "/consent/1/apps/[^/]+/player/consents";

struct ConsentDocument {
    const char* id;
    const char* version;
    const char* englishText;
    const char* germanText;
    std::vector<const char*> grants;
};

// The documents every player is asked about.
const ConsentDocument kDocuments[] = {
    {"tos", "3", "You accept the terms of service.", "Sie akzeptieren die Nutzungsbedingungen.", {}},
    {"privacy", "2", "We use your data for analytics and adverts.",
     "Wir nutzen Ihre Daten für Statistiken und Werbung.", {"analytics", "ads"}},
};

bool isAnswer(const std::string& _answer)
{
    return _answer == "YES" || _answer == "NO" || _answer == "NOT_ANSWERED" || _answer == "OBSOLETE";
}

Json::Value documentFor(Store& _store, int64_t _player, const ConsentDocument& _document, const std::string& _locale)
{
    const bool german = _locale.rfind("de", 0) == 0;
    Json::Value consent(Json::objectValue);
    consent["consentId"] = _document.id;
    consent["version"] = _document.version;
    consent["answer"] = "NOT_ANSWERED";
    const auto rows = _store.query("SELECT answer, modified FROM consent_answers WHERE player = ? AND consent = ?",
                                   {std::to_string(_player), _document.id});
    if (!rows.empty()) {
        consent["answer"] = *rows[0][0];
        consent["modified"] = static_cast<Json::Int64>(std::stoll(*rows[0][1]));
    }
    Json::Value section(Json::objectValue);
    section["id"] = std::string(_document.id) + "-main";
    section["text"] = german ? _document.germanText : _document.englishText;
    // The language asked for, as it arrived.
    section["locale"] = _locale;
    section["url"] = std::string("https://example.invalid/") + _document.id;
    Json::Value content(Json::objectValue);
    content["sections"] = Json::Value(Json::arrayValue);
    content["sections"].append(section);
    content["properties"] = Json::Value(Json::objectValue);
    content["properties"]["required"] = _document.grants.empty();
    content["properties"]["category"] = "legal";
    content["grants"] = Json::Value(Json::arrayValue);
    for (const char* grant : _document.grants)
        content["grants"].append(grant);
    consent["content"] = content;
    return consent;
}

} // namespace

void addConsentEndpoints(Endpoints& _endpoints)
{
    _endpoints.backend().store().ensureSchema(
        "CREATE TABLE IF NOT EXISTS consent_answers (player INTEGER NOT NULL, consent TEXT NOT NULL,"
        " version TEXT NOT NULL, answer TEXT NOT NULL, modified INTEGER NOT NULL, PRIMARY KEY (player, consent));");

    // The player's documents in the language of "locale": {"consents": [...]}.
    _endpoints.get(kPath, forPlayer([](Exchange& _exchange, int64_t _player) {
        const std::string locale = _exchange.request.get_param_value("locale");
        Json::Value answer(Json::objectValue);
        answer["consents"] = Json::Value(Json::arrayValue);
        for (const ConsentDocument& document : kDocuments)
            answer["consents"].append(documentFor(_exchange.backend.store(), _player, document, locale));
        _exchange.reply(200, answer);
    }));
    // The player's answer {"answer", "id", "version"}; 204 when kept.
    _endpoints.post(kPath, forPlayer([](Exchange& _exchange, int64_t _player) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        const Json::Value &id = (*body)["id"], &version = (*body)["version"], &answer = (*body)["answer"];
        if (!id.isString() || !version.isString() || !answer.isString() || !isAnswer(answer.asString())) {
            _exchange.replyError(400, "an answer has texts id, version and answer (YES, NO, NOT_ANSWERED, OBSOLETE)");
            return;
        }
        if (version.asString().size() > limits::kConsentVersionBytes) {
            _exchange.replyError(400, "a version is at most " + std::to_string(limits::kConsentVersionBytes) + " bytes");
            return;
        }
        const auto known = std::find_if(std::begin(kDocuments), std::end(kDocuments),
                                        [&](const ConsentDocument& _document) { return id.asString() == _document.id; });
        if (known == std::end(kDocuments)) {
            _exchange.replyError(404, "no consent " + id.asString());
            return;
        }
        _exchange.backend.store().execute(
            "INSERT OR REPLACE INTO consent_answers (player, consent, version, answer, modified) VALUES (?, ?, ?, ?, ?)",
            {std::to_string(_player), id.asString(), version.asString(), answer.asString(),
             std::to_string(nowMillis())});
        _exchange.response.status = 204;
    }));
}

} // namespace backend

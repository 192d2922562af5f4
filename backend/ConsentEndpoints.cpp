/*
 * Serves the legal documents a player is asked about and keeps the player's answers. The documents
 * are constants in kDocuments; only the answers live in the store, one row for each player and
 * document. Reading the consents lays the stored answers over the constants, posting one replaces
 * its row, and the two HTML routes render the same constants without needing a player.
 * Registration creates the table first, because the player handlers query it without checking.
 */
#include "backend/EndpointSets.h"
#include "backend/LocalBackend.h"

#include <algorithm>
#include <chrono>

namespace backend {

namespace {

// A pattern shared by the GET and the POST below: the app segment matches any text without a
// slash, and no handler reads it.
const char* const kPath = "/consent/1/apps/[^/]+/player/consents";
// Each document's page, which its section's "url" names.
const char* const kPagesPath = "/consent/pages/";

// An id must be 1 to 16 lower-case letters, or the page route's pattern cannot reach the document.
// Titles and texts are put into HTML unescaped, so they must be valid markup. An empty grants list
// marks the document as required.
struct ConsentDocument {
    const char* id;
    const char* version;
    const char* englishTitle;
    const char* germanTitle;
    const char* englishText;
    const char* germanText;
    std::vector<const char*> grants;
};

// The documents every player is asked about.
const ConsentDocument kDocuments[] = {
    {"tos",
     "3",
     "Terms of service",
     "Nutzungsbedingungen",
     "You accept the terms of service.",
     "Sie akzeptieren die Nutzungsbedingungen.",
     {}},
    {"privacy",
     "2",
     "Privacy notice",
     "Datenschutzhinweis",
     "We use your data for analytics and adverts.",
     "Wir nutzen Ihre Daten für Statistiken und Werbung.",
     {"analytics", "ads"}},
};

// Searching backwards from position 0 tests the prefix only: "de", "de_DE" and "de-AT" are German,
// while "DE", "en_DE" and an empty locale give English.
bool isGerman(const std::string& _locale)
{
    return _locale.rfind("de", 0) == 0;
}

// A page of ours: the texts are the constants above, so they go in as they stand; the locale
// only picks the language and is never echoed.
std::string page(const std::string& _title, const std::string& _body, bool _german)
{
    return std::string("<!DOCTYPE html><html lang=\"") + (_german ? "de" : "en")
        + "\"><head><meta charset=\"utf-8\"><meta name=\"viewport\" content=\"width=device-width\"><title>" + _title
        + "</title></head><body style=\"font-family:sans-serif;margin:16px\"><h1>" + _title + "</h1>" + _body
        + "</body></html>";
}

std::string documentBody(const ConsentDocument& _document, bool _german)
{
    return std::string("<p>") + (_german ? _document.germanText : _document.englishText) + "</p>";
}

// The match is exact, so "yes" is refused. NOT_ANSWERED can be posted too: its row stays in the
// table and, unlike a player who never answered, then carries a "modified" time.
bool isAnswer(const std::string& _answer)
{
    return _answer == "YES" || _answer == "NO" || _answer == "NOT_ANSWERED" || _answer == "OBSOLETE";
}

Json::Value documentFor(Store& _store, int64_t _player, const ConsentDocument& _document, const std::string& _locale,
                        const std::string& _base)
{
    const bool german = isGerman(_locale);
    Json::Value consent(Json::objectValue);
    consent["consentId"] = _document.id;
    consent["version"] = _document.version;
    // Stands when the player has no row for this document; "modified" is then left out altogether.
    consent["answer"] = "NOT_ANSWERED";
    const auto rows = _store.query("SELECT answer, modified FROM consent_answers WHERE player = ? AND consent = ?",
                                   {std::to_string(_player), _document.id});
    // Player and consent form the primary key, so there is at most one row. Both selected columns
    // are NOT NULL, which is why their values are dereferenced unchecked.
    if (!rows.empty()) {
        consent["answer"] = *rows[0][0];
        consent["modified"] = static_cast<Json::Int64>(std::stoll(*rows[0][1]));
    }
    Json::Value section(Json::objectValue);
    section["id"] = std::string(_document.id) + "-main";
    section["text"] = german ? _document.germanText : _document.englishText;
    // The language asked for, as it arrived.
    section["locale"] = _locale;
    // For "tos" and "de_AT" this gives the base followed by /consent/pages/tos?locale=de. English
    // needs no query, since the page falls back to it. The path brings its own leading slash.
    section["url"] = _base + kPagesPath + _document.id + (german ? "?locale=de" : "");
    Json::Value content(Json::objectValue);
    content["sections"] = Json::Value(Json::arrayValue);
    content["sections"].append(section);
    content["properties"] = Json::Value(Json::objectValue);
    // With the present documents "tos" grants nothing and is required, while "privacy" grants
    // analytics and ads and is optional.
    content["properties"]["required"] = _document.grants.empty();
    content["properties"]["category"] = "legal";
    content["grants"] = Json::Value(Json::arrayValue);
    // The array is created beforehand, so a document without grants shows [] and not null.
    for (const char* grant : _document.grants)
        content["grants"].append(grant);
    consent["content"] = content;
    return consent;
}

} // namespace

void addConsentEndpoints(Endpoints& _endpoints)
{
    // Does nothing to a table that already exists. The primary key over player and consent is what
    // lets the POST below replace an earlier answer instead of adding a second row.
    _endpoints.backend().store().ensureSchema(
        "CREATE TABLE IF NOT EXISTS consent_answers (player INTEGER NOT NULL, consent TEXT NOT NULL,"
        " version TEXT NOT NULL, answer TEXT NOT NULL, modified INTEGER NOT NULL, PRIMARY KEY (player, consent));");

    // The player's documents in the language of "locale": {"consents": [...]}.
    _endpoints.get(kPath, forPlayer([](Exchange& _exchange, int64_t _player) {
        // Empty when the query has no locale: the texts are then English and each section's
        // "locale" is empty.
        const std::string locale = _exchange.request.get_param_value("locale");
        Json::Value answer(Json::objectValue);
        answer["consents"] = Json::Value(Json::arrayValue);
        for (const ConsentDocument& document : kDocuments)
            answer["consents"].append(
                documentFor(_exchange.backend.store(), _player, document, locale, _exchange.backend.baseUrl()));
        _exchange.reply(200, answer);
    }));
    // A document's page, in German for a locale starting with "de".
    _endpoints.get(std::string(kPagesPath) + "([a-z]{1,16})", [](Exchange& _exchange) {
        // The route's pattern admits lower-case letters only, so the id echoed in the 404 can hold
        // no markup.
        const std::string id = _exchange.request.matches[1];
        const auto known = std::find_if(std::begin(kDocuments), std::end(kDocuments),
                                        [&](const ConsentDocument& _document) { return id == _document.id; });
        if (known == std::end(kDocuments)) {
            _exchange.replyError(404, "no consent " + id);
            return;
        }
        const bool german = isGerman(_exchange.request.get_param_value("locale"));
        _exchange.response.status = 200;
        _exchange.response.set_content(
            page(german ? known->germanTitle : known->englishTitle, documentBody(*known, german), german),
            "text/html; charset=utf-8");
    });
    // The privacy page the game's privacy button opens ("?token=&appId=&locale="): every
    // document with a link to its own page. The token is not needed to read them.
    _endpoints.get("/privacyweb/index.html", [](Exchange& _exchange) {
        const bool german = isGerman(_exchange.request.get_param_value("locale"));
        // These links carry no host, so the browser resolves them against the one this page came
        // from, unlike the sections' "url", which starts with the base URL.
        std::string body;
        for (const ConsentDocument& document : kDocuments)
            body += std::string("<h2><a href=\"") + kPagesPath + document.id + (german ? "?locale=de" : "") + "\">"
                + (german ? document.germanTitle : document.englishTitle) + "</a></h2>"
                + documentBody(document, german);
        _exchange.response.status = 200;
        _exchange.response.set_content(page(german ? "Ihre Daten" : "Your privacy", body, german),
                                       "text/html; charset=utf-8");
    });
    // The player's answer {"answer", "id", "version"}; 204 when kept.
    _endpoints.post(kPath, forPlayer([](Exchange& _exchange, int64_t _player) {
        const std::optional<Json::Value> body = _exchange.jsonBody();
        if (!body)
            return;
        // A missing member reads as null through the const value, so it fails the text checks
        // below like one of a wrong type. The references point into body, which must outlive them.
        const Json::Value &id = (*body)["id"], &version = (*body)["version"], &answer = (*body)["answer"];
        if (!id.isString() || !version.isString() || !answer.isString() || !isAnswer(answer.asString())) {
            _exchange.replyError(400, "an answer has texts id, version and answer (YES, NO, NOT_ANSWERED, OBSOLETE)");
            return;
        }
        // The version is stored as the client sent it, so its length is bounded before it reaches
        // the table.
        if (version.asString().size() > limits::kConsentVersionBytes) {
            _exchange.replyError(400, "a version is at most " + std::to_string(limits::kConsentVersionBytes) + " bytes");
            return;
        }
        // Answers are kept for ids in kDocuments only. Comparing through std::string compares the
        // characters, not the pointers.
        const auto known = std::find_if(std::begin(kDocuments), std::end(kDocuments),
                                        [&](const ConsentDocument& _document) { return id.asString() == _document.id; });
        if (known == std::end(kDocuments)) {
            _exchange.replyError(404, "no consent " + id.asString());
            return;
        }
        // A conflict on the primary key removes the old row first, so posting the same answer
        // again leaves one row with a newer "modified".
        _exchange.backend.store().execute(
            "INSERT OR REPLACE INTO consent_answers (player, consent, version, answer, modified) VALUES (?, ?, ?, ?, ?)",
            {std::to_string(_player), id.asString(), version.asString(), answer.asString(),
             std::to_string(nowMillis())});
        _exchange.response.status = 204;
    }));
}

} // namespace backend

/*
 * Simulates a social network's login and keeps its access token between runs. A login is answered
 * by the script if one is set, otherwise by an alert for the account in the environment; on
 * success Grant makes the token current, which also writes the token file. AccessToken::Current
 * reads that file on first use and then serves the cached copy in SdkState, until Configure or a
 * new application id drops it. Completions are called later, from the main run loop or the alert's
 * button handler, and may be empty.
 */
#include "platform/social/SocialSdk.h"

#include "platform/device/Device.h"
#include "platform/device/DurableFile.h"
#include "platform/log/Log.h"
#include "platform/services/RunLoop.h"
#include "platform/social/SdkSettings.h"
#include "platform/ui/AlertView.h"

#include <json/json.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace Kelvane::Social {

namespace {

constexpr const char* kTokenFile = "social_token.json";
// Marks our token files; any other file in its place counts as no token.
constexpr const char* kTokenFormat = "kelvane-social-token-1";
constexpr std::size_t kLargestTokenFile = 64 * 1024;
// 60 days, which is 5,184,000 seconds.
constexpr std::int64_t kDefaultLifetimeSeconds = 60 * 24 * 3600;

// tokenRead is separate from token because "read, and there is none" must differ from "not read
// yet"; without it a logged-out state would go back to the file on every call.
struct SdkState {
    Settings settings;
    bool tokenRead = false;
    std::optional<AccessToken> token;
    std::unique_ptr<AnswerScript> loginScript;
    std::unique_ptr<AnswerScript> dialogScript;
    // The open login dialog, kept until the player answers it.
    std::shared_ptr<Platform::AlertView> loginAlert;
};

SdkState& State()
{
    static SdkState s_state;
    return s_state;
}

std::string Setting(const char* _name)
{
    // getenv gives null for an unset variable, and a std::string must not be built from null.
    const char* value = std::getenv(_name);
    return value != nullptr ? value : "";
}

// The script the settings name, read again when they name another file.
AnswerScript* ScriptOf(std::unique_ptr<AnswerScript>& _script, const std::string& _given, const char* _setting)
{
    // A path in the settings wins over the environment variable.
    const std::string path = _given.empty() ? Setting(_setting) : _given;
    if (path.empty())
        return nullptr;
    // The same object is kept while the path stays the same, since it holds the position in the
    // script; a new one would start again at the first answer. The state owns it, so callers
    // should not keep the pointer.
    if (!_script || _script->GetPath() != path)
        _script = std::make_unique<AnswerScript>(path);
    return _script.get();
}

std::int64_t Now()
{
    // The system clock, because expiry times are stored in a file and compared in later runs,
    // where a steady clock's values would mean nothing.
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string TokenPath()
{
    return DataFolder() + "/" + kTokenFile;
}

void ReportTokenFile(const std::string& _problem)
{
    Platform::LogError((TokenPath() + ": " + _problem + "; the social network counts as logged out").c_str());
}

// A file that cannot be opened is the ordinary logged-out case and passes silently. Every other
// refusal is reported, and it rejects the token as a whole.
std::optional<AccessToken> ReadTokenFile()
{
    std::ifstream file(TokenPath(), std::ios::binary);
    if (!file)
        return std::nullopt;
    std::string text;
    // Room for one byte above the limit: a file of exactly 65536 bytes is accepted, while a
    // 65537th byte shows that it is too large without reading the rest.
    text.resize(kLargestTokenFile + 1);
    file.read(text.data(), std::streamsize(text.size()));
    // A shorter file makes the read fail at its end, so the length comes from gcount and not from
    // the stream's state.
    text.resize(std::size_t(file.gcount()));
    if (text.size() > kLargestTokenFile) {
        ReportTokenFile("the file is too large for a token");
        return std::nullopt;
    }
    Json::Value root;
    std::string errors;
    Json::CharReaderBuilder builder;
    // Strict mode also refuses comments, repeated keys and anything that follows the value.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    // The test for an object has to come before the members are looked up, as looking up a name in
    // another kind of value is an error in JsonCpp.
    if (!reader->parse(text.data(), text.data() + text.size(), &root, &errors) || !root.isObject()) {
        ReportTokenFile("not a JSON object");
        return std::nullopt;
    }
    if (!root["format"].isString() || root["format"].asString() != kTokenFormat) {
        ReportTokenFile("not a token file of ours");
        return std::nullopt;
    }
    const Json::Value& permissions = root["permissions"];
    // A missing member reads as a null value and so fails its type test; no separate check for
    // presence is needed.
    if (!root["token"].isString() || root["token"].asString().empty() || !permissions.isArray()
        || !root["expires"].isInt64() || !root["appId"].isString()) {
        ReportTokenFile("a member is missing or of the wrong type");
        return std::nullopt;
    }
    AccessToken token;
    token.token = root["token"].asString();
    token.expires = root["expires"].asInt64();
    token.appId = root["appId"].asString();
    for (const Json::Value& permission : permissions) {
        if (!permission.isString()) {
            ReportTokenFile("a permission is not a text");
            return std::nullopt;
        }
        token.permissions.push_back(permission.asString());
    }
    return token;
}

void WriteTokenFile(const std::optional<AccessToken>& _token)
{
    // Having no token is stored as having no file. The result of remove is ignored, since the file
    // may not exist.
    if (!_token) {
        std::remove(TokenPath().c_str());
        return;
    }
    Json::Value root(Json::objectValue);
    root["format"] = kTokenFormat;
    root["token"] = _token->token;
    root["expires"] = Json::Int64(_token->expires);
    root["appId"] = _token->appId;
    // Set even when there are no permissions: ReadTokenFile refuses a file whose "permissions" is
    // not an array.
    root["permissions"] = Json::Value(Json::arrayValue);
    for (const std::string& permission : _token->permissions)
        root["permissions"].append(permission);
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    const std::string text = Json::writeString(writer, root);
    std::string error;
    // A failed write is just logged; the token stays current in memory for this run.
    if (!Platform::ReplaceFileDurably(TokenPath(), text.data(), text.size(), false, error))
        Platform::LogError((TokenPath() + ": the social token cannot be kept: " + error).c_str());
}

LoginResult Failure(const std::string& _error)
{
    LoginResult result;
    result.outcome = LoginResult::Failed;
    result.error = _error;
    return result;
}

// Makes the token current and tells what of the request it grants.
LoginResult Grant(const std::string& _token, const std::vector<std::string>& _permissions, std::int64_t _lifetime,
                  const std::vector<std::string>& _asked)
{
    AccessToken token;
    token.token = _token;
    token.permissions = _permissions;
    // A lifetime of zero or less gives a token that is expired from the start, which lets a script
    // play that case.
    token.expires = Now() + _lifetime;
    token.appId = ApplicationDelegate::Shared().GetAppId();
    LoginResult result;
    result.outcome = LoginResult::Success;
    // Sorts the permissions asked for: asking for email and friends with email allowed puts email
    // in granted and friends in declined. A permission that was not asked for stays in the token
    // but appears in neither list.
    for (const std::string& permission : _asked)
        (token.HasPermission(permission) ? result.granted : result.declined).push_back(permission);
    AccessToken::SetCurrent(token);
    return result;
}

// "*" stands for everything asked for. Otherwise the text is split at commas and empty pieces are
// dropped, so "email,,friends" gives two permissions.
std::vector<std::string> SplitPermissions(const std::string& _text, const std::vector<std::string>& _asked)
{
    if (_text == "*")
        return _asked;
    std::vector<std::string> permissions;
    for (std::size_t start = 0; start <= _text.size();) {
        // Without a further comma, find gives npos and min turns it into the text's length; start
        // then passes the end and the loop stops after the last piece.
        const std::size_t comma = std::min(_text.find(',', start), _text.size());
        if (comma > start)
            permissions.push_back(_text.substr(start, comma - start));
        start = comma + 1;
    }
    return permissions;
}

// A success line holds a token, then optionally the permissions and the lifetime in seconds:
// "success abc email 3600" grants email for an hour. With no token or more than three words it
// falls through to the report at the end, as an unknown word does.
LoginResult AnswerFromScript(const std::optional<ScriptAnswer>& _answer, const std::vector<std::string>& _asked)
{
    if (!_answer)
        return Failure("the login script has no answer left");
    if (_answer->word == "cancel") {
        LoginResult result;
        result.outcome = LoginResult::Cancelled;
        return result;
    }
    if (_answer->word == "error")
        return Failure(_answer->rest.empty() ? "the login failed" : _answer->rest);
    const std::vector<std::string> words = SplitWords(_answer->rest);
    if (_answer->word == "success" && !words.empty() && words.size() <= 3) {
        std::int64_t lifetime = kDefaultLifetimeSeconds;
        if (words.size() == 3) {
            char* end = nullptr;
            lifetime = std::strtoll(words[2].c_str(), &end, 10);
            // strtoll stops at the first character it cannot use, so the whole word was a number
            // only if it stopped at the terminator: "60s" is refused, "-5" is accepted.
            if (words[2].empty() || *end != '\0') {
                Platform::LogError((_answer->where + ": the lifetime is not a number of seconds").c_str());
                return Failure("malformed login answer");
            }
        }
        // Without a second word, everything asked for is granted.
        return Grant(words[0], words.size() >= 2 ? SplitPermissions(words[1], _asked) : _asked, lifetime, _asked);
    }
    Platform::LogError((_answer->where + ": not a login answer (success, cancel or error)").c_str());
    return Failure("malformed login answer");
}

void DeliverLater(std::function<void(const LoginResult&)> _completion, LoginResult _result)
{
    // Posted and not called directly, so the caller's completion does not run inside its own login
    // call.
    Platform::RunLoop::Main().Post([completion = std::move(_completion), result = std::move(_result)] {
        if (completion)
            completion(result);
    });
}

// Our own small dialog: the account of the setting, allowed or not.
void AskThePlayer(const std::string& _token, const std::vector<std::string>& _asked,
                  std::function<void(const LoginResult&)> _completion)
{
    std::string list;
    for (const std::string& permission : _asked)
        list += (list.empty() ? "" : ", ") + permission;
    auto alert = std::make_shared<Platform::AlertView>(
        "Log in", "Log in to the social network with the test account of KELVANE_SOCIAL_TOKEN"
                      + (list.empty() ? std::string() : " and allow: " + list) + "?");
    alert->AddButton("Log in");
    alert->AddButton("Cancel");
    // Buttons are numbered in the order they were added, so 0 is "Log in" and any other number
    // counts as cancelling. The token and permissions are captured by value because the answer
    // comes after this function has returned.
    alert->SetDelegate([_token, _asked, completion = std::move(_completion)](int _button) {
        LoginResult result;
        if (_button == 0)
            result = Grant(_token, _asked, kDefaultLifetimeSeconds, _asked);
        else
            result.outcome = LoginResult::Cancelled;
        State().loginAlert.reset();
        if (completion)
            completion(result);
    });
    State().loginAlert = alert;
    alert->Show();
}

} // namespace

std::string DataFolder()
{
    const std::string& folder = State().settings.dataFolder;
    return folder.empty() ? Platform::GetDocumentsFolder() : folder;
}

AnswerScript* LoginScript()
{
    SdkState& state = State();
    return ScriptOf(state.loginScript, state.settings.loginScript, "KELVANE_SOCIAL_LOGIN");
}

AnswerScript* DialogScript()
{
    SdkState& state = State();
    return ScriptOf(state.dialogScript, state.settings.dialogScript, "KELVANE_SOCIAL_DIALOGS");
}

// Drops all that was derived from the old settings, so the token and scripts are read again on
// next use. Scripts restart at their first answer even if their path is unchanged; the token file
// itself is left alone.
void Configure(const Settings& _settings)
{
    SdkState& state = State();
    state.settings = _settings;
    state.tokenRead = false;
    state.token.reset();
    state.loginScript.reset();
    state.dialogScript.reset();
    state.loginAlert.reset();
}

bool AccessToken::HasPermission(const std::string& _permission) const
{
    return std::find(permissions.begin(), permissions.end(), _permission) != permissions.end();
}

bool AccessToken::IsExpired() const
{
    // The second of expiry itself already counts as expired.
    return expires <= Now();
}

// Expiry is not checked here, so callers must ask IsExpired. The reference is to the shared state
// and shows later changes.
const std::optional<AccessToken>& AccessToken::Current()
{
    SdkState& state = State();
    if (!state.tokenRead) {
        // Set before reading, so that a bad file is reported once and not on each call.
        state.tokenRead = true;
        state.token = ReadTokenFile();
        const std::string& appId = ApplicationDelegate::Shared().GetAppId();
        // While no application id is set, a token of any application is accepted. A token refused
        // here is dropped from memory, but its file remains.
        if (state.token && !appId.empty() && state.token->appId != appId) {
            ReportTokenFile("the token belongs to another application");
            state.token.reset();
        }
    }
    return state.token;
}

void AccessToken::SetCurrent(const std::optional<AccessToken>& _token)
{
    SdkState& state = State();
    // Marks the token as read, or the next Current would replace it with what the file holds.
    state.tokenRead = true;
    state.token = _token;
    WriteTokenFile(_token);
}

// Extends nothing: it reports whether there is a token that has not expired, as judged at the call
// and not when the completion runs.
void AccessToken::RefreshCurrent(std::function<void(bool)> _completion)
{
    const std::optional<AccessToken>& token = Current();
    const bool renewed = token.has_value() && !token->IsExpired();
    Platform::RunLoop::Main().Post([completion = std::move(_completion), renewed] {
        if (completion)
            completion(renewed);
    });
}

void LoginManager::LogInWithReadPermissions(const std::vector<std::string>& _permissions,
                                            std::function<void(const LoginResult&)> _completion)
{
    if (AnswerScript* script = LoginScript()) {
        // Taken at the call, so that several logins get their answers in the order they were made.
        // The task holds a copy and does not depend on the script object.
        const std::optional<ScriptAnswer> answer = script->Next();
        // The token changes when the answer arrives, as the network's would.
        Platform::RunLoop::Main().Post([answer, _permissions, completion = std::move(_completion)] {
            const LoginResult result = AnswerFromScript(answer, _permissions);
            if (completion)
                completion(result);
        });
        return;
    }
    const std::string account = Setting("KELVANE_SOCIAL_TOKEN");
    if (account.empty()) {
        DeliverLater(std::move(_completion),
                     Failure("no login script (KELVANE_SOCIAL_LOGIN) and no account (KELVANE_SOCIAL_TOKEN)"));
        return;
    }
    AskThePlayer(account, _permissions, std::move(_completion));
}

void LoginManager::LogOut()
{
    // Also deletes the token file, so the next run starts logged out.
    AccessToken::SetCurrent(std::nullopt);
}

ApplicationDelegate& ApplicationDelegate::Shared()
{
    static ApplicationDelegate s_delegate;
    return s_delegate;
}

void ApplicationDelegate::SetAppId(const std::string& _appId)
{
    // Setting the same id again keeps the cached token and avoids another read of the file.
    if (_appId == m_appId)
        return;
    m_appId = _appId;
    // A token read for another application no longer counts.
    State().tokenRead = false;
    State().token.reset();
}

void ApplicationDelegate::DidFinishLaunching()
{
    // The result is not needed; the call loads the token now, so a bad file is reported at launch.
    AccessToken::Current();
}

bool ApplicationDelegate::OpenUrl(const std::string& _url, const std::string&)
{
    if (m_appId.empty())
        return false;
    const std::string scheme = "fb" + m_appId + ":";
    // The size test comes first because equal reads as many characters of the URL as the scheme
    // has. The casts are needed since tolower is undefined for negative char values.
    return _url.size() > scheme.size() && std::equal(scheme.begin(), scheme.end(), _url.begin(), [](char _a, char _b) {
               return std::tolower(static_cast<unsigned char>(_a)) == std::tolower(static_cast<unsigned char>(_b));
           });
}

} // namespace Kelvane::Social

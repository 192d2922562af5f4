/*
 * Requests the signed-in user and the friends from the graph, checks the replies and keeps the
 * results for its callers. A success is stored first and then announced by two signals, the loaded
 * signal before the result signal; a failure emits only the result signal. The two loads fail
 * differently: a failed user load also closes the session, whose state change clears user and
 * friends, while a failed friends load leaves the session and any earlier list as they were.
 */
#include "crosslane/Social/FBUserService.h"

#include "crosslane/Social/FBRequestService.h"
#include "crosslane/Social/FBSessionService.h"
#include "crosslane/Social/SocialUtil.h"
#include "engine/Core/Log.h"

#include <json/json.h>

namespace Kelvane::Crosslane_Legacy {

namespace {

constexpr std::int32_t kGet = 0;
constexpr const char* kUserPath =
    "me?fields=id,name,email,gender,first_name,last_name,middle_name,name_format,location,timezone,updated_time,"
    "verified,link";
constexpr const char* kFriendsPath = "me/friends?fields=name,first_name,middle_name,last_name,name_format";

// Shared by every failed load, so listeners learn only that it failed; the details go to the log.
const FBRequestErrorRecord kError{"kFBRequestErrorDomain", 0, "???"};

// "Set": present and not the empty text.
bool IsSet(const Json::Value& _reply, const char* _member)
{
    // The object test comes first because JsonCpp's isMember is an error on a list or a text. Any
    // present value other than "" counts as set, even null.
    if (!_reply.isObject() || !_reply.isMember(_member))
        return false;
    const Json::Value& value = _reply[_member];
    return !(value.isString() && value.asString().empty());
}

// Member reads that never take one type for another.
std::string Text(const Json::Value& _object, const char* _member)
{
    if (!_object.isObject())
        return std::string();
    const Json::Value& value = _object[_member];
    return value.isString() ? value.asString() : std::string();
}

std::int32_t Number(const Json::Value& _object, const char* _member)
{
    if (!_object.isObject())
        return 0;
    const Json::Value& value = _object[_member];
    // A code of 190 is returned as it is; the text "190" or a number outside the 32-bit range
    // gives 0.
    return value.isInt() ? value.asInt() : 0;
}

void LogAuthError(std::int32_t _code, const std::string& _type, const std::string& _message)
{
    Engine::LogError(("Facebook auth error (code:" + std::to_string(_code) + ") Type:'" + _type + "' Msg:'" + _message
                      + "'")
                         .c_str());
}

std::string Compact(const Json::Value& _value)
{
    Json::StreamWriterBuilder writer;
    // An empty indentation makes JsonCpp write the value on one line, which suits the log.
    writer["indentation"] = "";
    return Json::writeString(writer, _value);
}

} // namespace

FBUserService::FBUserService(FBSessionService* _session, FBRequestService* _requests)
    : m_Session(_session), m_Requests(_requests)
{
    // The session is used unchecked here and in the destructor, so it must not be null and must
    // still exist when this service is destroyed.
    m_Session->onStateChanged.Connect({this, &FBUserService::OnSessionStateChanged});
}

FBUserService::~FBUserService()
{
    m_Session->onStateChanged.Disconnect({this, &FBUserService::OnSessionStateChanged});
}

void FBUserService::startLoadLocalUser()
{
    // The true says that the path already carries its query, here "?fields=".
    if (m_Session->HasAccessToken())
        m_Requests->Request(kUserPath, {this, &FBUserService::OnUserReply}, true, kGet);
}

void FBUserService::startLoadLocalUserFriends()
{
    Engine::LogInfo("FBUserService::startLoadLocalUserFriends");
    if (m_Session->HasAccessToken())
        m_Requests->Request(kFriendsPath, {this, &FBUserService::OnFriendsReply}, true, kGet);
}

std::shared_ptr<FBUser> FBUserService::FindFriend(const std::string& _id) const
{
    for (const std::shared_ptr<FBUser>& user : m_Friends) {
        // The result shares ownership, so a friend found here stays valid after the list is
        // cleared.
        if (user->GetId() == _id)
            return user;
    }
    return nullptr;
}

void FBUserService::OnSessionStateChanged(std::int32_t)
{
    // The state is not looked at: even eOpening, at the start of a renewal, drops the user and the
    // friends. Resetting the flag makes GetFriends return null rather than an empty list.
    m_CurrentUser.reset();
    m_Friends.clear();
    m_FriendsLoaded = false;
}

void FBUserService::OnUserReply(std::int32_t, std::int32_t _code, const Json::Value& _reply)
{
    // A completed request can still carry an error in its body, so both are checked. Only the
    // success path returns early; the other branches log their cause and fall through to
    // FailUserLoad.
    if (_code == eFBRequestCompleted && !IsSet(_reply, "error")) {
        // A reply without a user object (a page of another kind) is no user.
        if (_reply.isObject()) {
            m_CurrentUser = std::make_shared<FBUser>(_reply);
            onUserLoaded.Emit(0);
            onUserResult.Emit(nullptr);
            return;
        }
        Engine::LogError("FBUserService: the graph's reply holds no user");
    } else if (_code == eFBRequestCompleted) {
        // This may be something other than an object; Number and Text then give 0 and empty text.
        const Json::Value& error = _reply["error"];
        LogAuthError(Number(error, "code"), Text(_reply, "type"), Text(error, "message"));
    } else {
        Engine::LogError(("FBUserService: the signed-in user could not be loaded (code " + std::to_string(_code) + ")")
                             .c_str());
    }
    FailUserLoad();
}

void FBUserService::FailUserLoad()
{
    m_CurrentUser.reset();
    // Close emits eClosed before it returns, so listeners hear of the logout first and of the
    // failed load second, when the user and the friends are already gone.
    m_Session->Close();
    onUserResult.Emit(&kError);
}

void FBUserService::OnFriendsReply(std::int32_t, std::int32_t _code, const Json::Value& _reply)
{
    Engine::LogInfo("FBUserService::onLoadUserFriendsRequestResult");
    Engine::LogInfo(("result == " + std::to_string(_code)).c_str());
    Engine::LogInfo(("resultBody == " + SocialUtil::HideAccessTokens(Compact(_reply))).c_str());
    if (_code != eFBRequestCompleted) {
        onFriendsResult.Emit(&kError);
        return;
    }
    const bool hasData = _reply.isObject() && _reply.isMember("data");
    // Both choices are lasting references, so nothing is copied. Without "data" the loop below
    // runs over a null value, that is zero times, and the load succeeds with an empty list.
    const Json::Value& data = hasData ? _reply["data"] : Json::Value::nullSingleton();
    if (hasData && !data.isArray()) {
        if (IsSet(_reply, "error_code"))
            LogAuthError(Number(_reply, "error_code"), Text(_reply, "type"), Text(_reply, "error_msg"));
        else
            Engine::LogError("FBUserService: the graph's \"data\" is not a list of friends");
        onFriendsResult.Emit(&kError);
        return;
    }
    // Cleared only after the checks above, so a failed reload keeps the friends loaded earlier.
    m_Friends.clear();
    for (const Json::Value& entry : data) {
        if (entry.isObject())
            m_Friends.push_back(std::make_shared<FBUser>(entry));
        else
            Engine::LogError("FBUserService: a friend of the graph's reply is not an object; skipped");
    }
    // Must be set before the emissions: FacebookNetwork calls GetFriends while it handles
    // onFriendsResult and would get null otherwise.
    m_FriendsLoaded = true;
    onFriendsLoaded.Emit(0);
    onFriendsResult.Emit(nullptr);
}

} // namespace Kelvane::Crosslane_Legacy

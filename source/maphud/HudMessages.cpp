/*
 * Fetches the player's mailbox, counts the messages worth showing, sends life and gate messages,
 * and works off the accepted ones. A fetch starts in RefreshMessages and comes back through
 * OnMailboxState, which fills m_Messages and m_MessageTypes under the same ids. Accepted messages
 * wait as records in AcceptQueue; CurrentAccept is the one record in work, and its messages are
 * deleted one after another. Only when the last deletion is confirmed does OnMessagesAccepted pay
 * out. Sends to friends also set a time until which the same friend must wait.
 */
#include "crosslane/ServiceManager.h"
#include "crosslane/Social/SocialService.h"
#include "crosslane/Social/SocialUser.h"
#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Core/Time.h"
#include "engine/IO/FileUtils.h"
#include "engine/Localization/Localization.h"
#include "source/maphud/AcceptInProgress.h"
#include "source/maphud/Hud.h"
#include "source/maphud/HudMailboxListener.h"
#include "source/state/FriendListManager.h"
#include "source/state/Message.h"
#include "source/state/RemoteSettingAt.h"

#include <json/value.h>

#include <algorithm>
#include <memory>
#include <type_traits>

namespace Kelvane::Fizzgrove {

namespace {

using Crosslane_Legacy::Hivelet::Mailbox;

// Counted down by the frame time, so it is kept in milliseconds, while the gifting limits are in
// seconds.
constexpr float kFetchPeriodMs = 60000.0f;
constexpr int32_t kDefaultTimeLimitSeconds = 86400;

// A time limit of the remote "gifting" settings, in seconds.
uint32_t GiftingTimeLimit(const char* _key)
{
    // A missing, non-integer or negative setting falls back to one day. A 0 is accepted, and the
    // wait then ends at the moment it is set.
    const Json::Value& value = RemoteSettingAt({"gifting", _key});
    return uint32_t(value.isInt() && value.asInt() >= 0 ? value.asInt() : kDefaultTimeLimitSeconds);
}

uint32_t Now()
{
    return uint32_t(Engine::Time::Now());
}

Crosslane_Legacy::SocialService* FindSocialService()
{
    return Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::SocialService>();
}

} // namespace

// m_mailboxListener must exist before the first call, since it is dereferenced even when there is
// no mailbox service.
Mailbox* Hud::FindMailbox() const
{
    Mailbox* mailbox = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Mailbox>();
    HudMailboxListener& listener = *m_mailboxListener;
    // Connecting is idempotent, and a service made anew (another start) gets connected too.
    if (mailbox != nullptr) {
        mailbox->onStateChanged.Connect({&listener, &HudMailboxListener::OnState});
        mailbox->onMessageDeleted.Connect({&listener, &HudMailboxListener::OnDeleted});
        mailbox->onMessageDeleteFailed.Connect({&listener, &HudMailboxListener::OnDeleteFailed});
    }
    return mailbox;
}

// _force skips only the timer; the HUD must still be enabled, the friends fetched and no other
// fetch running. _keepShown leaves the old messages in place until the new ones arrive, but being
// offline clears them in either case.
void Hud::RefreshMessages(bool _force, bool _keepShown)
{
    // Counted ahead of the checks below, so this is the number of forced requests, not of fetches
    // started.
    if (_force)
        ++m_forcedMessageRefreshes;
    if (!m_isEnabled || (!_force && m_FetchTimer > 0.0f))
        return;
    if (m_mailboxCallbacks == nullptr || !m_mailboxCallbacks->HaveFriendsBeenFetched() || m_FetchInProgress)
        return;
    // Restarted before the online check, so an offline attempt also uses up the period.
    m_FetchTimer = kFetchPeriodMs;
    if (!_keepShown || !m_mailboxCallbacks->IsOnlineAndSignedIn()) {
        m_Messages.clear();
        m_MessageTypes.clear();
    }
    if (!m_mailboxCallbacks->IsOnlineAndSignedIn())
        return;
    if (Mailbox* mailbox = FindMailbox()) {
        // Set before Sync, so that a state reported from within the call is not overwritten
        // afterwards.
        m_FetchInProgress = true;
        mailbox->Sync();
    }
}

void Hud::RequestMessageRefresh(bool _deferred)
{
    // Even an undeferred request is not forced and does nothing while the timer still runs. A
    // deferred one is left to the periodic fetch.
    if (!_deferred && m_mailboxCallbacks != nullptr && m_mailboxCallbacks->IsOnlineAndSignedIn())
        RefreshMessages(false);
}

// Any state other than SYNCING ends the running fetch, so a failed sync does not block the next
// one. The lists are replaced on SYNCED alone; after other states the old messages stay.
void Hud::OnMailboxState(int32_t _state)
{
    m_FetchInProgress = _state == zcs::Mailbox::SYNCING;
    if (_state != zcs::Mailbox::SYNCED)
        return;
    // Both maps share their keys and are emptied together, or types of vanished messages would
    // stay behind.
    m_Messages.clear();
    m_MessageTypes.clear();
    if (Mailbox* mailbox = FindMailbox())
        mailbox->GetMessagesById(m_Messages);
    // Each gift and life request is reported once, however often it is fetched, and each
    // gate answer counts once.
    for (const auto& [id, message] : m_Messages) {
        // Content that does not parse is kept in the list with type 0 and takes no part in the
        // reporting below.
        const std::unique_ptr<Message> typed(Message::Parse(message->content));
        m_MessageTypes[id] = typed ? typed->GetType() : 0;
        if (!typed || m_mailboxCallbacks == nullptr || m_mailboxCallbacks->IsMessageReported(id))
            continue;
        if (typed->GetType() == Message::eType_GateAccept) {
            const std::string& gateId = static_cast<const GateAcceptMessage&>(*typed).gateId;
            // The mark is set only when the help was taken. A refused answer stays unmarked and is
            // offered again after the next sync.
            if (m_mailboxCallbacks->ReceiveGateHelp(message->from, gateId))
                m_mailboxCallbacks->SetMessageReported(id, true);
            continue;
        }
        const char* kind = typed->GetType() == Message::eType_Gift          ? "life"
                           : typed->GetType() == Message::eType_LifeRequest ? "life_request"
                                                                            : nullptr;
        // Other types are neither reported nor marked.
        if (kind == nullptr)
            continue;
        m_mailboxCallbacks->SocialReceive(kind, message->from, m_mailboxCallbacks->GetLives());
        m_mailboxCallbacks->SetMessageReported(id, true);
    }
}

// A gift or life request from someone who is not in the friend list stays hidden, which is why the
// badge needs the friend list at all.
bool Hud::IsMessageShown(int32_t _type, const Friend* _sender)
{
    return _sender != nullptr && (_type == Message::eType_Gift || _type == Message::eType_LifeRequest);
}

int32_t Hud::GetShownMessageCount() const
{
    const Engine::Application* application = Engine::Application::s_current;
    const FriendListManager* friends = application != nullptr ? application->GetComponent<FriendListManager>() : nullptr;
    if (friends == nullptr)
        return 0;
    int32_t shown = 0;
    for (const auto& [id, message] : m_Messages) {
        const auto type = m_MessageTypes.find(id);
        if (type != m_MessageTypes.end() && IsMessageShown(type->second, friends->GetFriendByZumelId(message->from)))
            ++shown;
    }
    // The badge never promises more messages than the list has rows for.
    return std::min(shown, kMaxMessageRows);
}

void Hud::UpdateMessagesFetch(uint32_t _frameTime, bool _keepShown)
{
    m_FetchTimer -= float(_frameTime);
    // With 10 ms left, a 16 ms frame takes the timer to -6 and a fetch is tried.
    if (m_FetchTimer <= 0.0f) {
        RefreshMessages(false, _keepShown);
        // Set even when RefreshMessages turned the fetch down, so a refusal is retried after a
        // whole period and not on every frame.
        m_FetchTimer = kFetchPeriodMs;
    }
}

// Opening the page fetches at once, whatever the timer says, and keeps the old rows up meanwhile.
void Hud::FetchMessagesForPage()
{
    if (m_mailboxCallbacks != nullptr && m_mailboxCallbacks->IsOnlineAndSignedIn())
        RefreshMessages(true, true);
}

// On the map UpdateMessagesBadge counts the same timer down, so this one stands aside there;
// otherwise a frame could be taken off twice.
void Hud::UpdateMessagesForPage(uint32_t _frameTime)
{
    if (m_currentScreenId != kMapScreenId && m_mailboxCallbacks != nullptr && m_mailboxCallbacks->IsOnlineAndSignedIn())
        UpdateMessagesFetch(_frameTime, true);
}

void Hud::UpdateMessagesBadge(uint32_t _frameTime)
{
    UpdateMessagesFetch(_frameTime, false);
    // Emitted on every call, also when the number has not changed.
    m_MessageCountChanged.Emit(GetShownMessageCount());
}

void Hud::DiscardMessage(const Mailbox::Message& _message)
{
    // Each list build discards again until the mailbox has deleted the message: a
    // second record would fail behind the first and hold up the queue for good.
    for (uint32_t i = 0; i < AcceptQueue.GetCount(); ++i) {
        // The record in work is still in the queue, so its messages are found here as well.
        const std::vector<std::string>& ids = AcceptQueue[i]->m_MessageIds;
        if (std::find(ids.begin(), ids.end(), _message.id) != ids.end())
            return;
    }
    auto* record = new AcceptInProgress();
    // An amount of 0 marks the discard: the messages are deleted like those of a gift, but
    // OnMessagesAccepted pays nothing out.
    record->m_Amount = 0;
    record->m_Type = Message::eType_Gift;
    record->m_MessageIds.push_back(_message.id);
    AcceptQueue.Add(record);
}

// Takes up one record at a time and leaves the queue untouched while offline or without a mailbox.
void Hud::AcceptNextMessage()
{
    if (CurrentAccept != nullptr || AcceptQueue.GetCount() == 0)
        return;
    if (m_mailboxCallbacks == nullptr || !m_mailboxCallbacks->IsOnlineAndSignedIn() || FindMailbox() == nullptr)
        return;
    // Must be set before the call below, which reads it without a check. The record stays in the
    // queue until it is done.
    CurrentAccept = AcceptQueue[0];
    DeleteNextAccepted();
}

// Needs a CurrentAccept. Each call asks for one deletion and OnMessageDeleted calls again on
// success. m_Deleted is both the count of deleted messages and the index of the next: with three
// ids it asks for 0, 1 and 2, and at 3 the record is finished.
void Hud::DeleteNextAccepted()
{
    AcceptInProgress* record = CurrentAccept;
    if (record->m_Deleted < record->m_MessageIds.size()) {
        // Without a mailbox only CurrentAccept is let go; the record stays queued and
        // AcceptNextMessage picks it up again.
        if (Mailbox* mailbox = FindMailbox())
            mailbox->DeleteMessage(record->m_MessageIds[record->m_Deleted]);
        else
            CurrentAccept = nullptr;
        return;
    }
    // Every message is gone from the mailbox: the record is done.
    record->Retain();
    CurrentAccept = nullptr;
    // The record is still read after it leaves the queue, so the reference taken above has to last
    // until OnMessagesAccepted returns.
    AcceptQueue.Remove(record);
    OnMessagesAccepted(*record);
    Engine::DropReference(record);
}

void Hud::OnMessageDeleted(bool _succeeded)
{
    // An answer may come in after ForgetMessages has dropped the record; it is ignored.
    if (CurrentAccept == nullptr)
        return;
    // m_Deleted is left alone on a failure. With ids a, b and c and a failure on b it stays 1, so
    // the retry starts at b.
    if (!_succeeded) {
        // The record stays first; the next frame tries the messages not yet deleted.
        CurrentAccept = nullptr;
        return;
    }
    ++CurrentAccept->m_Deleted;
    DeleteNextAccepted();
}

// Runs once per record, after its messages are deleted and it has left the queue.
void Hud::OnMessagesAccepted(const AcceptInProgress& _record)
{
    if (m_mailboxCallbacks != nullptr) {
        if (_record.m_Type == Message::eType_LifeRequest && !_record.m_MessageIds.empty())
            m_mailboxCallbacks->SocialSend("life", _record.m_MessageIds.front());
        // A discarded message brings nothing and is no consumption.
        if (_record.m_Type == Message::eType_Gift && _record.m_Amount > 0) {
            // GetLives is read before ReceiveLives, so the report carries the number from before
            // the gift.
            m_mailboxCallbacks->SocialConsume("life", m_mailboxCallbacks->GetLives());
            m_mailboxCallbacks->ReceiveLives(_record.m_Amount);
        }
        // The messages are gone from the mailbox, so their reported marks have no further use.
        for (const std::string& id : _record.m_MessageIds)
            m_mailboxCallbacks->SetMessageReported(id, false);
    }
    // Taken out at once, so the badge drops without waiting for the next sync.
    for (const std::string& id : _record.m_MessageIds) {
        m_Messages.erase(id);
        m_MessageTypes.erase(id);
    }
    Crosslane_Legacy::SocialService* social = FindSocialService();
    if (social == nullptr)
        return;
    const std::shared_ptr<Crosslane_Legacy::SocialUser> user = social->GetCurrentUser();
    // With user 77, the id "123" is deleted as "123_77", while "123_77" goes out unchanged. A bare
    // id is skipped when no user is known.
    for (const std::string& id : _record.m_RequestIds) {
        // The network keeps a request per recipient: "<request>_<recipient>".
        if (id.find('_') != std::string::npos)
            social->DeleteRequest(id);
        else if (user)
            social->DeleteRequest(id + "_" + user->GetId());
    }
}

void Hud::ForgetMessages()
{
    m_Messages.clear();
    m_MessageTypes.clear();
    AcceptQueue.Clear();
    // Points into the queue just emptied, so it must not outlive it. A deletion answer still under
    // way then finds null.
    CurrentAccept = nullptr;
    m_FetchInProgress = false;
}

void Hud::SendMessage(const Engine::String& _friendId, const Message& _message)
{
    Mailbox* mailbox = FindMailbox();
    if (mailbox == nullptr || m_mailboxCallbacks == nullptr) {
        Engine::LogError("Mailbox: no mailbox service, nothing is sent");
        return;
    }
    mailbox->SendMessage(_friendId.CStr(), _message.ToJson());
}

namespace {

// A message from the player with the social request id (may be empty). The sender
// goes out empty: the receiver takes it from the mailbox's envelope.
template <typename T>
T MakeMessage(const std::string& _requestId)
{
    T message;
    message.fbRequestId = _requestId;
    // Compiled for GiftMessage alone, so the other message types need no hearts field.
    if constexpr (std::is_same_v<T, GiftMessage>)
        message.hearts = 1;
    return message;
}

} // namespace

// Sends one life and blocks the next gift to this friend: at time 1000 with the default limit,
// until 1000 + 86400 = 87400.
void Hud::SendLife(const Engine::String& _friendId, const std::string& _requestId)
{
    SendMessage(_friendId, MakeMessage<GiftMessage>(_requestId));
    if (m_mailboxCallbacks == nullptr)
        return;
    m_mailboxCallbacks->CountLifeSent();
    m_mailboxCallbacks->SetWaitUntil(IHudMailboxCB::eWait_Gift, _friendId.CStr(),
                                     Now() + GiftingTimeLimit("giftTimeLimit"));
    m_mailboxCallbacks->SocialSend("life", _friendId.CStr());
}

// Has its own kind of wait, so a request does not use up the friend's gift wait.
void Hud::SendLifeRequest(const Engine::String& _friendId, const std::string& _requestId)
{
    SendMessage(_friendId, MakeMessage<LifeRequest>(_requestId));
    if (m_mailboxCallbacks != nullptr)
        m_mailboxCallbacks->SetWaitUntil(IHudMailboxCB::eWait_LifeRequest, _friendId.CStr(),
                                         Now() + GiftingTimeLimit("lifeRequestTimeLimit"));
}

void Hud::SendGateRequest(const Engine::String& _friendId, const Engine::String& _gateId,
                          const std::string& _requestId)
{
    auto message = MakeMessage<GateMessage>(_requestId);
    message.gateId = _gateId.CStr();
    SendMessage(_friendId, message);
    if (m_mailboxCallbacks == nullptr)
        return;
    m_mailboxCallbacks->CountGateRequestSent();
    m_mailboxCallbacks->SetWaitUntil(IHudMailboxCB::eWait_GateRequest, _friendId.CStr(),
                                     Now() + GiftingTimeLimit("gateRequestTimeLimit"));
}

// An answer to a friend's request, so unlike the other sends it sets no wait and counts nothing.
void Hud::SendGateHelp(const Engine::String& _friendId, const Engine::String& _gateId, const std::string& _requestId)
{
    auto message = MakeMessage<GateAcceptMessage>(_requestId);
    message.gateId = _gateId.CStr();
    SendMessage(_friendId, message);
}

// Only opens the social dialog. The gift itself is sent, counted and given its wait in
// OnLifeGiftRequestSent, once the dialog was not cancelled.
void Hud::GiftLifeToFriend(const Engine::String& _friendId)
{
    std::string accountId = _friendId.CStr();
    std::string socialId;
    // Here the account id is known and the social id, which the dialog needs, is filled in.
    // OnLifeGiftRequestSent uses the same call the other way round.
    if (m_mailboxCallbacks == nullptr || !m_mailboxCallbacks->FindFriend(accountId, socialId))
        return;
    Crosslane_Legacy::SocialService* social = FindSocialService();
    if (social == nullptr)
        return;
    Crosslane_Legacy::SocialDialogContent content;
    content.recipients = {socialId};
    content.title = Engine::Localization::GetText("Send Lives").CStr();
    content.message = Engine::Localization::GetText("You could use some help, have a life!").CStr();
    if (s_onSocialRequest != nullptr)
        s_onSocialRequest();
    social->ShowGameRequest(content, {m_mailboxListener.get(), &HudMailboxListener::OnLifeGiftRequestSent});
}

// An answer such as {"request":"55","to":["77"]} sends a gift with request id 55 to the friend
// whose social id is 77.
void Hud::OnLifeGiftRequestSent(bool _cancelled, const std::string& _result)
{
    if (_cancelled || m_mailboxCallbacks == nullptr)
        return;
    Json::Value json;
    std::string error;
    if (!Engine::FileUtils::ParseJson(_result.data(), _result.size(), false, json, error) || !json.isObject()) {
        Engine::LogError("Send Lives: the dialog's answer is no JSON object");
        return;
    }
    // A missing request id does not stop the gift; it goes out with an empty one.
    const std::string requestId = json["request"].isString() ? json["request"].asString() : std::string();
    const Json::Value& to = json["to"];
    // Only the first recipient counts, as GiftLifeToFriend asks for just one.
    if (!to.isArray() || to.empty() || !to[0].isString())
        return;
    std::string accountId;
    std::string socialId = to[0].asString();
    if (!m_mailboxCallbacks->FindFriend(accountId, socialId) || accountId.empty())
        return;
    // The mailbox and the wait go by the account id, the social report by the social id.
    SendMessage(Engine::String(accountId.c_str()), MakeMessage<GiftMessage>(requestId));
    m_mailboxCallbacks->CountLifeSent();
    m_mailboxCallbacks->SocialSend("life", socialId);
    m_mailboxCallbacks->SetWaitUntil(IHudMailboxCB::eWait_Gift, accountId, Now() + GiftingTimeLimit("giftTimeLimit"));
}

void Hud::OnInviteRequestSent(bool _cancelled, const std::string& _result)
{
    if (_cancelled || m_mailboxCallbacks == nullptr || _result.find("request") == std::string::npos)
        return;
    std::string requestId;
    std::vector<std::string> recipients;
    if (!m_mailboxCallbacks->ParseRequestResult(_result, requestId, recipients))
        return;
    // Read once, so all recipients of one answer get the same end of their wait.
    const uint32_t now = Now();
    for (const std::string& recipient : recipients) {
        // Someone still waiting is neither counted nor given a longer wait. This also covers a
        // name listed twice, because its first turn has already set the wait.
        if (m_mailboxCallbacks->GetWaitUntil(IHudMailboxCB::eWait_Invite, recipient) > now)
            continue;
        m_mailboxCallbacks->SetWaitUntil(IHudMailboxCB::eWait_Invite, recipient,
                                         now + GiftingTimeLimit("inviteTimeLimit"));
        m_mailboxCallbacks->CountFriendInvited();
    }
}

} // namespace Kelvane::Fizzgrove

/*
 * Fills a scrolling list with friends who may be contacted in the current mode, tracks which are
 * ticked, and turns the ticked ones into a social request followed by in-game messages. Loading
 * the layout measures the row template, removes it, builds the rows and ticks them all through the
 * select-all handler. Sending maps the rows' account ids back to social ids for the dialog, and
 * the dialog's answer maps social ids to account ids for the HUD. Mode and gate outlive a layout,
 * and changing either on a bound layout unloads and loads it again. The row widgets belong to the
 * pane, so m_rows must be cleared whenever the pane's children go.
 */
#include "source/screens/MessagingScreen/MessagingFriendsList.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/Hivelet/HiveletTimeService.h"
#include "crosslane/ServiceManager.h"
#include "crosslane/Social/SocialService.h"
#include "engine/Application/Application.h"
#include "engine/Core/Assert.h"
#include "engine/Core/Log.h"
#include "engine/Core/Random.h"
#include "engine/Core/Time.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/ScrollPane.h"
#include "source/gui/loading/Types.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/MapStreamModel.h"
#include "source/map/model/WorldProgress.h"
#include "source/maphud/Hud.h"
#include "source/network/Analytics/ClientSideAnalytics.h"
#include "source/screens/ConnectionScreens/ConnectionNeededScreen.h"
#include "source/game/hud/FriendWidget.h"
#include "source/state/ConnectionManager.h"
#include "source/state/FriendListManager.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(MessagingFriendsList);

namespace {

constexpr float kFriendRowGap = 2.0f;
constexpr const char* kRowDialog = "FriendButton";
constexpr const char* kRowRecord = "Archetype";

// Per mode (1-3): the header texts, the dialog's texts and the row kind.
struct ModeTexts {
    const char* title;
    const char* top;
    const char* bottom;
    const char* message;
    // Handed to FriendWidget::SetMode. It isn't the screen's own mode number: modes 1, 2 and 3 map
    // to 1, 3 and 4.
    int32_t rowKind;
};
// Indexed by mode minus one, so the entries must stay in the order of eMode.
constexpr ModeTexts kModeTexts[] = {
    {"Send Lives", "Send Lives to your friends", "and get some in return.", "You could use some help, have a life!", 1},
    {"Ask for Help", "Ask friends for some help to pass", "the Pig Gate.", "Help me unlock the next area!", 3},
    {"Ask for Lives", "Ask your friends to send you", "some Free Lives.", "I need help, can you send me a life?", 4},
};

// Null for a mode outside 1 to 3, including the initial 0, so callers must test the result before
// reading texts.
const ModeTexts* TextsOf(int32_t _mode)
{
    return _mode >= 1 && _mode <= 3 ? &kModeTexts[_mode - 1] : nullptr;
}

const FriendListManager* ListedFriends()
{
    const Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<FriendListManager>() : nullptr;
}

// The server's seconds when the time service knows them and the device is online, else the device's.
uint32_t Now()
{
    const auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
    const auto* link = services != nullptr ? services->GetService<Crosslane_Legacy::ConnectivityService>() : nullptr;
    const auto* time = services != nullptr ? services->GetService<Crosslane_Legacy::Hivelet::HiveletTimeService>() : nullptr;
    // A server time of 0 counts as unknown and falls through to the device clock.
    if (link != nullptr && link->IsConnected() && time != nullptr && time->GetServerTime() != 0)
        return time->GetServerTime();
    return uint32_t(Engine::Time::Now());
}

// The mode's cool-down map of the player's profile; null without a player or in another mode.
GiftingPreferences::TimeMap* CoolDowns(int32_t _mode)
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (player == nullptr)
        return nullptr;
    // Held by reference because the returned pointer leads into the player's own preferences:
    // Populate erases expired entries through it, and a copy would lose that.
    GiftingPreferences& gifting = player->GetGiftingPreferences();
    switch (_mode) {
    case MessagingFriendsList::eMode_SendLives:
        return &gifting.giftTimes;
    case MessagingFriendsList::eMode_AskForHelp:
        return &gifting.gateRequestTimes;
    case MessagingFriendsList::eMode_AskForLives:
        return &gifting.lifeRequestTimes;
    default:
        return nullptr;
    }
}

// The player's progress on the named gate; null when the map has no such gate.
bool CanReachFriends()
{
    const auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
    const auto* link = services != nullptr ? services->GetService<Crosslane_Legacy::ConnectivityService>() : nullptr;
    return ConnectionManager::GetInstance().IsConnected() && link != nullptr && link->IsConnected();
}

void ShowInList(Widget* _widget, bool _visible)
{
    // Accepts null so that ticks and button images missing from the layout are simply skipped.
    if (_widget != nullptr)
        _widget->SetVisible(_visible);
}

} // namespace

MessagingFriendsList::MessagingFriendsList() : GUIScreen(kLayoutName, ScreenId::kMenu, 0) {}

void MessagingFriendsList::SetMode(int32_t _mode)
{
    m_mode = _mode;
    Rebind();
}

void MessagingFriendsList::SetGateId(const Engine::String& _gateId)
{
    m_gateId = _gateId;
    Rebind();
}

void MessagingFriendsList::Rebind()
{
    // Before the layout is bound a setter only stores its value, and the first load picks it up.
    if (!IsLayoutBound())
        return;
    // Unloading first disconnects the button handlers; loading alone would connect them a second
    // time. The new list starts with every row ticked, so the player's earlier selection is lost.
    OnLayoutUnloaded();
    OnLayoutLoaded();
}

std::vector<size_t> MessagingFriendsList::PickRows(size_t _count)
{
    std::vector<size_t> picked;
    if (_count < kMaxRows) {
        for (size_t i = 0; i < _count; ++i)
            picked.push_back(i);
        return picked;
    }
    // The remainder widens only the last bucket. With 47 friends the bucket is 2 and the rest 7:
    // the first 19 picks come from 0-1, 2-3 and so on up to 36-37, and the last from the 9
    // positions 38-46. With exactly 20, each bucket holds one friend and all are picked. Buckets
    // don't overlap, so the picks rise without duplicates.
    const size_t bucket = _count / kMaxRows;
    const size_t rest = _count % kMaxRows;
    for (size_t i = 0; i < kMaxRows; ++i) {
        // The draw never reaches its upper bound: each pick stays in its bucket.
        const size_t span = i + 1 == kMaxRows && rest != 0 ? rest + bucket : bucket;
        picked.push_back(i * bucket + size_t(Engine::RandomRange(0, int32_t(span))));
    }
    return picked;
}

bool MessagingFriendsList::IsFriendEligible(const Friend& _friend) const
{
    if (m_mode == eMode_AskForHelp) {
        // Helpers are recorded by social id, whereas the cool-downs below are keyed by account id.
        // A gate that can't be found rules nobody out.
        const GateProgress* gate = ProgressLogic::GetInstance().FindGateProgress(m_gateId);
        if (gate != nullptr && gate->HasHelper(Engine::String(_friend.id.c_str())))
            return false;
    }
    const GiftingPreferences::TimeMap* coolDowns = CoolDowns(m_mode);
    if (coolDowns == nullptr)
        return true;
    const auto entry = coolDowns->find(Engine::String(_friend.player.GetOtherPlayerAccountId().c_str()));
    // The stored value is the time at which the cool-down ends, and that second already counts as
    // over: with 1000 stored, the friend is refused at 999 and listed at 1000.
    return entry == coolDowns->end() || Now() >= entry->second;
}

void MessagingFriendsList::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    auto* background = dynamic_cast<Dialog*>(root->FindWidget("Background"));
    m_backButton = background != nullptr ? dynamic_cast<Button*>(background->FindWidget("BackButton", true)) : nullptr;
    m_pane = dynamic_cast<ScrollPane*>(root->FindWidget("FriendPane", true));
    auto* header = dynamic_cast<Dialog*>(root->FindWidget("Header"));
    m_selectAllButton = header != nullptr ? dynamic_cast<Button*>(header->FindWidget("button_select_all", true)) : nullptr;
    m_selectAllTick = m_selectAllButton != nullptr ? m_selectAllButton->FindWidget("icon_tick", true) : nullptr;
    m_sendButton = header != nullptr ? dynamic_cast<Button*>(header->FindWidget("button_send", true)) : nullptr;
    m_disabledImage = m_sendButton != nullptr ? m_sendButton->FindWidget("disabledTexture", true) : nullptr;
    m_enabledImage = m_sendButton != nullptr ? m_sendButton->FindWidget("enabledTexture", true) : nullptr;
    // A list filled anew while shown has taken its templates out already: their place stays.
    if (Widget* archetype = m_pane != nullptr ? m_pane->FindWidget(kRowRecord) : nullptr) {
        const Engine::Rect area = archetype->GetContentRect();
        m_rowHeight = area.maxY - area.minY;
        const Engine::NodeTransform* placed = archetype->GetTransform();
        // A template without a transform places the first row at the pane's origin.
        const Engine::Vec3 origin = placed != nullptr ? placed->GetPosition() : Engine::Vec3(0.0f, 0.0f, 0.0f);
        m_rowOrigin = Engine::Vec2(origin.x, origin.y);
    }
    // The pane, a measured row height and both header buttons are required, while the back button
    // is optional. Clearing m_pane makes OnTransitionOutStarted leave the pane alone after a
    // failed load.
    if (m_pane == nullptr || m_rowHeight <= 0.0f || m_sendButton == nullptr || m_selectAllButton == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no \"FriendPane\" with \"Archetype\", or no \"Header\" buttons")
                             .c_str());
        m_pane = nullptr;
        return;
    }
    ShowInList(m_selectAllTick, false);
    if (m_backButton != nullptr)
        m_backButton->m_clickSignal.Connect({this, &MessagingFriendsList::OnBack});
    m_selectAllButton->m_clickSignal.Connect({this, &MessagingFriendsList::OnSelectAllPressed});
    // The header needs no null test here, because the select-all and send buttons, both checked
    // above, were found through it.
    if (header->FindWidget("text_send") != nullptr)
        header->SetLabelText("text_send", Engine::Localization::GetText("Send"));
    m_sendButton->m_clickSignal.Connect({this, &MessagingFriendsList::OnSendPressed});

    // Must be zero before the select-all call below, which reads it to choose between ticking and
    // unticking.
    m_selected = 0;
    // The templates only place the rows.
    m_pane->RemoveAllChildren();
    Populate();
    // With nothing selected in a list that has rows, this press ticks them all: 0 of 12 becomes 12
    // of 12. It also brings the send button and its images into line.
    OnSelectAllPressed();

    if (const ModeTexts* texts = TextsOf(m_mode)) {
        // The labels may sit in either dialog, so each is looked up in both and set where found.
        // In an unknown mode the layout's own texts stay.
        for (Dialog* holder : {background, header}) {
            if (holder == nullptr)
                continue;
            const std::pair<const char*, const char*> labels[] = {
                {"text_invite_friends", texts->title}, {"header_top", texts->top}, {"header_bottom", texts->bottom}};
            for (const auto& [label, key] : labels) {
                if (holder->FindWidget(label) != nullptr)
                    holder->SetLabelText(label, Engine::Localization::GetText(key));
            }
        }
    }
}

// Leaves m_rowHeight and m_rowOrigin as they are: after a rebind the row template is no longer in
// the pane to be measured, so the next load depends on the values kept here.
void MessagingFriendsList::OnLayoutUnloaded()
{
    if (m_backButton != nullptr)
        m_backButton->m_clickSignal.Disconnect({this, &MessagingFriendsList::OnBack});
    if (m_selectAllButton != nullptr)
        m_selectAllButton->m_clickSignal.Disconnect({this, &MessagingFriendsList::OnSelectAllPressed});
    if (m_sendButton != nullptr)
        m_sendButton->m_clickSignal.Disconnect({this, &MessagingFriendsList::OnSendPressed});
    m_backButton = nullptr;
    m_selectAllButton = nullptr;
    m_sendButton = nullptr;
    m_pane = nullptr;
    m_rows.clear();
    m_selected = 0;
    m_total = 0;
}

void MessagingFriendsList::OnBack(const Engine::String& /*_source*/)
{
    Hud::GetInstance().PopScreen();
}

void MessagingFriendsList::OnTransitionOutStarted()
{
    GUIScreen::OnTransitionOutStarted();
    // The rows go with the pane's children, so the pointers in m_rows are dropped together with
    // them. A dialog answer arriving later still works, since it reads the friend list and not the
    // rows.
    if (m_pane != nullptr)
        m_pane->RemoveAllChildren();
    m_rows.clear();
}

void MessagingFriendsList::Populate()
{
    m_total = 0;
    m_rows.clear();
    const FriendListManager* friends = ListedFriends();
    // Rows are identified by account id, so the list stays empty until those ids are ready.
    if (friends == nullptr || !friends->AreZumelIdsReady())
        return;
    GUIScene& layout = GetLayout()->GetLayout();
    GUIDialog* paneRecord = layout.FindDialog("FriendPane");
    GUIDialog* faceRecord = layout.FindDialog(kRowDialog);
    const auto record = paneRecord != nullptr ? std::find_if(paneRecord->buttons.begin(), paneRecord->buttons.end(),
                                                             [](const GUIButton& _b) { return _b.id == kRowRecord; })
                                              : std::vector<GUIButton>::iterator();
    // The pane record is tested before the iterator is compared: without a pane, the iterator is a
    // default one that must not be compared with end().
    if (faceRecord == nullptr || paneRecord == nullptr || record == paneRecord->buttons.end()) {
        Engine::LogError((std::string(kLayoutName) + ": no row \"FriendButton\"").c_str());
        return;
    }
    // The friend map's order is the social-id order.
    std::vector<const Friend*> eligible;
    for (const auto& [id, candidate] : friends->GetFriends()) {
        // A friend without an account id is left out, because cool-downs and HUD messages are both
        // addressed by that id.
        if (!candidate.player.GetOtherPlayerAccountId().empty() && IsFriendEligible(candidate))
            eligible.push_back(&candidate);
    }
    GiftingPreferences::TimeMap* coolDowns = CoolDowns(m_mode);
    const ModeTexts* texts = TextsOf(m_mode);
    for (const size_t at : PickRows(eligible.size())) {
        const Friend& row = *eligible[at];
        Dialog* face = Scene::BuildDialog(*faceRecord, layout);
        if (face == nullptr)
            return;
        auto* widget = new FriendWidget(Engine::String::FromInt(m_total), *record, face);
        // Rows are spaced by their height plus the gap, counted from the template's place: with a
        // height of 60 and an origin of 10 they land at 10, 72 and 134.
        widget->SetPosition(Engine::Vec2(m_rowOrigin.x, m_rowOrigin.y + (m_rowHeight + kFriendRowGap) * float(m_total)));
        widget->SetName(Engine::String(row.name.c_str()));
        widget->SetAccountId(row.player.GetOtherPlayerAccountId());
        widget->SetPictureUrl(row.picture.url);
        widget->m_selectionChanged.Connect({this, &MessagingFriendsList::OnRowToggled});
        // Listed, so any cool-down of the friend has run out.
        if (coolDowns != nullptr)
            coolDowns->erase(Engine::String(widget->GetAccountId().c_str()));
        if (texts != nullptr)
            widget->SetMode(texts->rowKind);
        m_pane->AddChild(widget);
        m_rows.push_back(widget);
        ++m_total;
    }
    // A gap is counted after the last row too, so three rows of height 60 give a content height of
    // 186.
    const float content = float(m_total) * (m_rowHeight + kFriendRowGap);
    m_pane->SetContentHeight(content);
    m_pane->SetScrollBarVisible(content > float(m_pane->GetHeight()));
}

void MessagingFriendsList::ShowSelection()
{
    // The test for rows matters because 0 of 0 would otherwise show as everything selected.
    ShowInList(m_selectAllTick, m_selected == m_total && m_total > 0);
    ShowInList(m_disabledImage, m_selected == 0);
    ShowInList(m_enabledImage, m_selected != 0);
    if (m_sendButton != nullptr)
        m_sendButton->SetTouchEnabled(m_selected != 0);
}

void MessagingFriendsList::OnRowToggled(bool _ticked)
{
    // Counts by steps instead of scanning the rows, so it relies on one signal for each real
    // change of a tick.
    m_selected += _ticked ? 1 : -1;
    ShowSelection();
}

void MessagingFriendsList::OnSelectAllPressed(const Engine::String& /*_button*/)
{
    // Decided before the loop, because SetSelected may report back through OnRowToggled and shift
    // m_selected. A partial selection is completed, not cleared: 5 of 12 becomes 12.
    const bool all = m_selected == m_total;
    for (FriendWidget* row : m_rows)
        row->SetSelected(!all);
    // Set outright, so the count is right whether or not the rows signalled their changes.
    m_selected = all ? 0 : m_total;
    ShowSelection();
    // With no rows nothing is ticked, whatever "all" said.
    ShowInList(m_selectAllTick, !all);
}

bool MessagingFriendsList::CanSend() const
{
    if (CanReachFriends())
        return true;
    // A failed check has the side effect of opening the popup, so this belongs in answers to a
    // press and not in passive state checks.
    Hud::GetInstance().ShowPopup<ConnectionNeededScreen>(1);
    return false;
}

void MessagingFriendsList::OnSendPressed(const Engine::String& /*_button*/)
{
    if (!CanSend())
        return;
    const FriendListManager* friends = ListedFriends();
    std::string recipients;
    for (const FriendWidget* row : m_rows) {
        // Looks the friend up again by account id to get the social id the dialog needs. A friend
        // who has left the list since it was filled is skipped.
        const Friend* ticked = row->IsSelected() && friends != nullptr ? friends->GetFriendByZumelId(row->GetAccountId()) : nullptr;
        if (ticked == nullptr)
            continue;
        // Builds one comma-separated string: ids 11 and 25 give "11,25", with no leading comma.
        recipients += (recipients.empty() ? "" : ",") + ticked->id;
    }
    if (recipients.empty() || !CanSend())
        return;
    const ModeTexts* texts = TextsOf(m_mode);
    KELVANE_ASSERT(texts != nullptr, "source/screens/MessagingScreen/MessagingFriendsList");
    // The service manager can be used without a null test, since CanSend succeeds only when it
    // exists.
    auto* social = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::SocialService>();
    if (social == nullptr)
        return;
    Crosslane_Legacy::SocialDialogContent content;
    // A single element holding the whole joined list, not one element per friend.
    content.recipients = {recipients};
    content.message = Engine::Localization::GetText(texts->message).CStr();
    content.title = Engine::Localization::GetText(texts->title).CStr();
    // Blocks a second press while the dialog is open. A cancel enables the button again, and any
    // other answer closes the screen.
    m_sendButton->SetTouchEnabled(false);
    // Coming back from the dialog is no reason to show the news.
    ProgressLogic::GetInstance().GetTutorialLogic().SetSkipNewsCheck(true);
    social->ShowGameRequest(content, {this, &MessagingFriendsList::OnRequestDialogResult});
}

// Uses the mode and gate as they are when the answer arrives, not as they were when the dialog
// opened, so neither may change in between.
void MessagingFriendsList::OnRequestDialogResult(bool _cancelled, const std::string& _result)
{
    if (_cancelled) {
        // The button is null if the layout was unloaded while the dialog was open.
        if (m_sendButton != nullptr)
            m_sendButton->SetTouchEnabled(m_selected > 0);
        return;
    }
    std::string requestId;
    std::vector<std::string> recipients;
    const FriendListManager* friends = ListedFriends();
    // An answer that lacks "request" or can't be parsed sends nothing, yet still reaches the
    // PopScreen at the end.
    if (_result.find("request") != std::string::npos && GameHelper::ParseGameRequestResult(_result, requestId, recipients)
        && friends != nullptr) {
        KELVANE_ASSERT(TextsOf(m_mode) != nullptr, "source/screens/MessagingScreen/MessagingFriendsList");
        Hud& hud = Hud::GetInstance();
        std::vector<std::string> asked;
        for (const std::string& recipient : recipients) {
            // The dialog's answer decides who gets a message, not the ticks. Recipients missing
            // from the friend list are passed over and also stay out of the analytics.
            const Friend* named = friends->GetFriend(recipient);
            if (named == nullptr)
                continue;
            const Engine::String accountId(named->player.GetOtherPlayerAccountId().c_str());
            // Gives each recipient a separate id within one request: request 77 to friends 11 and
            // 25 yields "77_11" and "77_25".
            const std::string id = requestId + "_" + recipient;
            if (m_mode == eMode_SendLives)
                hud.SendLife(accountId, id);
            else if (m_mode == eMode_AskForHelp)
                hud.SendGateRequest(accountId, m_gateId, id);
            else
                hud.SendLifeRequest(accountId, id);
            asked.push_back(recipient);
        }
        if (m_mode == eMode_AskForLives)
            ClientSideAnalytics::GetInstance().SocialRequestMany("life", asked);
    }
    Hud::GetInstance().PopScreen();
}

} // namespace Kelvane::Fizzgrove

/*
 * Runs the page that lists a player's messages and turns the ticked ones into entries of
 * AcceptQueue. Loading the layout binds the widgets, creates m_view and builds the rows; after
 * that UpdateScreen compares message counts and rebuilds when they differ. m_selected and m_total
 * drive the header controls. Accepting has two stages: gifts are queued during the press itself,
 * while gate and life requests wait in m_pending until OnRequestDialogResult matches them to the
 * friends named by the social dialog. A set m_view marks a usable layout, so Refresh and the
 * accept and select-all handlers test it first.
 */
#include "source/screens/MessagingScreen/MessagingScreen.h"

#include "crosslane/ServiceManager.h"
#include "crosslane/Social/SocialService.h"
#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/ScreenIds.h"
#include "source/gui/ScrollPane.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/AcceptInProgress.h"
#include "source/maphud/Hud.h"
#include "source/screens/MessagingScreen/GotGateHelpScreen.h"
#include "source/screens/MessagingScreen/Widgets/MessageWidget.h"
#include "source/screens/MessagingScreen/Widgets/MessagingView.h"
#include "source/state/FriendListManager.h"
#include "source/state/Message.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(MessagingScreen);

namespace {

constexpr const char* kPane = "MessagePane";
constexpr const char* kArchetype = "Archetype";

// Null when there is no current application, so callers check the result before looking up a
// friend.
const FriendListManager* Friends()
{
    const Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<FriendListManager>() : nullptr;
}

// Searches inside a holder that is a Dialog or a Button and casts the hit to T. A null holder
// fails both casts and gives null, so lookups can be chained, as with a missing Header and the
// buttons in it. A widget of another type than T also gives null.
template <typename T = Widget>
T* Find(Widget* _holder, const char* _name)
{
    if (auto* dialog = dynamic_cast<Dialog*>(_holder))
        return dynamic_cast<T*>(dialog->FindWidget(_name, true));
    if (auto* button = dynamic_cast<Button*>(_holder))
        return dynamic_cast<T*>(button->FindWidget(_name, true));
    return nullptr;
}

void ShowIfAny(Widget* _widget, bool _visible)
{
    if (_widget != nullptr)
        _widget->SetVisible(_visible);
}

} // namespace

MessagingScreen::MessagingScreen() : GUIScreen(kLayoutName, ScreenId::kMenu, 0) {}

MessagingScreen::~MessagingScreen() = default;

bool MessagingScreen::CreateMessage(const std::string& _body, Message** _message)
{
    Message* message = Message::Parse(_body);
    if (message == nullptr)
        return false;
    *_message = message;
    return true;
}

void MessagingScreen::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    m_noMessagesPane = root->FindWidget("NoMessagesPane");
    m_backButton = Find<Button>(root->FindWidget("Background"), "BackButton");
    m_pane = dynamic_cast<ScrollPane*>(root->FindWidget(kPane, true));
    // The reference held here keeps the template alive once it is taken out of the pane below;
    // later rebuilds need it too.
    m_archetype = Engine::SharedPtr<Widget>(Find(m_pane, kArchetype));
    Widget* header = root->FindWidget("Header");
    m_accept = Find<Button>(header, "button_accept");
    m_disabledImage = Find(m_accept, "disabled");
    m_enabledImage = Find(m_accept, "enabled");
    m_selectAll = Find<Button>(header, "select_all_check_box");
    m_selectAllTick = Find(m_selectAll, "tickImage");
    m_selectAllLabel = Find(header, "selectAllLabel");
    // These four are required; the other widgets looked up above may be missing and are checked
    // where they are used. Leaving here keeps m_view null and connects no click handler, and the
    // cleared m_pane makes Refresh and OnTransitionOutStarted skip the list.
    if (m_pane == nullptr || !m_archetype || m_accept == nullptr || m_selectAll == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no scroll pane \"" + kPane + "\" with \"" + kArchetype
                          + "\", or no \"Header\" buttons")
                             .c_str());
        m_pane = nullptr;
        return;
    }
    // The row template only gives the rows their place.
    m_archetype->RemoveFromParent();
    m_acceptCaption = Find<TextLabel>(header, "text_accept");
    if (m_acceptCaption != nullptr)
        m_acceptCaption->SetText(Engine::Localization::GetText("Accept"), false);
    if (auto* empty = Find<TextLabel>(m_noMessagesPane, "text_no_messages"))
        empty->SetText(Engine::Localization::GetText("No messages"), false);
    if (m_backButton != nullptr)
        m_backButton->m_clickSignal.Connect({this, &MessagingScreen::OnBack});
    m_accept->m_clickSignal.Connect({this, &MessagingScreen::OnAcceptPressed});
    m_selectAll->m_clickSignal.Connect({this, &MessagingScreen::OnSelectAllPressed});
    // The view and its parser must be in place before Refresh, which returns at once when there is
    // no view.
    m_view = Engine::SharedPtr<MessagingView>(new MessagingView());
    m_view->SetMessageParser(&MessagingScreen::CreateMessage);
    Refresh();
    // A player looking at the messages sees what came since the map's last fetch.
    Hud::GetInstance().FetchMessagesForPage();
}

void MessagingScreen::OnLayoutUnloaded()
{
    // Handlers are disconnected while the pointers are still set. The pointers are dropped next,
    // so a dialog cancelled after this finds m_accept null and leaves the button alone.
    if (m_backButton != nullptr)
        m_backButton->m_clickSignal.Disconnect({this, &MessagingScreen::OnBack});
    if (m_accept != nullptr)
        m_accept->m_clickSignal.Disconnect({this, &MessagingScreen::OnAcceptPressed});
    if (m_selectAll != nullptr)
        m_selectAll->m_clickSignal.Disconnect({this, &MessagingScreen::OnSelectAllPressed});
    m_backButton = nullptr;
    m_accept = nullptr;
    m_acceptCaption = nullptr;
    m_selectAll = nullptr;
    m_pane = nullptr;
    m_archetype = Engine::SharedPtr<Widget>();
    m_view = Engine::SharedPtr<MessagingView>();
    m_builtCount = -1;
    m_selected = 0;
}

void MessagingScreen::Refresh()
{
    if (!m_view || m_pane == nullptr)
        return;
    // Noted before the build, so UpdateScreen can tell a later change in number from the state
    // shown here.
    m_builtCount = Hud::GetInstance().GetMessageCount();
    m_view->Build(m_pane, GetLayout(), kPane, m_archetype.Get(), {this, &MessagingScreen::OnSelectionChanged});
    const std::vector<MessageWidget*> rows = m_view->GetRows();
    m_total = int32_t(rows.size());
    // The ticks are counted from the rows themselves, which brings the running count back in step
    // after a rebuild. With 3 rows all ticked, both numbers become 3 and the select-all tick
    // shows; with no rows both are 0 and the header controls are hidden.
    m_selected = int32_t(std::count_if(rows.begin(), rows.end(), [](const MessageWidget* _row) { return _row->IsTicked(); }));
    ShowIfAny(m_noMessagesPane, m_total == 0);
    ShowIfAny(m_selectAll, m_total != 0);
    ShowIfAny(m_accept, m_total != 0);
    ShowIfAny(m_acceptCaption, m_total != 0);
    ShowIfAny(m_selectAllLabel, m_total != 0);
    ShowSelection();
}

void MessagingScreen::UpdateScreen(uint32_t _frameTime)
{
    Hud& hud = Hud::GetInstance();
    // The map's fetch timer stops while the page covers it: the page keeps it going.
    hud.UpdateMessagesForPage(_frameTime);
    if (m_view && hud.GetMessageCount() != m_builtCount)
        Refresh();
    GotGateHelpScreen* gotHelp = hud.GetCachedScreen<GotGateHelpScreen>();
    // The popup waits until the HUD can show a screen; until then the pending entry is left for a
    // later update.
    if (hud.CanShowScreen() && gotHelp->HasPendingInfo()) {
        gotHelp->ClearCurrentInfo();
        hud.ShowPopup<GotGateHelpScreen>(1);
    }
}

// Shown inside the tab menu, the X closes the menu itself.
void MessagingScreen::OnBack(const Engine::String& /*_source*/)
{
    Hud::GetInstance().PopScreen();
}

void MessagingScreen::OnTransitionOutStarted()
{
    GUIScreen::OnTransitionOutStarted();
    // m_pane is null after a failed load or an unload, and then there are no rows to take out.
    if (m_pane != nullptr)
        m_pane->RemoveAllChildren();
}

void MessagingScreen::Close()
{
    Hud& hud = Hud::GetInstance();
    // As a page inside the tab menu this screen is not the HUD's current one, so popping would
    // take away another screen.
    if (hud.GetCurrentScreen() == this)
        hud.PopScreen();
    else
        Refresh();
}

void MessagingScreen::ShowSelection()
{
    // Without the check of the total an empty list would count as fully selected, since 0 equals
    // 0. With 2 of 3 rows ticked the select-all tick is hidden, the enabled image shows and the
    // accept button takes touches.
    ShowIfAny(m_selectAllTick, m_total > 0 && m_selected == m_total);
    ShowIfAny(m_disabledImage, m_selected < 1);
    ShowIfAny(m_enabledImage, m_selected > 0);
    if (m_accept != nullptr)
        m_accept->SetTouchEnabled(m_selected > 0);
}

void MessagingScreen::OnSelectionChanged(bool _ticked)
{
    // Moves the count by one for a reported tap. MessageWidget::SetTicked reports nothing, so code
    // that sets ticks directly has to set m_selected itself, as OnSelectAllPressed does.
    m_selected += _ticked ? 1 : -1;
    ShowSelection();
}

void MessagingScreen::OnSelectAllPressed(const Engine::String& /*_button*/)
{
    if (!m_view)
        return;
    // A partial selection is completed first: with 1 of 3 rows ticked a press gives 3, and the
    // next press gives 0.
    const bool all = m_selected == m_total;
    for (MessageWidget* row : m_view->GetRows())
        row->SetTicked(!all);
    m_selected = all ? 0 : m_total;
    ShowSelection();
}

Engine::SharedPtr<AcceptInProgress> MessagingScreen::AcceptGift(const GiftMessage& _gift)
{
    Engine::SharedPtr<AcceptInProgress> record(new AcceptInProgress());
    const int32_t hearts = _gift.GetHearts();
    if (hearts > 0) {
        TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
        const int32_t lives = player != nullptr ? player->GetLivesInventory().GetLives() : 0;
        // The gift's own hearts are left out of the sum. With 3 lives and gifts of 1 heart, the
        // sums are 3, 4 and 5: the first two gifts are taken and the third is refused. Gifts
        // without hearts skip this test. The early return leaves m_Type unset, which AcceptMessage
        // reads as a refusal.
        if (lives + m_livesAccepted > kLivesCap)
            return record;
        // Reserves the lives, so the next gift of the same press is measured against them.
        m_livesAccepted += hearts;
    }
    if (!_gift.fbRequestId.empty())
        record->m_RequestIds.push_back(_gift.fbRequestId);
    record->m_Type = Message::eType_Gift;
    record->m_MessageIds.push_back(_gift.messageId);
    record->m_Amount = hearts;
    return record;
}

void MessagingScreen::AcceptMessage(Message& _message, std::vector<std::string>& _recipients)
{
    const FriendListManager* friends = Friends();
    // The message names its sender by account id, while the dialog needs the social id; the friend
    // record links the two. Without a friend list no message gets past this point.
    const Friend* sender = friends != nullptr ? friends->GetFriendByZumelId(_message.from) : nullptr;
    if (sender == nullptr)
        return;
    switch (_message.GetType()) {
    case Message::eType_Gift: {
        const Engine::SharedPtr<AcceptInProgress> record = AcceptGift(static_cast<const GiftMessage&>(_message));
        // A gift the cap refuses stays in the mailbox.
        if (record->m_Type != 0)
            AcceptQueue.Add(record.Get());
        break;
    }
    case Message::eType_Gate:
    case Message::eType_LifeRequest:
        // m_pending holds its own reference, since a rebuild of the list may replace the rows and
        // the messages they hold while the dialog is open.
        m_pending.emplace_back(&_message);
        _recipients.push_back(sender->id);
        break;
    default:
        break;
    }
}

void MessagingScreen::OnAcceptPressed(const Engine::String& /*_button*/)
{
    // Both belong to a single press: requests left from a cancelled or partly answered dialog are
    // dropped, and the tally of lives starts anew.
    m_pending.clear();
    m_livesAccepted = 0;
    if (!m_view || m_view->GetRows().empty()) {
        Close();
        return;
    }
    std::vector<std::string> recipients;
    for (MessageWidget* row : m_view->GetRows()) {
        // A ticked row can still be of a kind that is not selectable, such as a life over the cap,
        // and is then passed over.
        if (row->IsTicked() && row->IsSelectable() && row->GetMessage() != nullptr)
            AcceptMessage(*row->GetMessage(), recipients);
    }
    auto* social = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<Crosslane_Legacy::SocialService>();
    // The loop has already queued the gifts, so closing here does not lose them, and a later
    // cancel does not take them back.
    if (recipients.empty() || social == nullptr) {
        Close();
        return;
    }
    // Blocks a second press, which would clear m_pending before the answer arrives; a cancel can
    // turn the button on again.
    m_accept->SetTouchEnabled(false);
    Crosslane_Legacy::SocialDialogContent content;
    content.title = Engine::Localization::GetText("Send Gifts").CStr();
    content.message = Engine::Localization::GetText("You could use some help!").CStr();
    content.recipients = recipients;
    // Coming back from the dialog is no reason to show the news.
    ProgressLogic::GetInstance().GetTutorialLogic().SetSkipNewsCheck(true);
    social->ShowGameRequest(content, {this, &MessagingScreen::OnRequestDialogResult});
}

void MessagingScreen::OnRequestDialogResult(bool _cancelled, const std::string& _result)
{
    // The button returns to what the selection allows. m_pending is left as it is, and the next
    // press clears it.
    if (_cancelled) {
        if (m_accept != nullptr)
            m_accept->SetTouchEnabled(m_selected > 0);
        return;
    }
    std::string requestId;
    std::vector<std::string> recipients;
    const FriendListManager* friends = Friends();
    // An answer that is not a cancel ends in Close, even one that cannot be parsed or that comes
    // when there is no friend list; the requests then stay unanswered.
    if (_result.find("request") != std::string::npos && GameHelper::ParseGameRequestResult(_result, requestId, recipients)
        && friends != nullptr) {
        Hud& hud = Hud::GetInstance();
        for (const std::string& recipient : recipients) {
            const Friend* named = friends->GetFriend(recipient);
            if (named == nullptr)
                continue;
            // Goes back from the dialog's id to the account id that messages carry in from, the
            // reverse of the step in AcceptMessage.
            const std::string accountId = named->player.GetOtherPlayerAccountId();
            // The whole list is walked, so two requests of one friend are both answered at the
            // first mention, and a repeated mention finds nothing left. Requests of friends the
            // dialog did not name stay in m_pending.
            for (auto pending = m_pending.begin(); pending != m_pending.end();) {
                Message& request = **pending;
                if (request.from != accountId) {
                    ++pending;
                    continue;
                }
                auto* record = new AcceptInProgress();
                record->m_MessageIds.push_back(request.messageId);
                const Engine::String to(request.from.c_str());
                // AcceptMessage puts just two types into m_pending, so what is not a gate request
                // is a life request here. The cast to GateMessage rests on the same test.
                if (request.GetType() == Message::eType_Gate) {
                    record->m_Type = Message::eType_GateAccept;
                    hud.SendGateHelp(to, Engine::String(static_cast<GateMessage&>(request).gateId.c_str()), requestId);
                } else {
                    record->m_Type = Message::eType_LifeRequest;
                    hud.SendLife(to, requestId);
                }
                AcceptQueue.Add(record);
                // erase gives the next element, so the loop has no step of its own. It may also
                // drop the last reference to the message, so request must not be used after it.
                pending = m_pending.erase(pending);
            }
        }
    }
    Close();
}

} // namespace Kelvane::Fizzgrove

/*
 * Turns the HUD's fetched mailbox into the rows of a scroll pane. Build runs each mail body
 * through the installed parser, matches the mail's sender to a friend, and either drops the
 * message, leaves it in the mailbox or makes a row for it. The rows are then sorted, placed below
 * one another and handed to the pane, and received lives are marked acceptable as far as the
 * player's lives allow. The parser has to be set before Build, since without one no message yields
 * a row.
 */
#include "source/screens/MessagingScreen/Widgets/MessagingView.h"

#include "engine/Application/Application.h"
#include "engine/Core/Time.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/Scene.h"
#include "source/gui/ScrollPane.h"
#include "source/gui/loading/Types.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/screens/MessagingScreen/Widgets/MessageWidget.h"
#include "source/state/FriendListManager.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

constexpr const char* kMessageRowRecord = "Archetype";
constexpr float kMessageRowGap = 2.0f;
// The values double as the sort key in Build: the lower type is listed first, so requests (2)
// stand above received lives (3).
constexpr int32_t kRowTypeLifeRequest = 2;
constexpr int32_t kRowTypeLifeReceived = 3;

// A row from the template's button record over a new copy of its face; null
// when the layout lacks either.
MessageWidget* CreateRow(Scene* _layout, const char* _template, int32_t _index)
{
    GUIScene& layout = _layout->GetLayout();
    GUIDialog* dialog = layout.FindDialog(_template);
    if (dialog == nullptr)
        return nullptr;
    const auto record = std::find_if(dialog->buttons.begin(), dialog->buttons.end(),
                                     [](const GUIButton& _button) { return _button.id == kMessageRowRecord; });
    if (record == dialog->buttons.end())
        return nullptr;
    GUIDialog* faceRecord = layout.FindDialog(record->upGraphicCompositeId);
    Dialog* face = faceRecord != nullptr ? Scene::BuildDialog(*faceRecord, layout) : nullptr;
    if (face == nullptr)
        return nullptr;
    // _index only makes the row's name. It is the order of creation, taken before the sort, so it
    // need not match the place in the list.
    return new MessageWidget(Engine::String::FromInt(_index), *record, face);
}

} // namespace

std::string MessagingView::ShortName(const std::string& _name)
{
    // Counted in characters: a cut never splits one.
    size_t characters = 0;
    for (size_t at = 0; at < _name.size(); ++at) {
        // In UTF-8 a byte of the form 10xxxxxx continues a character, so only first bytes are
        // counted. The cut is made on meeting the eleventh first byte: "Maximilian" stays whole,
        // "Maximiliana" becomes "Maximilian...".
        if ((uint8_t(_name[at]) & 0xC0) == 0x80)
            continue;
        if (characters == kNameLength)
            return _name.substr(0, at) + "...";
        ++characters;
    }
    return _name;
}

std::vector<MessageWidget*> MessagingView::GetRows() const
{
    // The pointers are borrowed from the pane. Fetch them again after a Build, which empties the
    // pane first.
    std::vector<MessageWidget*> rows;
    for (const Row& row : m_Rows)
        rows.push_back(row.widget);
    return rows;
}

void MessagingView::Build(ScrollPane* _pane, Scene* _layout, const char* _template, Widget* _archetype,
                          const TickHandler& _onTick)
{
    // Cleared before the checks, so a call with no pane, layout or archetype leaves an empty list
    // and not the counts of the last one.
    m_ShownCount = 0;
    m_RowCount = 0;
    m_Rows.clear();
    if (_pane == nullptr || _layout == nullptr || _archetype == nullptr)
        return;
    _pane->RemoveAllChildren();
    const Engine::Application* application = Engine::Application::s_current;
    const FriendListManager* friends = application != nullptr ? application->GetComponent<FriendListManager>() : nullptr;
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    const uint32_t now = uint32_t(Engine::Time::Now());

    for (const auto& [id, mail] : Hud::GetInstance().GetMessages()) {
        Message* parsed = nullptr;
        if (m_ParseMessage != nullptr)
            m_ParseMessage(mail->content, &parsed);
        const Engine::SharedPtr<Message> message(parsed);
        if (!message)
            continue;
        // The mailbox's own sender, not the body's claim, names the friend.
        const Friend* sender = friends != nullptr ? friends->GetFriendByZumelId(mail->from) : nullptr;
        const int32_t type = message->GetType();
        // The code below reads sender without a check, so it relies on IsMessageShown refusing a
        // null one.
        if (!Hud::IsMessageShown(type, sender)) {
            // A stranger is known as such only once the friends' ids are.
            if (sender != nullptr || (friends != nullptr && friends->AreZumelIdsReady()))
                Hud::GetInstance().DiscardMessage(*mail);
            continue;
        }
        // Goes on instead of stopping, so that messages beyond the row limit are still examined
        // and discarded where they should be.
        if (m_RowCount >= Hud::kMaxMessageRows)
            continue;
        MessageWidget* row = CreateRow(_layout, _template, m_RowCount);
        if (row == nullptr)
            return;
        message->from = sender->player.GetOtherPlayerAccountId();
        message->messageId = id;
        row->SetAvatarUrl(sender->picture.url);
        const char* line = type == Message::eType_Gift ? "sent you a Life!" : "needs a Life!";
        row->SetText(Engine::String((ShortName(sender->name) + "\n").c_str()) + Engine::Localization::GetText(line));
        row->SetMessage(message.Get());
        row->m_TickChanged.Connect(_onTick);
        if (type == Message::eType_Gift) {
            // Starts as over the cap. The placing loop below raises it to acceptable, because that
            // depends on the sorted order.
            row->SetKind(MessageWidget::eKind_LifeOverCap);
            m_Rows.push_back({row, mail->timestamp, kRowTypeLifeReceived});
        } else {
            int32_t kind = MessageWidget::eKind_LifeRequest;
            if (player != nullptr) {
                GiftingPreferences::TimeMap& answers = player->GetLifeRequestAnswers();
                const Engine::String friendId(message->from.c_str());
                const auto answered = answers.find(friendId);
                // An answer counts until its stored time. Once that has passed the entry is
                // removed and the friend's request can be answered again.
                if (answered != answers.end() && answered->second <= now)
                    answers.erase(answered);
                else if (answered != answers.end())
                    kind = MessageWidget::eKind_LifeRequestAnswered;
            }
            row->SetKind(kind);
            m_Rows.push_back({row, mail->timestamp, kRowTypeLifeRequest});
        }
        ++m_RowCount;
    }

    // Stable, so messages of the same type and timestamp keep the order the mailbox gave them.
    std::stable_sort(m_Rows.begin(), m_Rows.end(), [](const Row& _a, const Row& _b) {
        return _a.type != _b.type ? _a.type < _b.type : _a.timestamp < _b.timestamp;
    });

    const Engine::Rect area = _archetype->GetContentRect();
    const float height = area.maxY - area.minY;
    const Engine::NodeTransform* placed = _archetype->GetTransform();
    const Engine::Vec3 origin = placed != nullptr ? placed->GetPosition() : Engine::Vec3(0.0f, 0.0f, 0.0f);
    const int32_t lives = player != nullptr ? player->GetLivesInventory().GetLives() : 0;
    const bool unlimited = player != nullptr && player->GetLivesInventory().IsUnlimitedLivesActive();
    int32_t accepted = 0;
    for (size_t i = 0; i < m_Rows.size(); ++i) {
        MessageWidget* row = m_Rows[i].widget;
        // With an archetype 50 high, the rows start 0, 52 and 104 below its position.
        row->SetPosition(Engine::Vec2(origin.x, origin.y + (height + kMessageRowGap) * float(i)));
        _pane->AddChild(row);
        // accepted adds up the hearts of the rows already marked, as if the player took them all.
        // With 3 lives and gifts of one heart, the first two rows pass (3, then 4) and the third
        // (5) stays over the cap. Under unlimited lives no row is raised.
        if (m_Rows[i].type == kRowTypeLifeReceived && !unlimited && lives + accepted <= kLivesCap) {
            row->SetKind(MessageWidget::eKind_LifeReceived);
            accepted += static_cast<const GiftMessage*>(row->GetMessage())->GetHearts();
        }
    }
    // The gap is counted once per row, the last included: three rows of 50 give 156.
    const float content = float(m_Rows.size()) * height + float(m_Rows.size()) * kMessageRowGap;
    _pane->SetContentHeight(content);
    _pane->SetScrollBarVisible(content > float(_pane->GetHeight()));
    m_ShownCount = m_RowCount;
}

} // namespace Kelvane::Fizzgrove

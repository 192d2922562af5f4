/*
 * Ranks the player among friends by merging one local best score into the manager's list of
 * friends' scores. SetLevel stores the level, requests its scores and fills the rows from what is
 * already there; the manager's signals call the same UpdateRows when more arrives. Nothing is
 * filled until Refresh has been called once. The row widgets are made by SetMode and reused by
 * later fills, which rewrite them and hide the surplus. Suspend and Update hold a fill back during
 * a screen change and run it afterwards.
 */
#include "source/game/hud/HudLeaderBoardList.h"

#include "crosslane/ServiceManager.h"
#include "crosslane/Social/SocialService.h"
#include "crosslane/Social/SocialUser.h"
#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Time.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/TQNUsers/GiftingPreferences.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/base/GameHelper.h"
#include "source/game/hud/HudLeaderBoardWidget.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/ScrollPane.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/Hud.h"
#include "source/network/Leaderboards/HiveletLeaderBoardManager.h"
#include "source/state/FriendListManager.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

HiveletLeaderBoardManager& Manager()
{
    return HiveletLeaderBoardManager::GetInstance();
}

// Null when the services, the social service or the user are missing; the player's row then falls
// back to the localized "You".
std::shared_ptr<Crosslane_Legacy::SocialUser> SocialUser()
{
    auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
    auto* social = services != nullptr ? services->GetService<Crosslane_Legacy::SocialService>() : nullptr;
    return social != nullptr ? social->GetCurrentUser() : nullptr;
}

const FriendListManager* Friends()
{
    const Engine::Application* application = Engine::Application::s_current;
    return application != nullptr ? application->GetComponent<FriendListManager>() : nullptr;
}

Engine::String ShortOrDefault(const std::string& _name, const char* _key)
{
    const std::string shortened = HudLeaderBoardList::ShortenName(_name);
    return shortened.empty() ? Engine::Localization::GetText(_key) : Engine::String(shortened.c_str());
}

// Names come from the network in UTF-8: they are cut between characters, never inside one.
bool IsContinuation(char _byte)
{
    // Bytes after the first in a UTF-8 character have the form 10xxxxxx. "é" is C3 A9: A9 masked
    // with C0 gives 80 and is skipped, C3 gives C0 and counts as the character.
    return (uint8_t(_byte) & 0xC0u) == 0x80u;
}

size_t Utf8Length(const std::string& _text)
{
    return size_t(std::count_if(_text.begin(), _text.end(), [](char _c) { return !IsContinuation(_c); }));
}

std::string Utf8Prefix(const std::string& _text, size_t _characters)
{
    size_t end = 0;
    for (size_t seen = 0; end < _text.size(); ++end) {
        // Stops at the first byte of the character after the wanted ones, so the cut falls between
        // characters. For "éab" and 2 it stops at "b", byte 3, and keeps "éa". A shorter text is
        // returned whole.
        if (!IsContinuation(_text[end]) && seen++ == _characters)
            break;
    }
    return _text.substr(0, end);
}

} // namespace

HudLeaderBoardList::HudLeaderBoardList(ScrollPane* _pane, Scene* _layout) : m_pane(_pane), m_layout(_layout)
{
    LeaderboardManager& manager = Manager();
    manager.ScoresUpdatedSignal.Connect({this, &HudLeaderBoardList::UpdateRows});
    manager.NoFriendsSignal.Connect({this, &HudLeaderBoardList::UpdateRows});
    // One bar is made only to measure its width and is released with keep. This comes before
    // SetMode, which needs the width to place the rows.
    if (Dialog* probe = m_layout ? m_layout->CreateDialog(kRowTemplate) : nullptr) {
        Engine::SharedPtr<Dialog> keep(probe);
        const Engine::Rect box = probe->GetContentRect();
        m_rowWidth = box.maxX - box.minX;
    } else {
        Engine::LogError("HudLeaderBoardList: the layout has no \"leaderboard_friend\" row");
    }
    // m_mode starts as 1, so this call is not taken for a repeat of the current mode and really
    // builds the five rows.
    SetMode(0);
    if (m_pane)
        m_pane->ResetScroll();
}

HudLeaderBoardList::~HudLeaderBoardList()
{
    // Asks for the manager only if it still exists, so tearing down the list does not create a new
    // one just to disconnect from it.
    if (HiveletLeaderBoardManager* manager = HiveletLeaderBoardManager::GetExistingInstance()) {
        manager->ScoresUpdatedSignal.Disconnect({this, &HudLeaderBoardList::UpdateRows});
        manager->NoFriendsSignal.Disconnect({this, &HudLeaderBoardList::UpdateRows});
    }
    ClearRows();
    // The pane leaves the HUD's panel with the list.
    if (m_pane)
        m_pane->RemoveFromParent();
}

std::unique_ptr<IHudLeaderboardList> HudLeaderBoardList::Make(Engine::Node* _panel)
{
    auto* dialog = dynamic_cast<Dialog*>(_panel);
    Widget* background = dialog != nullptr ? dialog->FindWidget("background") : nullptr;
    Engine::SharedPtr<Scene> layout(Scene::Load(kRowLayout));
    if (background == nullptr || !layout) {
        Engine::LogError("HudLeaderBoardList: no \"background\" on the panel or no row layout; no friends leaderboard");
        return nullptr;
    }
    // The background's rect lies about its own middle: the view goes where it stands on the panel.
    const Engine::Rect box = background->GetContentRect();
    const Engine::NodeTransform* placed = background->GetTransform();
    const Engine::Vec3 at = placed != nullptr ? placed->GetPosition() : Engine::Vec3(0.0f, 0.0f, 0.0f);
    auto* pane = new ScrollPane("leaderboard_rows");
    // The rect is relative to the background's own position, so the two are added. At (300, 50)
    // with a rect from (-200, -40) to (200, 40), the view runs from (100, 10) to (500, 90).
    pane->SetViewRect(int32_t(at.x + box.minX), int32_t(at.y + box.minY), int32_t(at.x + box.maxX),
                      int32_t(at.y + box.maxY));
    pane->SetAxis(ScrollPane::kHorizontal);
    dialog->AddChild(pane);
    return std::make_unique<HudLeaderBoardList>(pane, layout.Get());
}

void HudLeaderBoardList::ShowLevel(int32_t _level)
{
    SetLevel(_level > 0 ? ProgressLogic::GetInstance().GetWorldDataModel().GetLevel(1, uint32_t(_level)) : nullptr);
}

void HudLeaderBoardList::SetLevel(const MapDescriptionLevel* _level)
{
    // Stored before the request, because UpdateRows ignores a level other than m_level and a
    // signal may already come during the request.
    m_level = _level;
    if (m_level != nullptr)
        Manager().RequestLevelLeaderboard(*m_level);
    UpdateRows(m_level);
}

void HudLeaderBoardList::Refresh(int32_t _mode)
{
    // Opens the gate in UpdateRows, which leaves the rows alone until the first Refresh.
    m_scoresRequested = true;
    Manager().ResetLeaderboards();
    SetMode(_mode);
    // The shown level's board comes back at once, so an answer on its way still lands.
    if (m_level != nullptr)
        SetLevel(m_level);
}

void HudLeaderBoardList::SetModeControls(Widget* _mode0, Widget* _mode1)
{
    m_modeControls[0] = _mode0;
    m_modeControls[1] = _mode1;
}

void HudLeaderBoardList::SetMode(int32_t _mode)
{
    // Rejecting other numbers also protects the array indexing below, where both _mode and 1 -
    // _mode are used.
    if (_mode == m_mode || (_mode != 0 && _mode != 1))
        return;
    m_mode = _mode;
    // Each mode offers the switch to the other one.
    if (Widget* other = m_modeControls[1 - _mode])
        other->SetVisible(true);
    if (Widget* own = m_modeControls[_mode])
        own->SetVisible(false);
    // The old rows go and new ones come without content. Whoever changes the mode has to fill them
    // afterwards, as Refresh does through SetLevel.
    ClearRows();
    const int32_t count = kRowsPerMode[_mode];
    // Each row is preceded by a gap. With rows 100 wide they start at 10, 120, 230 and so on, and
    // five of them make a content length of 560.
    for (int32_t i = 0; i < count; ++i)
        AddRow(kRowGap + float(i) * (m_rowWidth + kRowGap));
    SetContentLength(kRowGap + float(count) * (m_rowWidth + kRowGap));
}

void HudLeaderBoardList::AddRow(float _x)
{
    Dialog* bar = m_layout ? m_layout->CreateDialog(kRowTemplate) : nullptr;
    if (bar == nullptr || !m_pane) {
        // Without a pane nothing would take the new bar, so the temporary pointer releases it.
        Engine::SharedPtr<Dialog> drop(bar);
        return;
    }
    auto* row = new HudLeaderBoardWidget(bar);
    row->SetPosition(Engine::Vec2(_x, kRowTop));
    m_pane->AddChild(row);
    // The list keeps plain pointers to rows that hang in the pane, so a row must leave both
    // together, as in ClearRows.
    m_rows.push_back(row);
}

void HudLeaderBoardList::ClearRows()
{
    for (HudLeaderBoardWidget* row : m_rows)
        if (m_pane)
            m_pane->RemoveChild(row);
    m_rows.clear();
}

void HudLeaderBoardList::SetContentLength(float _length)
{
    m_contentLength = _length;
    if (m_pane)
        m_pane->SetContentWidth(_length);
}

void HudLeaderBoardList::Update()
{
    // Suspend takes effect here, not at once: a fill that arrives between Suspend and the next
    // Update still goes through.
    if (m_suspended)
        m_blocked = true;
    // Once a screen can be shown, both flags fall together, and the waiting fill below runs in
    // this same call.
    if (Hud::GetInstance().CanShowScreen()) {
        m_suspended = false;
        m_blocked = false;
    }
    if (m_refreshPending && !m_suspended && m_level != nullptr && m_level->GetMapId() != 0 && m_level->GetNumber() != 0)
        UpdateRows(m_level);
}

void HudLeaderBoardList::UpdateRows(const MapDescriptionLevel* _level)
{
    // While blocked only the wish is noted, so several signals end in a single refill, made for
    // whatever level is shown by then.
    if (m_blocked) {
        m_refreshPending = true;
        return;
    }
    m_refreshPending = false;
    // The manager signals for levels in general, so answers for a level no longer shown are
    // dropped here.
    if (_level == nullptr || _level != m_level || !m_scoresRequested)
        return;
    // A copy: filling a row may not, but a signal during it could, change the list.
    const LeaderboardManager::Scores scores = Manager().GetLevelScores(*_level);
    ProgressLogic& logic = ProgressLogic::GetInstance();
    const uint64_t best = logic.HasPlayer() ? logic.GetPlayer()->GetWorldProgress().GetLevelHighScore(*_level) : 0;
    // A merge of the friends' scores with the player's best. With friends at 900, 500 and 300 and
    // a best of 600, row 1 takes 900, row 2 the player, rows 3 and 4 the other two, and filled
    // ends at 4. With no friends the player stands alone in row 1.
    size_t next = 0;
    bool playerPlaced = false;
    size_t filled = 0;
    for (size_t i = 0; i < m_rows.size(); ++i) {
        HudLeaderBoardWidget& row = *m_rows[i];
        // Rows are reused, so traces of the previous fill go first. This hides both the button and
        // the marker, and the player's row stays that way.
        row.SetGiftEnabled(false);
        row.SetPictureUrl("");
        const bool last = i + 1 == m_rows.size();
        const bool entryLeft = next < scores.size();
        if (!playerPlaced) {
            const uint64_t nextScore = entryLeft && scores[next] ? scores[next]->score : 0;
            // An equal score puts the player ahead of the friend. The last row is kept for a
            // player not yet placed, even if better friends remain: five friends ahead on five
            // rows leave the fifth one out.
            if (!entryLeft || best >= nextScore || last) {
                FillPlayerRow(row, int32_t(i + 1), last);
                playerPlaced = true;
                ++filled;
                continue;
            }
        } else if (!entryLeft) {
            break;
        }
        const std::shared_ptr<LeaderboardScore>& entry = scores[next++];
        FillFriendRow(row, int32_t(i + 1), entry ? entry->accountId : std::string(), entry ? entry->score : 0);
        ++filled;
    }
    for (size_t i = 0; i < m_rows.size(); ++i) {
        m_rows[i]->SetVisible(i < filled);
        if (i >= filled) {
            m_rows[i]->SetPictureUrl("");
            m_rows[i]->SetFriendId("");
        }
    }
    // Replaces the length SetMode set for all rows, since only the filled ones are shown: four
    // rows 100 wide give 500.
    SetContentLength(float(filled) * m_rowWidth + kContentTail);
}

void HudLeaderBoardList::FillPlayerRow(HudLeaderBoardWidget& _row, int32_t _rank, bool _last)
{
    ProgressLogic& logic = ProgressLogic::GetInstance();
    const uint32_t best = logic.HasPlayer() ? logic.GetPlayer()->GetWorldProgress().GetLevelHighScore(*m_level) : 0;
    // On the last row the player may stand further down than the rows reach.
    const int32_t rank = _last ? std::max(_rank, Manager().GetPlayerRank(*m_level)) : _rank;
    if (const std::shared_ptr<Crosslane_Legacy::SocialUser> user = SocialUser()) {
        const uint32_t size = GameHelper::GetProfilePictureSize();
        // The size packs two numbers into one: 0x00500040 gives 64 from the low half and 80 from
        // the high half.
        _row.SetPictureUrl(user->GetPictureUrl(int32_t(size & 0xFFFFu), int32_t(size >> 16)));
        _row.SetEntry(ShortOrDefault(user->GetName(), "You"), rank, int32_t(best));
        _row.SetFriendId(user->GetId().c_str());
    } else {
        _row.SetEntry(Engine::Localization::GetText("You"), rank, int32_t(best));
        _row.SetFriendId("");
    }
}

void HudLeaderBoardList::FillFriendRow(HudLeaderBoardWidget& _row, int32_t _rank, const std::string& _accountId,
                                       uint64_t _score)
{
    const FriendListManager* friends = Friends();
    const Friend* person = friends != nullptr && !_accountId.empty() ? friends->GetFriendByZumelId(_accountId) : nullptr;
    if (person == nullptr) {
        _row.SetEntry(Engine::Localization::GetText("Friend"), _rank, 0);
        _row.SetFriendId("");
        // There is no account to send to, so the row is marked as sent, which hides the button.
        _row.SetGiftSent(true);
        return;
    }
    const Engine::String backendId(person->player.GetOtherPlayerAccountId().c_str());
    _row.SetPictureUrl(person->picture.url);
    // The score is 64 bits wide and the row takes 32, so a larger one is capped: 3000000000
    // becomes 2147483647 and does not turn negative.
    _row.SetEntry(ShortOrDefault(person->name, "Friend"), _rank, int32_t(std::min<uint64_t>(_score, INT32_MAX)));
    _row.SetFriendId(backendId);
    bool sent = false;
    if (TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer()) {
        GiftingPreferences::TimeMap& gifts = player->GetGiftingPreferences().giftTimes;
        if (GiftingPreferences::Contains(gifts, backendId)) {
            // The stored time is when the friend may be offered a life again. While it lies ahead
            // the row shows the gift as sent; once past, the entry is removed and the button
            // returns.
            sent = GiftingPreferences::Find(gifts, backendId) > uint32_t(Engine::Time::Now());
            if (!sent)
                GiftingPreferences::Remove(gifts, backendId);
        }
    }
    _row.SetGiftSent(sent);
}

std::string HudLeaderBoardList::ShortenName(const std::string& _name)
{
    const size_t space = _name.find(' ');
    // A single word keeps up to six characters: "Sophie" stays, "Melissa" becomes "Meliss...".
    if (space == std::string::npos)
        return Utf8Length(_name) > 6 ? Utf8Prefix(_name, 6) + "..." : _name;
    const std::string first = _name.substr(0, space);
    const std::string rest = _name.substr(space + 1);
    const size_t length = Utf8Length(first);
    if (length >= 7)
        return Utf8Prefix(first, 6) + "...";
    // Up to four characters leave room for the initial of the rest. Five or six fall through and
    // stand alone, so "Sophie Lee" becomes "Sophie".
    if (length <= 4)
        return first + " " + Utf8Prefix(rest, 1) + ".";
    return first;
}

} // namespace Kelvane::Fizzgrove

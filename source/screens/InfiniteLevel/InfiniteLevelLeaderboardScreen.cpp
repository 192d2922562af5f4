/*
 * Builds the panel's rows inside the hub's layout and keeps them current. Init copies the view,
 * builds the reward tiers and fills the board once, then either finishes or waits behind a
 * spinner. Update moves the wait along each time it is called, and SetState does the second fill
 * that ends it. The static fillers work only on the root they are given and empty their pane
 * before adding rows. The bars and picture drawers sit in the scene tree, while the panel keeps
 * plain pointers to the bars and owns the image loaders.
 */
#include "source/screens/InfiniteLevel/InfiniteLevelLeaderboardScreen.h"

#include "crosslane/Social/SocialUser.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Drawers/TextureDrawerImage.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/game/base/GameHelper.h"
#include "source/game/hud/ProgressBar.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/ScrollPane.h"
#include "source/gui/TextLabel.h"
#include "source/gui/TimerWidget.h"
#include "source/infinite_level/InfiniteLevelLeaderboard.h"
#include "source/infinite_level/InfiniteLevelUtils.h"
#include "source/infinite_level/LeaderboardNameGeneration.h"
#include "source/network/Leaderboards/LeaderboardScreenImage.h"
#include "source/screens/Loading/SpinnerGraphics.h"
#include "source/state/ConnectionManager.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

// The rows' pitch in the pane, the height of their "bg_leaderboard".
constexpr float kRowHeight = 70.0f;
// The reward rows' pitch, the width of their template.
constexpr float kRewardRowWidth = 125.0f;

// Null for a null parent, a missing name or a node of another type, so callers need just one test.
template <typename T>
T* Find(Engine::Node* _in, const char* _name)
{
    return _in != nullptr ? dynamic_cast<T*>(_in->FindDescendant(_name)) : nullptr;
}

void Show(Engine::Node* _in, const char* _name, bool _visible)
{
    if (Engine::Node* node = _in != nullptr ? _in->FindDescendant(_name) : nullptr)
        node->SetVisible(_visible);
}

void SetLabel(Engine::Node* _in, const char* _name, const std::string& _text)
{
    if (auto* label = Find<TextLabel>(_in, _name))
        label->SetText(Engine::String(_text.c_str()), false);
}

// Moves _node to the end of its parent's children, so it draws over its siblings.
void BringToFront(Engine::Node* _node)
{
    Engine::Node* parent = _node != nullptr ? _node->GetParent() : nullptr;
    if (parent == nullptr)
        return;
    // This reference keeps the node alive between leaving its parent and being added again; the
    // parent may have held the last one.
    const Engine::SharedPtr<Engine::Node> kept(_node);
    _node->RemoveFromParent();
    parent->AddChild(_node);
}

// The reward row's bar, in place of its fill picture and over "fillbar_bg".
ProgressBar* MakeRewardBar(Engine::Node* _row, float _fraction)
{
    auto* fill = Find<Widget>(_row, "fillbar_progress_reward01");
    if (fill == nullptr || fill->GetParent() == nullptr)
        return nullptr;
    // Size and position are read while the fill is still in the tree, as the bar takes its place
    // below.
    const Engine::Vec2 size = fill->GetSize();
    Engine::TextureDrawer* drawer = Engine::TextureDrawer::Create(InfiniteLevelLeaderboardScreen::kRewardFill, 2.0f, 0,
                                                                  -1, false);
    drawer->SetRect(CentredRect(size.x, size.y));
    auto* bar = new ProgressBar(drawer, nullptr);
    const Engine::NodeTransform* at = fill->GetTransform();
    bar->SetPosition(at != nullptr ? at->GetPosition() : Engine::Vec3());
    bar->m_sparklesWhenIdle = false;
    // The bar starts at its value instead of growing towards it from empty.
    bar->m_target = _fraction;
    bar->SnapToTarget();
    fill->GetParent()->ReplaceChild(fill, bar);
    return bar;
}

// The signed-in social user's picture over the player's row picture, loaded by address.
bool ShowSocialPicture(Image* _picture, InfiniteLevelLeaderboardScreen::Images& _images)
{
    const auto user = ConnectionManager::GetInstance().GetSocialUser();
    if (_picture == nullptr || !user)
        return false;
    // One loader is enough for the single player row. A later fill finds it here and points it at
    // the new row's drawer.
    if (_images.empty())
        _images.push_back(std::make_unique<LeaderboardScreenImage>());
    const Engine::Rect area = _picture->GetContentRect();
    const Engine::NodeTransform* transform = _picture->GetTransform();
    const Engine::Vec3 scale = transform != nullptr ? transform->GetScale() : Engine::Vec3(1.0f, 1.0f, 1.0f);
    // The drawer becomes a child of the picture and takes on its scale, so the scale is divided
    // out first: a content width of 60 at scale 0.5 gives 120, which draws as 60 again. A scale of
    // zero counts as 1 to avoid dividing by it.
    const float width = (area.maxX - area.minX) / (scale.x != 0.0f ? scale.x : 1.0f);
    const float height = (area.maxY - area.minY) / (scale.y != 0.0f ? scale.y : 1.0f);
    auto* drawer = new Engine::TextureDrawerImageDelayed(-width / 2.0f, -height / 2.0f, width, height);
    _picture->AddChild(drawer);
    _images.front()->SetImageDrawer(drawer);
    const uint32_t side = GameHelper::GetProfilePictureSize();
    // The size packs two 16-bit numbers, the low half passed first and the high half second:
    // 0x00640064 asks for 100 and 100.
    _images.front()->SetName(user->GetPictureUrl(int32_t(side & 0xFFFFu), int32_t(side >> 16)));
    return true;
}

} // namespace

InfiniteLevelLeaderboardScreen::InfiniteLevelLeaderboardScreen() = default;

// The drawers belong to the row pictures in the scene, not to the loaders, so each loader lets go
// of its drawer before it is destroyed.
InfiniteLevelLeaderboardScreen::~InfiniteLevelLeaderboardScreen()
{
    for (const auto& image : m_images)
        image->SetImageDrawer(nullptr);
    m_images.clear();
    m_progressBars.clear();
    m_spinner = nullptr;
}

void InfiniteLevelLeaderboardScreen::Init(const View& _view)
{
    m_view = _view;
    m_time = 0.0f;
    Scene* root = m_view.root;
    m_resetTimer = std::make_unique<TimerWidget>(TimerWidget::kDeviceTime);
    m_resetTimer->Bind(root, m_view.nextResetTime, "timer");
    auto* pane = Find<ScrollPane>(root, "leaderboard_scrollpane");
    // A pane is only found under a root, so the root needs no test of its own inside this branch.
    if (m_view.online && m_view.weeklyShown && m_view.client != nullptr && pane != nullptr) {
        pane->SetVisible(false);
        m_spinner = new SpinnerGraphics();
        const Engine::NodeTransform* at = pane->GetTransform();
        const Engine::Vec3 corner = at != nullptr ? at->GetPosition() : Engine::Vec3();
        // The middle of the pane's visible area: a pane at (40, 100) with a view of 300 by 400
        // puts the spinner at (190, 300).
        m_spinner->SetPosition(
            Engine::Vec2(corner.x + pane->GetViewWidth() / 2.0f, corner.y + pane->GetViewHeight() / 2.0f));
        root->AddChild(m_spinner.Get());
        m_spinner->Start();
        m_state = eWaiting;
    } else {
        // The branch also runs with the weekly board shown, when offline or without a client, so
        // the title is replaced only after its own test.
        if (!m_view.weeklyShown)
            SetLabel(root, "text_leaderboard", Engine::Localization::GetText("Leaderboard").CStr());
        if (!m_view.weeklyEnabled) {
            Show(root, "meta_rewards_button", false);
            Show(root, "text_rewards", false);
        }
        m_state = eDone;
    }
    // The next tournament's announcement is not shown in the hub.
    if (Engine::Node* tournament = root != nullptr ? root->FindDescendant("new_tournament") : nullptr) {
        Show(tournament, "text_tour", false);
        Show(tournament, "text_tour_start", false);
    }
    if (auto* ticket = Find<Image>(root, "image_tickets"))
        ticket->SetTexture(RewardUtils::GetRewardIconId("infiniteLevelTicket"), false);
    SetLabel(root, "text_rewards", Engine::Localization::GetText("Prizes").CStr());
    m_progressBars = PopulateRewards(root, m_view.collectedForDay, m_view.dailyRewards, m_view.requirements);
    // While waiting, these rows go into the hidden pane; SetState fills it anew before showing it.
    Fill();
}

bool InfiniteLevelLeaderboardScreen::IsSpinning() const
{
    return m_spinner && m_spinner->IsRunning();
}

void InfiniteLevelLeaderboardScreen::Update(float _deltaMs, int32_t _tickets)
{
    if (m_state == eWaiting) {
        // The time runs on through both waiting states, so the delay counts from Init and not from
        // the answers. Answers at 400 ms still wait until the total passes 1000, while answers at
        // 1500 ms lead to the refill on the next update.
        m_time += _deltaMs;
        if (m_view.client != nullptr && m_view.client->IsProcessingResults())
            m_state = eAnswersArriving;
    } else if (m_state == eAnswersArriving) {
        m_time += _deltaMs;
        if (m_time > kRefillAfterMs)
            SetState(eFilling);
    }
    for (ProgressBar* bar : m_progressBars)
        bar->UpdateFill(uint32_t(_deltaMs));
    if (m_resetTimer)
        m_resetTimer->Update(uint32_t(_deltaMs));
    // A negative count is raised to 0 before the cast, which would otherwise turn -1 into
    // 4294967295.
    SetLabel(m_view.root, "text_tickets",
             RewardUtils::GetRewardUIData("infiniteLevelTicket", uint32_t(std::max(_tickets, 0))).m_text.CStr());
}

void InfiniteLevelLeaderboardScreen::SetState(int32_t _state)
{
    if (_state == m_state)
        return;
    m_state = _state;
    if (_state != eFilling)
        return;
    // eFilling does not last: the rows are rebuilt, the pane is shown, the spinner stops and the
    // state is eDone before the call returns. Asking for eFilling again later therefore refills
    // the board.
    Fill();
    Show(m_view.root, "leaderboard_scrollpane", true);
    if (m_spinner)
        m_spinner->Stop();
    m_state = eDone;
}

void InfiniteLevelLeaderboardScreen::Fill()
{
    // Without a client the rank is -1, which makes PositionText show dots for the player's row.
    Populate(m_view.root, InfiniteLevelUtils::kCurrentBoard,
             m_view.client != nullptr ? m_view.client->GetPlayerRank() : -1, m_view.weeklyEnabled ? 1 : 0, m_images);
}

std::string InfiniteLevelLeaderboardScreen::PositionText(int32_t _row, int32_t _rows, int32_t _playerIndex,
                                                         uint32_t _score)
{
    if (_playerIndex < 0 || _score == 0)
        return "..";
    // The last row may hold a player ranked far below the rows above it, so it takes the larger of
    // rank and row. With 11 rows, index 57 in row 10 gives "58", while index 2 in row 2 gives "3".
    return std::to_string(_row + 1 == _rows ? std::max(_playerIndex, _row) + 1 : _row + 1);
}

int32_t InfiniteLevelLeaderboardScreen::Populate(Scene* _root, const std::string& _board, int32_t _playerIndex,
                                                 int32_t _type, Images& _images)
{
    auto* pane = Find<ScrollPane>(_root, "leaderboard_scrollpane");
    if (pane == nullptr)
        return 0;
    if (Engine::Node* player = _root->FindDescendant("leaderboard_player_panel"))
        Show(player, "leaderboard_panel_entry", false);
    // The old rows go first, since a refill would otherwise add the new ones on top of them.
    pane->RemoveAllChildren();
    const std::vector<LeaderboardEntry> rows = InfiniteLevelUtils::GetLeaderboard(_board, _playerIndex, _type);
    Engine::Node* playerRow = nullptr;
    for (size_t c = 0; c < rows.size(); ++c) {
        Dialog* row = _root->CreateDialog("leaderboard_comp");
        if (row == nullptr)
            return 0;
        pane->AddChild(row);
        row->SetPosition(Engine::Vec2(0.0f, float(c) * kRowHeight));
        const LeaderboardEntry& entry = rows[c];
        const int32_t position = int32_t(c) + 1;
        auto* picture = Find<Image>(row, "image_meta_player");
        // A seed of zero marks the player's own row; other rows get their name and picture from
        // the seed.
        if (entry.nameSeed != 0) {
            // The unsigned cast keeps the index within 0 to 9 whatever the seed's sign: seed 27
            // takes picture 7.
            if (picture != nullptr)
                picture->SetTexture(kAvatars[uint32_t(entry.nameSeed) % 10u], false);
            SetLabel(row, "text_meta_pos", std::to_string(position));
            SetLabel(row, "player_meta_name", LeaderboardNameGeneration::GenerateName(entry.nameSeed));
            SetLabel(row, "meta_player_score", std::to_string(entry.score));
            Show(row, "bg_leaderboard", c % 2 == 1);
            Show(row, "bg_leaderboard2", c % 2 == 0);
            Show(row, "bg_your_position", false);
        } else {
            // The default picture is set for an empty name or when no social picture could be
            // started; an empty name does not even try.
            if (picture != nullptr && (entry.name.empty() || !ShowSocialPicture(picture, _images)))
                picture->SetTexture(kPlayerPicture, false);
            SetLabel(row, "player_meta_name", Engine::Localization::GetText(Engine::String(entry.name.c_str())).CStr());
            SetLabel(row, "text_meta_pos", PositionText(int32_t(c), int32_t(rows.size()), _playerIndex, entry.score));
            SetLabel(row, "meta_player_score", entry.score != 0 ? std::to_string(entry.score) : "...");
            Show(row, "bg_leaderboard", false);
            Show(row, "bg_leaderboard2", false);
            Show(row, "bg_your_position", true);
            playerRow = row;
        }
        // Chests go by row and not by who holds it, so the player's own row can carry one.
        Show(row, "gold_chest", _type == 1 && c == 0);
        Show(row, "silver_chest", _type == 1 && c == 1);
        Show(row, "bronze_chest", _type == 1 && c == 2);
    }
    // The content is fitted once all rows have their positions, and only then is the pane scrolled
    // within it.
    pane->FitContent();
    if (playerRow != nullptr)
        pane->ScrollToNode(playerRow, 0.0f);
    return int32_t(rows.size());
}

std::string InfiniteLevelLeaderboardScreen::ProgressText(uint32_t _collected, uint32_t _requirement)
{
    // The count stops at the requirement: 12 collected of 10 reads "10/10".
    return std::to_string(std::min(_collected, _requirement)) + "/" + std::to_string(_requirement);
}

std::vector<ProgressBar*> InfiniteLevelLeaderboardScreen::PopulateRewards(
    Scene* _root, uint32_t _collected, const std::vector<std::vector<RewardUIData>>& _rows,
    const std::vector<uint32_t>& _requirements)
{
    std::vector<ProgressBar*> bars;
    auto* pane = Find<ScrollPane>(_root, "reward_scroll_pane");
    if (pane == nullptr)
        return bars;
    // Bars from an earlier call stood in these rows, so the caller must replace its old list with
    // the one returned.
    pane->RemoveAllChildren();
    float x = 0.0f;
    for (size_t i = 0; i < _rows.size(); ++i) {
        Dialog* row = _root->CreateDialog("reward01_comp");
        if (row == nullptr)
            break;
        pane->AddChild(row);
        const RewardUIData shown = _rows[i].empty() ? RewardUIData() : _rows[i].front();
        if (auto* icon = Find<Image>(row, "image_meta_reward01"))
            icon->SetTexture(shown.m_iconId, false);
        SetLabel(row, "text_meta_reward01", shown.m_text.CStr());
        // A tier beyond the end of the requirements counts as 0, so it reads "0/0" with a full bar
        // and a tick.
        const uint32_t requirement = i < _requirements.size() ? _requirements[i] : 0;
        SetLabel(row, "meta_daily_reward01_text", ProgressText(_collected, requirement));
        // A tier without a requirement is reached at once.
        const float fraction = requirement == 0 ? 1.0f : std::min(float(_collected) / float(requirement), 1.0f);
        if (ProgressBar* bar = MakeRewardBar(row, fraction))
            bars.push_back(bar);
        Show(row, "tick", fraction >= 1.0f);
        // Done after the bar is in place, so these draw over it. The last one moved ends on top,
        // which puts the icon above the text and the text above the tick.
        for (const char* front : {"tick", "meta_daily_reward01_text", "icon"})
            BringToFront(row->FindDescendant(front));
        // Rows stand at 0, 125, 250 and so on.
        row->SetPositionX(x);
        x += kRewardRowWidth;
    }
    pane->FitContent();
    pane->SetScrollBarVisible(false);
    return bars;
}

} // namespace Kelvane::Fizzgrove

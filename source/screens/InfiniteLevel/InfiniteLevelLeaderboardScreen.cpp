#include "source/screens/InfiniteLevel/InfiniteLevelLeaderboardScreen.h"

#include "engine/Localization/Localization.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/ScrollPane.h"
#include "source/gui/TextLabel.h"
#include "source/infinite_level/InfiniteLevelLeaderboard.h"
#include "source/infinite_level/InfiniteLevelUtils.h"
#include "source/infinite_level/LeaderboardNameGeneration.h"
#include "source/screens/Loading/SpinnerGraphics.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

// The rows' pitch in the pane, the height of their "bg_leaderboard".
constexpr float kRowHeight = 70.0f;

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

} // namespace

InfiniteLevelLeaderboardScreen::~InfiniteLevelLeaderboardScreen() = default;

void InfiniteLevelLeaderboardScreen::Init(Scene* _root, const InfiniteLevelLeaderboard* _client, bool _weekly,
                                          bool _online)
{
    m_root = _root;
    m_client = _client;
    m_time = 0.0f;
    m_type = _weekly ? 1 : 0;
    auto* pane = Find<ScrollPane>(m_root, "leaderboard_scrollpane");
    if (_online && _weekly && _client != nullptr && pane != nullptr) {
        pane->SetVisible(false);
        m_spinner = new SpinnerGraphics();
        m_spinner->SetPosition(Engine::Vec2(320.0f, 560.0f));
        m_root->AddChild(m_spinner.Get());
        m_spinner->Start();
        m_state = eWaiting;
    } else {
        if (!_weekly)
            SetLabel(m_root, "text_leaderboard", Engine::Localization::GetText("Leaderboard").CStr());
        m_state = eDone;
    }
    Fill();
}

bool InfiniteLevelLeaderboardScreen::IsSpinning() const
{
    return m_spinner && m_spinner->IsRunning();
}

void InfiniteLevelLeaderboardScreen::Update(float _deltaMs)
{
    if (m_state == eWaiting) {
        m_time += _deltaMs;
        if (m_client != nullptr && m_client->IsProcessingResults())
            m_state = eAnswersArriving;
    } else if (m_state == eAnswersArriving) {
        m_time += _deltaMs;
        if (m_time > kRefillAfterMs)
            SetState(eFilling);
    }
}

void InfiniteLevelLeaderboardScreen::SetState(int32_t _state)
{
    if (_state == m_state)
        return;
    m_state = _state;
    if (_state != eFilling)
        return;
    Fill();
    Show(m_root, "leaderboard_scrollpane", true);
    if (m_spinner)
        m_spinner->Stop();
    m_state = eDone;
}

void InfiniteLevelLeaderboardScreen::Fill()
{
    Populate(m_root, InfiniteLevelUtils::kCurrentBoard, m_client != nullptr ? m_client->GetPlayerRank() : -1, m_type);
}

std::string InfiniteLevelLeaderboardScreen::PositionText(int32_t _row, int32_t _rows, int32_t _playerIndex,
                                                         uint32_t _score)
{
    if (_playerIndex < 0 || _score == 0)
        return "..";
    return std::to_string(_row + 1 == _rows ? std::max(_playerIndex, _row) + 1 : _row + 1);
}

int32_t InfiniteLevelLeaderboardScreen::Populate(Scene* _root, const std::string& _board, int32_t _playerIndex,
                                                 int32_t _type)
{
    auto* pane = Find<ScrollPane>(_root, "leaderboard_scrollpane");
    if (pane == nullptr)
        return 0;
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
        if (entry.nameSeed != 0) {
            if (picture != nullptr)
                picture->SetTexture(kAvatars[uint32_t(entry.nameSeed) % 10u], false);
            SetLabel(row, "text_meta_pos", std::to_string(position));
            SetLabel(row, "player_meta_name", LeaderboardNameGeneration::GenerateName(entry.nameSeed));
            SetLabel(row, "meta_player_score", std::to_string(entry.score));
            Show(row, "bg_leaderboard", c % 2 == 1);
            Show(row, "bg_leaderboard2", c % 2 == 0);
            Show(row, "bg_your_position", false);
        } else {
            if (picture != nullptr)
                picture->SetTexture(kPlayerPicture, false);
            SetLabel(row, "player_meta_name", Engine::Localization::GetText(Engine::String(entry.name.c_str())).CStr());
            SetLabel(row, "text_meta_pos", PositionText(int32_t(c), int32_t(rows.size()), _playerIndex, entry.score));
            SetLabel(row, "meta_player_score", entry.score != 0 ? std::to_string(entry.score) : "...");
            Show(row, "bg_leaderboard", false);
            Show(row, "bg_leaderboard2", false);
            Show(row, "bg_your_position", true);
            playerRow = row;
        }
        Show(row, "gold_chest", _type == 1 && c == 0);
        Show(row, "silver_chest", _type == 1 && c == 1);
        Show(row, "bronze_chest", _type == 1 && c == 2);
    }
    pane->FitContent();
    if (playerRow != nullptr)
        pane->ScrollToNode(playerRow, 0.0f);
    return int32_t(rows.size());
}

} // namespace Kelvane::Fizzgrove

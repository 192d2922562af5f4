#include "source/screens/InfiniteLevel/InfiniteLevelReviewController.h"

#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/TQNUsers/Save/PendingEventReward.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/Scene.h"
#include "source/gui/ScrollPane.h"
#include "source/gui/TextLabel.h"
#include "source/infinite_level/InfiniteLevelUtils.h"
#include "source/network/Leaderboards/LeaderboardScreenImage.h"
#include "source/screens/Loading/SpinnerGraphics.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kWeeklyBoard = 1;

void Show(Engine::Node* _root, const char* _name, bool _visible)
{
    if (Engine::Node* node = _root != nullptr ? _root->FindDescendant(_name) : nullptr)
        node->SetVisible(_visible);
}

} // namespace

InfiniteLevelReviewController::InfiniteLevelReviewController(Scene* _root, bool _weeklyEnabled,
                                                             const PendingEventReward* _reward)
    : m_root(_root), m_weeklyEnabled(_weeklyEnabled), m_rank(_reward != nullptr ? _reward->extra : 0)
{
    const bool waiting = _reward != nullptr;
    Show(m_root, "text_claim", waiting);
    Show(m_root, "text_continue", !waiting);
    Show(m_root, "leader_text_lose", !waiting);
    // The first position reads like no reward at all: its rank is 0 either way.
    if (!waiting || m_rank <= 0)
        Show(m_root, "leader_text", false);
    else if (auto* label = m_root != nullptr ? dynamic_cast<TextLabel*>(m_root->FindDescendant("leader_text")) : nullptr)
        label->SetText(PositionText(m_rank), false);
    Fill();
    auto* pane = m_root != nullptr ? dynamic_cast<ScrollPane*>(m_root->FindDescendant("leaderboard_scrollpane")) : nullptr;
    if (pane == nullptr)
        return;
    pane->SetVisible(false);
    m_spinner = new SpinnerGraphics();
    const Engine::NodeTransform* at = pane->GetTransform();
    const Engine::Vec3 corner = at != nullptr ? at->GetPosition() : Engine::Vec3();
    m_spinner->SetPosition(
        Engine::Vec2(corner.x + pane->GetViewWidth() / 2.0f, corner.y + pane->GetViewHeight() / 2.0f));
    m_root->AddChild(m_spinner.Get());
    m_spinner->Start();
}

InfiniteLevelReviewController::~InfiniteLevelReviewController()
{
    if (m_spinner)
        m_spinner->RemoveFromParent();
}

Engine::String InfiniteLevelReviewController::PositionText(int32_t _rank)
{
    return Engine::Localization::GetText("You came in %s position", GameHelper::FormatOrdinal(_rank + 1));
}

void InfiniteLevelReviewController::Update(float _deltaMs)
{
    if (m_state != eWaiting)
        return;
    m_waitedMs += _deltaMs;
    if (m_waitedMs <= kRefillAfterMs)
        return;
    m_state = eRefreshing;
    Fill();
    Show(m_root, "leaderboard_scrollpane", true);
    if (m_spinner)
        m_spinner->Stop();
    m_state = eDone;
}

void InfiniteLevelReviewController::Fill()
{
    if (m_root != nullptr)
        InfiniteLevelLeaderboardScreen::Populate(m_root, InfiniteLevelUtils::kPreviousBoard, m_rank,
                                                 m_weeklyEnabled ? kWeeklyBoard : 0, m_rows);
}

} // namespace Kelvane::Fizzgrove

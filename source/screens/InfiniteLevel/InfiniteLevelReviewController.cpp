/*
 * Drives the review of an ended week. The constructor picks the captions, fills the board once and
 * hides it behind a spinner; Update fills it again when the wait is over and reveals it. Both
 * fills use the same rank and the same row list, so they differ just in what the leaderboard holds
 * by then. Without a pane or a root the constructor stops before making the spinner, and the later
 * steps allow for its absence.
 */
#include "source/screens/InfiniteLevel/InfiniteLevelReviewController.h"

#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/game/base/GameHelper.h"
#include "source/gui/Scene.h"
#include "source/gui/ScrollPane.h"
#include "source/gui/TextLabel.h"
#include "source/infinite_level/InfiniteLevelUtils.h"
#include "source/network/Leaderboards/LeaderboardScreenImage.h"
#include "source/screens/InfiniteLevel/InfiniteLevelReviewView.h"
#include "source/screens/Loading/SpinnerGraphics.h"

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kWeeklyBoard = 1;

void Show(Engine::Node* _widget, bool _visible)
{
    if (_widget != nullptr)
        _widget->SetVisible(_visible);
}

} // namespace

InfiniteLevelReviewController::InfiniteLevelReviewController(InfiniteLevelReviewView& _view)
    : m_view(_view), m_rank(InfiniteLevelReviewView::GetPreviousRank())
{
    const bool waiting = InfiniteLevelReviewView::HasPreviousResult();
    Show(m_view.GetClaimText(), waiting);
    Show(m_view.GetContinueText(), !waiting);
    Show(m_view.GetLeaderTextLose(), !waiting);
    // The first position reads like no reward at all: its rank is 0 either way.
    if (!waiting || m_rank <= 0)
        Show(m_view.GetLeaderText(), false);
    else if (TextLabel* label = m_view.GetLeaderText())
        label->SetText(PositionText(m_rank), false);
    Fill();
    ScrollPane* pane = m_view.GetScrollPane();
    Scene* root = m_view.GetRoot();
    if (pane == nullptr || root == nullptr)
        return;
    pane->SetVisible(false);
    m_spinner = new SpinnerGraphics();
    const Engine::NodeTransform* at = pane->GetTransform();
    const Engine::Vec3 corner = at != nullptr ? at->GetPosition() : Engine::Vec3();
    // Centres the spinner on the pane's view: a corner at (100, 200) with a view of 400 by 600
    // gives (300, 500).
    m_spinner->SetPosition(
        Engine::Vec2(corner.x + pane->GetViewWidth() / 2.0f, corner.y + pane->GetViewHeight() / 2.0f));
    root->AddChild(m_spinner.Get());
    m_spinner->Start();
}

InfiniteLevelReviewController::~InfiniteLevelReviewController()
{
    // The spinner hangs under the layout's root, so dropping the pointer alone would not take it
    // out of the tree.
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
    // The sum must exceed 1000: at 16 ms a frame, 62 frames give 992 and the 63rd, at 1008, ends
    // the wait.
    m_waitedMs += _deltaMs;
    if (m_waitedMs <= kRefillAfterMs)
        return;
    m_state = eRefreshing;
    Fill();
    Show(m_view.GetScrollPane(), true);
    if (m_spinner)
        m_spinner->Stop();
    m_state = eDone;
}

void InfiniteLevelReviewController::Fill()
{
    if (Scene* root = m_view.GetRoot())
        InfiniteLevelLeaderboardScreen::Populate(root, InfiniteLevelUtils::kPreviousBoard, m_rank,
                                                 m_view.IsWeeklyFeatureEnabled() ? kWeeklyBoard : 0, m_rows);
}

} // namespace Kelvane::Fizzgrove

/*
 * Looks up the review layout's widgets once, at construction, and hands them out as plain pointers
 * it does not own. An absent name or a widget of another class gives null, and a search below a
 * null parent gives null too, so a layout without its main panel still constructs. The static
 * queries leave the widgets alone and read the player's pending rewards afresh on each call.
 */
#include "source/screens/InfiniteLevel/InfiniteLevelReviewView.h"

#include "engine/Scenegraph/Window.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/ScrollPane.h"
#include "source/gui/TextLabel.h"
#include "source/infinite_level/InfiniteLevelDataManager.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"

namespace Kelvane::Fizzgrove {

namespace {

template <typename T, typename Parent>
T* Find(Parent* _parent, const char* _name)
{
    return _parent != nullptr ? dynamic_cast<T*>(_parent->FindWidget(_name)) : nullptr;
}

} // namespace

InfiniteLevelReviewView::InfiniteLevelReviewView(Scene* _layout)
    : m_window(Engine::Window::s_instance)
    , m_weeklyFeature(InfiniteLevelDataManager::GetInstance().IsWeeklyFeatureEnabled())
{
    WorldDataModel& world = ProgressLogic::GetInstance().GetWorldDataModel();
    // The details are loaded before the level is fetched below, and just for a known map that
    // lacks them, so opening the review again does not repeat the load.
    if (const MapDescription* map = world.GetMap(kInfiniteMapId); map != nullptr && !map->AreDetailsLoaded())
        world.LoadAllLevelsDetails(kInfiniteMapId);
    m_level = world.GetLevel(kInfiniteMapId, 1);
    m_root = _layout;
    m_main = _layout != nullptr ? dynamic_cast<Dialog*>(_layout->FindWidget("main")) : nullptr;
    // The board's pane is a dialog of its own beside "main".
    m_scrollPane = Find<ScrollPane>(_layout, "leaderboard_scrollpane");
    m_continue = Find<Button>(m_main, "button_continue");
    m_leaderText = Find<TextLabel>(m_main, "leader_text");
    m_leaderTextLose = Find<TextLabel>(m_main, "leader_text_lose");
    // Some layouts keep the button's captions beside it on the panel.
    m_claimText = Find<TextLabel>(m_continue, "text_claim");
    // The caption inside the button wins; the panel is searched only when the button has none.
    if (m_claimText == nullptr)
        m_claimText = Find<TextLabel>(m_main, "text_claim");
    m_continueText = Find<TextLabel>(m_continue, "text_continue");
    if (m_continueText == nullptr)
        m_continueText = Find<TextLabel>(m_main, "text_continue");
}

// The window, the level and the weekly flag keep their values; just the layout's pointers become
// null.
void InfiniteLevelReviewView::Clear()
{
    m_root = nullptr;
    m_main = nullptr;
    m_scrollPane = nullptr;
    m_continue = nullptr;
    m_leaderText = nullptr;
    m_leaderTextLose = nullptr;
    m_claimText = nullptr;
    m_continueText = nullptr;
}

bool InfiniteLevelReviewView::HasPreviousResult()
{
    const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    return player != nullptr && player->HasPendingEventRewards();
}

int32_t InfiniteLevelReviewView::GetPreviousRank()
{
    const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    const PendingEventReward* first = player != nullptr ? player->GetFirstPendingEventReward() : nullptr;
    // 0 also stands for the first position, so a caller needs HasPreviousResult to tell the two
    // apart.
    return first != nullptr ? first->extra : 0;
}

} // namespace Kelvane::Fizzgrove

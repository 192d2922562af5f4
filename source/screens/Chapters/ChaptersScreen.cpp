/*
 * Lays out the quest book page and keeps its chapter list in order while chapters open and close.
 * Loading the layout sizes the scroll pane, adds the connect quest's widget below it if that quest
 * is pending, and then builds the chapter list. The chapter widgets only send signals; this screen
 * expands or collapses them, shifts the ones below and adjusts the content height by the same
 * amount. Window input is off during such a change and is given back by UpdateScreen when the lock
 * runs out. A claim leaves its chapter in a static scroll target, which a later list build uses
 * up.
 */
#include "source/screens/Chapters/ChaptersScreen.h"

#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Scenegraph/Window.h"
#include "source/Questbook/ChapterData.h"
#include "source/Questbook/Questbook.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/hud/MysteryBoxAnimationScreen.h"
#include "source/game/hud/QuestWidget.h"
#include "source/gui/Button.h"
#include "source/gui/Scene.h"
#include "source/gui/ScrollPane.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapDLCManager.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/Hud.h"
#include "source/gui/ScreenIds.h"
#include "source/map/view/WorldRenderView.h"
#include "source/screens/Chapters/ChapterWidget.h"
#include "source/screens/Map/MapScreen.h"

#include <cmath>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(ChaptersScreen);

namespace {

constexpr int32_t kQuestBookMap = 1;
constexpr int32_t kTallChapterList = 1092;
constexpr float kPaneTop = 150.0f;
constexpr int32_t kPaneWidth = 516;
const Engine::Vec2 kFirstChapter(265.0f, 80.0f);
constexpr float kChapterStep = 120.0f;
constexpr float kScrollMargin = 80.0f;
constexpr float kConnectGap = 57.5f;
// A pressed area's first level stands this far above the map's bottom edge.
constexpr float kAreaScrollMargin = 300.0f;

void SetWindowInput(bool _enabled)
{
    if (Engine::Window::s_instance != nullptr)
        Engine::Window::s_instance->SetInputEnabled(_enabled);
}

void HidePageWidget(Engine::Node* _node)
{
    if (_node != nullptr)
        _node->SetVisible(false);
}

// The area of the level the player has reached on the main map; 0 without one.
int32_t CurrentArea()
{
    ProgressLogic& progress = ProgressLogic::GetInstance();
    // With 0 as the current area, BuildChapterList leaves out chapters above 1 and shows chapter 1
    // as locked.
    if (!progress.HasPlayer())
        return 0;
    const uint32_t reached = progress.GetPlayer()->GetWorldProgress().GetLevelReached(kQuestBookMap);
    const MapDescriptionLevel* level = progress.GetWorldDataModel().GetLevel(kQuestBookMap, reached);
    return level != nullptr ? int32_t(level->GetAreaId()) : 0;
}

} // namespace

ChaptersScreen::ChaptersScreen() : GUIScreen(kLayoutName, kScreenId, 0) {}

float ChaptersScreen::VisiblePaneHeight(int32_t _layoutHeight, bool _withConnectQuest)
{
    // A layout 1000 high gives 820, or 720 with the connect quest. From 1092 upwards the height
    // stays at 912 or 812, the very values the subtraction reaches at 1092, so there is no jump at
    // the limit.
    if (_layoutHeight < kTallChapterList)
        return float(_layoutHeight - (_withConnectQuest ? 280 : 180));
    return _withConnectQuest ? 812.0f : 912.0f;
}

void ChaptersScreen::OnLayoutLoaded()
{
    Scene* root = GetLayout();
    // The chapters name every area: the map's packs still missing are asked for now.
    if (auto* areas = Crosslane_Legacy::ServiceManager::GetInstance()->GetService<MapDLCManager>())
        areas->QueuePendingPacks();
    HidePageWidget(root->FindDescendant("area_comingsoon"));
    m_pane = dynamic_cast<ScrollPane*>(root->FindDescendant("challenges_scroll_pane"));
    if (m_pane == nullptr) {
        Engine::LogError((std::string(kLayoutName) + ": no scroll pane \"challenges_scroll_pane\"").c_str());
        return;
    }
    // These widgets come with the layout inside the pane and would otherwise stay among the real
    // chapters.
    for (const char* archetype : {"area_archetype", "Archetype"})
        if (Widget* child = m_pane->FindWidget(archetype))
            m_pane->RemoveChild(child);

    const std::shared_ptr<Questbook::ChapterData> chapters = Questbook::ChapterData::GetInstance();
    const std::shared_ptr<Questbook::FacebookConnectQuest> connect = chapters->GetFacebookQuest();
    const bool connectOpen = connect != nullptr && connect->IsPending();
    // The page's own height: in the tab menu, the menu's panel, not the whole device.
    m_visibleHeight = VisiblePaneHeight(int32_t(GetLayoutHeight()), connectOpen);
    // The view keeps the layout's left edge; its top and height are the page's.
    const GUIDialog* record = root->GetLayout().FindDialog("challenges_scroll_pane");
    const int32_t left = record != nullptr ? record->scrollx : 0;
    m_pane->SetViewRect(left, int32_t(kPaneTop), left + kPaneWidth, int32_t(kPaneTop + m_visibleHeight));
    // The dots keep their own x and move to the lower edge of the view: at a visible height of 820
    // they stand at 970.
    if (Engine::Node* dots = root->FindDescendant("scroll_dots_bottom")) {
        const Engine::NodeTransform* at = dots->GetTransform();
        dots->SetPosition(Engine::Vec2(at != nullptr ? at->GetPosition().x : 0.0f, kPaneTop + m_visibleHeight));
    }

    if (connectOpen) {
        auto* widget = new FacebookConnectWidget(new ChapterQuestRow(connect), root->GetLayout());
        // Measured from the pane's position, the widget goes 263 to the right, which is half the
        // pane's width plus 5. At a visible height of 720 it goes 777.5 down.
        const Engine::NodeTransform* at = m_pane->GetTransform();
        const Engine::Vec3 pane = at != nullptr ? at->GetPosition() : Engine::Vec3();
        // The pane stands at its view's top-left corner: the widget goes just under the view.
        widget->SetPosition(Engine::Vec2(pane.x + float(kPaneWidth) * 0.5f + 5.0f, pane.y + m_visibleHeight + kConnectGap));
        widget->m_connectSignal.Connect({this, &ChaptersScreen::OnConnect});
        widget->m_collectSignal.Connect({this, &ChaptersScreen::OnCollectConnectQuest});
        root->AddChild(widget);
    }

    BuildChapterList();

    m_backButton = dynamic_cast<Button*>(root->FindDescendant("back_button"));
    if (m_backButton != nullptr)
        m_backButton->m_clickSignal.Connect({this, &ChaptersScreen::OnBackClicked});
    HidePageWidget(root->FindDescendant("debug_button"));
    // A lock may still be set from before this load, so the flag and the window's input are reset
    // together.
    m_locked = false;
    SetWindowInput(true);
}

void ChaptersScreen::BuildChapterList()
{
    const int32_t area = CurrentArea();
    m_contentHeight = 0.0f;
    Engine::Vec2 next = kFirstChapter;
    ChapterWidget* target = nullptr;
    const auto& chapters = Questbook::ChapterData::GetInstance()->GetChapters();
    // Walks the chapters backwards, so the highest one listed stands at the top. If the player is
    // in area 3, chapter 4 comes first as the locked one, followed by 3, 2 and 1, while 5 and
    // above are skipped.
    for (auto it = chapters.rbegin(); it != chapters.rend(); ++it) {
        const std::shared_ptr<Questbook::Chapter>& chapter = it->second;
        if (chapter->GetId() > area + 1)
            continue;
        auto* widget = new ChapterWidget(chapter, chapter->GetId() == area + 1, GetLayout()->GetLayout());
        widget->SetPosition(next);
        // The order of adding is also the order from top to bottom, and ShiftWidgetsBelow depends
        // on it.
        m_pane->AddChild(widget);
        float step = kChapterStep;
        // A chapter that opened itself in its constructor needs room for its rows: with two open
        // quests the step is 120 + 200 = 320.
        if (widget->IsExpanded())
            step += ChapterWidget::kQuestRowHeight * float(widget->GetOpenQuestCount());
        next.y += step;
        m_contentHeight += step;
        widget->m_expandRequestedSignal.Connect({this, &ChaptersScreen::OnExpandRequested});
        widget->m_collapseRequestedSignal.Connect({this, &ChaptersScreen::OnCollapseRequested});
        widget->m_areaPressedSignal.Connect({this, &ChaptersScreen::OnAreaPressed});
        widget->m_questClaimedSignal.Connect({this, &ChaptersScreen::OnQuestClaimed});
        // The target is static, so it outlives the screen that set it. It is cleared on use, so a
        // later visit does not scroll there again.
        if (s_scrollTarget == chapter->GetId()) {
            target = widget;
            s_scrollTarget = 0;
        }
    }
    // The full height is set before the scroll is requested, so the target already lies within the
    // content.
    m_pane->SetContentHeight(m_contentHeight);
    if (target != nullptr)
        m_pane->ScrollToNode(target, kScrollMargin);
}

// Switches off input for the whole window, not just this page, so the lock must always be followed
// by the release in UpdateScreen. Calling it again restarts the time.
void ChaptersScreen::LockInput()
{
    SetWindowInput(false);
    m_inputLock.Start(kLockMs);
    m_locked = true;
}

// Moves the chapters that come after _widget among the pane's children and changes the content
// height by the same _dy, positive to make room and negative to close it. The widget itself stays,
// because the flag is raised only after it has been checked.
void ChaptersScreen::ShiftWidgetsBelow(ChapterWidget* _widget, float _dy)
{
    LockInput();
    m_contentHeight += _dy;
    m_pane->SetContentHeight(m_contentHeight);
    Engine::Node* content = m_pane->GetContent();
    bool below = false;
    for (uint32_t i = 0; content != nullptr && i < content->GetChildCount(); ++i) {
        Engine::Node* child = content->GetChildAt(i);
        if (below)
            if (auto* chapter = dynamic_cast<ChapterWidget*>(child))
                chapter->MoveBy(_dy);
        below = below || child == _widget;
    }
}

void ChaptersScreen::OnExpandRequested(ChapterWidget* _widget)
{
    // With nothing open there would be no rows to show, so the widget is left as it is and input
    // is not locked.
    const size_t open = _widget->GetOpenQuestCount();
    if (open == 0)
        return;
    _widget->Expand();
    ShiftWidgetsBelow(_widget, ChapterWidget::kQuestRowHeight * float(open));
}

void ChaptersScreen::OnCollapseRequested(ChapterWidget* _widget)
{
    const size_t open = _widget->GetOpenQuestCount();
    _widget->Collapse();
    // With three open quests the chapters below move up by 300, the reverse of the shift made on
    // expanding.
    ShiftWidgetsBelow(_widget, -ChapterWidget::kQuestRowHeight * float(open));
}

void ChaptersScreen::OnQuestClaimed(ChapterWidget* _widget)
{
    // The lock covers the time in which the remaining rows slide up. The stored id makes the next
    // list build scroll back to this chapter.
    LockInput();
    s_scrollTarget = _widget->GetChapter().GetId();
}

// Finds the area's lowest-numbered level over all its tiles and turns its place into a map scroll.
// _found tells a real result of 0 from an area that is unknown or has no levels, for which 0 is
// returned too.
float ChaptersScreen::AreaScroll(const MapStreamModel& _model, uint32_t _areaId, bool& _found)
{
    _found = false;
    const AreaTileInfo* area = _model.FindAreaTile(_areaId);
    const LevelTileInfo* first = nullptr;
    for (const MapTileInfo* tile : area != nullptr ? area->tiles : std::vector<MapTileInfo*>()) {
        for (const LevelTileInfo* level : tile->levels)
            if (first == nullptr || level->levelNumber < first->levelNumber)
                first = level;
    }
    if (first == nullptr || first->tile == nullptr)
        return 0.0f;
    _found = true;
    // A level's position is relative to its tile, so the two are added. A level at -150 on a tile
    // at -2000 gives 2150, less the margin 1850.
    return std::fabs(first->position.y + first->tile->position.y) - kAreaScrollMargin;
}

void ChaptersScreen::OnAreaPressed(ChapterWidget* _widget)
{
    bool found = false;
    const float scroll =
        AreaScroll(ProgressLogic::GetInstance().GetStreamModel(), uint32_t(_widget->GetChapter().GetId()), found);
    // The map is scrolled before this page closes, so that it already stands at the area when the
    // player returns to it.
    auto* map = dynamic_cast<MapScreen*>(Hud::GetInstance().FindScreen(ScreenId::kMap));
    // An area without levels has nothing to scroll to; the page closes all the same.
    if (found && map != nullptr && map->GetMapManager() != nullptr)
        map->GetMapManager()->GetController().GetView().SetScroll(scroll);
    OnBackPressed();
}

void ChaptersScreen::OnConnect()
{
    Hud::GetInstance().OnConnectedAction();
}

void ChaptersScreen::OnCollectConnectQuest(IQuest* _quest)
{
    const Engine::Application* application = Engine::Application::s_current;
    const auto* book = application != nullptr ? application->GetComponent<Questbook::Questbook>() : nullptr;
    // The row hands out the quest's hash as its id, which is why it can be looked up by hash here.
    const Questbook::QuestbookObject* entry = book != nullptr ? book->FindQuestByHash(_quest->GetQuestId()) : nullptr;
    if (entry == nullptr || !ProgressLogic::GetInstance().GetPlayer()->ClaimQuestReward(*entry))
        return;
    // Reached only after the claim succeeded, so a refused claim opens no popup. An entry without
    // a reward is shown as Reward::Empty instead of following a null pointer.
    if (auto* popup = Hud::GetInstance().ShowPopup<MysteryBoxAnimationScreen>(1, false, true, true, false))
        popup->SetReward(entry->GetReward() != nullptr ? *entry->GetReward() : Questbook::Reward::Empty, false);
}

void ChaptersScreen::UpdateScreen(uint32_t _frameTime)
{
    // The timer advances only while the lock is on, because the flag is tested first.
    if (m_locked && m_inputLock.Update(float(_frameTime))) {
        m_locked = false;
        SetWindowInput(true);
    }
}

void ChaptersScreen::OnBack(const Engine::String& /*_source*/)
{
    OnBackPressed();
}

void ChaptersScreen::OnBackPressed()
{
    // Requests to go back also come from OnBack and OnAreaPressed, so the lock is tested here for
    // all of them. Leaving in the middle of a lock could end the updates that give the window its
    // input back.
    if (m_locked)
        return;
    Hud::GetInstance().PopScreen(true);
}

void ChaptersScreen::OnTransitionOutDone()
{
    // The chapter widgets refer to the layout, so they are released before the base class does its
    // own clean-up. The two raw pointers are cleared as well, since they point into the layout's
    // widgets and do not own them.
    if (m_pane != nullptr)
        m_pane->RemoveAllChildren();
    m_pane = nullptr;
    m_backButton = nullptr;
    GUIScreen::OnTransitionOutDone();
}

} // namespace Kelvane::Fizzgrove

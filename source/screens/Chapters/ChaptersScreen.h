#pragma once
#include "engine/Core/Timer.h"
#include "source/gui/GUIScreen.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Button;
class ChapterWidget;
class ScrollPane;

class IQuest;
class MapStreamModel;

// The quest book's page of the tab menu: its chapters from the area after the player's
// down to the first in a scrolling pane, each expandable to its open quests, and under
// the pane the social-network quest while it is open. Expanding or collapsing slides the
// chapters below and locks input for the slide; a claim makes the next build open on
// its chapter.
class ChaptersScreen : public GUIScreen {
    KELVANE_CLASS(ChaptersScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_chapters.json";
    static constexpr uint32_t kScreenId = 3;
    static constexpr float kLockMs = 150.0f;

    ChaptersScreen();

    void OnLayoutLoaded() override;
    void OnTransitionOutDone() override;
    void OnBack(const Engine::String& _source) override;
    void UpdateScreen(uint32_t _frameTime) override;
    // Closes the page, but not while a slide locks the input.
    void OnBackPressed();

    // The pane's visible height at a screen _layoutHeight layout units high, with or
    // without the social-network quest under it.
    static float VisiblePaneHeight(int32_t _layoutHeight, bool _withConnectQuest);
    // The world map's scroll that shows the area's first level 300 units above the map's
    // bottom; _found false, and 0, for an area without levels.
    static float AreaScroll(const MapStreamModel& _model, uint32_t _areaId, bool& _found);
    // The chapter the next build scrolls to; 0 for none.
    static int32_t GetScrollTarget() { return s_scrollTarget; }

    ScrollPane* GetPane() const { return m_pane; }
    float GetContentHeight() const { return m_contentHeight; }
    float GetVisibleHeight() const { return m_visibleHeight; }

    void OnExpandRequested(ChapterWidget* _widget);
    void OnCollapseRequested(ChapterWidget* _widget);
    void OnQuestClaimed(ChapterWidget* _widget);
    // Scrolls the world map to the chapter's area and closes the page.
    void OnAreaPressed(ChapterWidget* _widget);

private:
    void BuildChapterList();
    void ShiftWidgetsBelow(ChapterWidget* _widget, float _dy);
    void LockInput();
    void OnBackClicked(const Engine::String&) { OnBackPressed(); }
    void OnConnect();
    void OnCollectConnectQuest(IQuest* _quest);

    ScrollPane* m_pane = nullptr;
    Button* m_backButton = nullptr;
    Engine::Timer m_inputLock;
    bool m_locked = false;
    float m_contentHeight = 0.0f;
    float m_visibleHeight = 0.0f;
    static inline int32_t s_scrollTarget = 0;
};

} // namespace Kelvane::Fizzgrove

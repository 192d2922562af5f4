#pragma once
#include "engine/Core/SharedPtr.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Engine {
class FlashPlayerNode;
}

namespace Kelvane::Fizzgrove {

class EventProperties;
class EventWidget;
class ScrollPane;

// The activities page of the tab menu: one scrolling list with the events (every remote
// event that runs or starts within a day, the local guest bird, a running happy hour and
// the endless mode, each an EventWidget tile; new ones under a highlight) above the three
// daily challenges. Built once per layout load; going to the background closes it.
class ActivitiesScreen : public GUIScreen {
    KELVANE_CLASS(ActivitiesScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_activities_tab.json";
    // The highlight over a tile whose event has just started.
    static constexpr uint32_t kHighlightTimeline = 2980596788u;

    ActivitiesScreen();
    ~ActivitiesScreen() override;

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void OnBack(const Engine::String& _source) override;

    // The events the list shows, in list order.
    static std::vector<EventProperties*> GetActivityEvents();
    // The bottom of the task list on a screen _height layout units high.
    static int32_t TaskListBottom(int32_t _height);

    // Where the list ended: the task list's content height.
    float GetContentHeight() const { return m_contentHeight; }
    // The y of the quests' divider.
    float GetQuestsTop() const { return m_questsTop; }
    const std::vector<EventWidget*>& GetTiles() const { return m_tiles; }
    Engine::FlashPlayerNode* GetHighlight() const { return m_highlight.Get(); }

private:
    float BuildEventsSection(float _y);
    float BuildQuestsSection(float _y);
    EventWidget* AddTile(EventWidget* _tile, float _x, float _y);
    void AddHighlight(const EventWidget& _tile);
    void AddDivider(const char* _dialog, float _y);
    void PlaceTaskList();
    void OnBackClicked(const Engine::String& /*_button*/) { OnBack(Engine::String::Empty); }
    void OnResignActive() { OnBack(Engine::String::Empty); }
    void ReleaseHighlight();

    ScrollPane* m_taskList = nullptr;
    Engine::SharedPtr<Engine::FlashPlayerNode> m_highlight;
    std::vector<EventWidget*> m_tiles;
    float m_contentHeight = 0.0f;
    float m_questsTop = 0.0f;
    bool m_listening = false;
};

} // namespace Kelvane::Fizzgrove

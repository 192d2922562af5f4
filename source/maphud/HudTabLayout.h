#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "engine/Scenegraph/CountUpValue.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <array>
#include <functional>
#include <memory>

namespace Kelvane::Engine {
class ColouredQuad;
class ValueF32;
} // namespace Kelvane::Engine

namespace Kelvane::Fizzgrove {

class Button;
class TabView;
class Widget;

// The tab menu the HUD's tab buttons open: a popup that slides in from the left over a
// darkening backdrop, with four tabs (messages, challenges, activities, settings) whose
// pages are TabViews. The pages live in the layers above the HUD, so each tab's page is
// made by a maker those layers register at start-up; a tab without one shows no page.
// The menu repeats the HUD's badges on its own tab buttons. Main thread only.
class HudTabLayout : public GUIScreen {
    KELVANE_CLASS(HudTabLayout, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_tab_menu.json";
    static constexpr int32_t kScreenId = ScreenId::kTabMenu;
    static constexpr size_t kTabCount = 4;

    // Makes the page of a tab over the menu; the menu deletes it when it unloads.
    using PageMaker = TabView* (*)(GUIScreen* _host);
    // Registers the page of the tab button _tab (one of Hud::kTabButtonNames); false for
    // another name. Null takes the page away.
    static bool SetPageMaker(const Engine::String& _tab, PageMaker _maker);

    HudTabLayout();
    ~HudTabLayout() override;

    // The tab to select when the layout loads; each selection also writes it, so a showing
    // without one comes back on the last tab chosen.
    void SetInitialTab(const Engine::String& _tab) { m_InitialTab = _tab; }
    const Engine::String& GetInitialTab() const { return m_InitialTab; }
    void SetOnOpened(std::function<void()> _callback) { m_OnOpened = std::move(_callback); }
    void SetOnClosed(std::function<void()> _callback) { m_OnClosed = std::move(_callback); }
    // Selects the tab of that button's name; another name selects nothing.
    void SelectTab(const Engine::String& _tab);
    // Closes the menu to the left.
    void OnBack(const Engine::String& _source) override;

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _frameTime) override;
    bool Update() override;
    void OnTransitionOutStarted() override;
    void Draw() override;
    void StartTransitionIn(bool _reverse, bool _slide, bool _fade) override;
    void StartTransitionOut(bool _reverse, bool _slide, bool _fade) override;
    bool UpdateTransition() override;

    TabView* GetCurrentView() const { return m_CurrentView; }
    float GetBackdropAlpha() const { return m_BackdropAlpha.current; }
    Button* GetTabButton(size_t _index) const { return m_Tabs[_index].button; }
    Button* GetCloseArea() const { return m_CloseArea; }

private:
    struct HudTab {
        Button* button = nullptr;
        Widget* selected = nullptr;
        Widget* deselected = nullptr;
        Engine::ValueF32* wobble = nullptr;
        std::unique_ptr<TabView> page;
    };

    void OnTabClicked(const Engine::String& _button);
    void OnCloseClicked(const Engine::String& _button);
    void RefreshMessagesBadge();
    void RefreshChallengesBadge();
    void RefreshSettingsBadge();
    void PlaceBackdrop();
    Button* MakeTouchArea(const char* _name, float _x, float _y, float _width, float _height);

    static std::array<PageMaker, kTabCount> s_pageMakers;

    Button* m_CloseArea = nullptr;
    Button* m_Blocker = nullptr;
    Engine::SharedPtr<Engine::ColouredQuad> m_Backdrop;
    Widget* m_Background = nullptr;
    Button* m_BackButton = nullptr;
    TabView* m_CurrentView = nullptr;
    float m_ChallengesTimer = 0.0f;
    Engine::CountUpValue m_BackdropAlpha;
    Engine::String m_InitialTab;
    std::array<HudTab, kTabCount> m_Tabs;
    std::function<void()> m_OnOpened;
    std::function<void()> m_OnClosed;
    int32_t m_ShownMessageCount = -1;
    Engine::String m_ActivitiesTabEvent;
    float m_RestX = 0.0f;
    float m_Width = 0.0f;
};

} // namespace Kelvane::Fizzgrove

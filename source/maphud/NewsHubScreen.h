#pragma once
#include "engine/Core/String.h"
#include "source/gui/GUIScreen.h"

#include <array>
#include <cstdint>

namespace Kelvane::Fizzgrove {

class Button;
class TextLabel;
class Widget;

// The news hub: three tabs, each a frame in which the adverts service draws its own
// news feed. Only the current tab's feed shows, and only while the hub is open and slid
// in. A tab press hides the old feed at once; the new one shows at the adverts service's
// next state report, so a feed is never asked for before the old one went. The current
// tab is kept between openings.
class NewsHubScreen : public GUIScreen {
    KELVANE_CLASS(NewsHubScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_news_hub.json";
    static constexpr int32_t kTabCount = 3;
    static constexpr int32_t kFanShopTab = 0;
    static constexpr int32_t kNewsTab = 1;
    static constexpr int32_t kGamesTab = 2;

    NewsHubScreen();
    ~NewsHubScreen() override;

    // The router shows the hub as a popup.
    static bool IsPopup() { return true; }
    // The localisation key of a tab's title; empty out of range.
    static const char* GetTabTitleKey(int32_t _tab);
    // The advert type of a tab's feed.
    static int32_t GetTabAdType(int32_t _tab);

    // Makes the tab current without touching the feeds: the opener's choice before showing.
    void SetTab(int32_t _tab);
    int32_t GetTab() const { return m_currentTab; }
    bool IsOpen() const { return m_open; }
    // A tab press: nothing for the current tab; otherwise the current tab's mark and feed
    // go and the index becomes current, to show at the next state report.
    void SelectTab(int32_t _tab);
    bool GetNewsRect(float (&_rect)[4]) const;
    const TextLabel* GetTitleLabel() const { return m_titleLabel; }
    Button* GetTabButton(int32_t _tab) const;

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void OnTransitionInDone() override;
    void OnTransitionOutStarted() override;
    void OnBack(const Engine::String& _source) override;

private:
    struct Tab {
        Button* button = nullptr;
        Widget* active = nullptr;
        Widget* inactive = nullptr;
        Widget* badge = nullptr;
        TextLabel* badgeText = nullptr;
    };

    void ShowTab();
    void HideTab();
    void OnAdsChanged();
    void OnTabClicked(const Engine::String& _button);
    void Disconnect();

    TextLabel* m_titleLabel = nullptr;
    bool m_open = false;
    int32_t m_currentTab = 0;
    std::array<Tab, kTabCount> m_tabs{};
    Button* m_backButton = nullptr;
    bool m_listening = false;
};

} // namespace Kelvane::Fizzgrove

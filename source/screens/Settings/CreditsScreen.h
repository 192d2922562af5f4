#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"
#include "source/gui/GUIScreen.h"
#include "source/gui/ScreenIds.h"

#include <functional>
#include <map>
#include <vector>

namespace Json {
class Value;
}

namespace Kelvane::Engine {
class Node;
} // namespace Kelvane::Engine

namespace Kelvane::Fizzgrove {

class Button;
class Dialog;
class ScrollPane;

// The credits popup: the entries of "locale/EN/credits/credits.itx" scroll up in an endless
// loop, each built from the layout's composite "<format id>_composite" as it comes into
// view and removed once it has left it at the top, so only a view's worth of entries
// exists at a time. The file is read on every showing.
//
// credits.itx, with every key optional:
//   {"scrolling_speed": 0.05,
//    "composite_formats": [{"id": "title", "scale": 1.5, "y_before_offset": 40, "y_after_offset": 60},
//                          {"id": "logo", "is_image": true}],
//    "credits": [{"format": "title", "text": "Made by"}, {"format": "logo"}]}
// "scale" and "scrolling_speed" count only written with a fraction or an exponent (2.0),
// the offsets only as integers; a value of another type counts as absent. Of two formats
// with one id the first holds.
class CreditsScreen : public GUIScreen {
    KELVANE_CLASS(CreditsScreen, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_credits.json";
    static constexpr const char* kCreditsFile = "locale/EN/credits/credits.itx";
    static constexpr int32_t kScreenId = ScreenId::kInfoPopup;

    struct CreditSectionFormat {
        float scale = 1.0f;
        float yBefore = 0.0f;
        float yAfter = 0.0f;
        bool isImage = false;
        Engine::String id = "ID";
    };
    struct Entry {
        Engine::String format = "name";
        Engine::String text = "name";
    };
    struct Credits {
        std::map<Engine::String, CreditSectionFormat> formats;
        float scrollSpeed = 100.0f;
        std::vector<Entry> entries;
    };
    // The credits of a parsed file; anything but an object reads as no credits.
    static Credits ReadCredits(const Json::Value& _root);

    CreditsScreen();
    ~CreditsScreen() override;

    // Run when the screen starts closing; cleared when it unloads.
    void SetOnClosed(std::function<void()> _callback) { m_OnClosed = std::move(_callback); }

    void OnLayoutRequested() override;
    void OnLayoutLoaded() override;
    void UpdateScreen(uint32_t _frameTime) override;
    void OnLayoutUnloaded() override;
    void OnTransitionOutStarted() override;
    void OnBack(const Engine::String& _source) override;

    // The Latin fonts are held for a language with fonts of its own, while the credits show.
    bool HoldsEnglishFonts() const { return m_EnglishFontsLoaded; }
    // The entries' node inside the pane (its y goes down as the credits move up); null
    // before the layout.
    Engine::Node* GetContent() const { return m_Content; }
    const Engine::Vec3& GetCursor() const { return m_Cursor; }
    int32_t GetNextEntry() const { return m_NextEntry; }
    bool IsScrolling() const { return m_IsScrolling; }

private:
    void OnBackClicked(const Engine::String& _button);
    void ReleaseEnglishFonts();
    bool IsInWindow(float _y) const;
    void AddNextEntry();
    void AddEntry(const Entry& _entry);
    void Place(Dialog* _dialog, const CreditSectionFormat& _format);
    void RemoveScrolledOff();
    void Restart();

    Engine::SharedPtr<Dialog> m_WebView;
    Button* m_BackButton = nullptr;
    ScrollPane* m_CreditsView = nullptr;
    Engine::Node* m_Content = nullptr;
    int32_t m_NextEntry = 0;
    float m_ScrollSpeed = 100.0f;
    bool m_IsScrolling = false;
    bool m_EnglishFontsLoaded = false;
    Engine::Vec3 m_ScrollPosition{0.0f, 0.0f, 0.0f};
    Engine::Vec3 m_Cursor{0.0f, 0.0f, 0.0f};
    float m_ViewWidth = 0.0f;
    float m_ViewHeight = 0.0f;
    Credits m_Credits;
    std::function<void()> m_OnClosed;
};

} // namespace Kelvane::Fizzgrove

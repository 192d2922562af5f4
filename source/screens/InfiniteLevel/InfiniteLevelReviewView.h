#pragma once
#include <cstdint>

namespace Kelvane::Engine {
class Window;
}

namespace Kelvane::Fizzgrove {

class Button;
class Dialog;
class MapDescriptionLevel;
class Scene;
class ScrollPane;
class TextLabel;
class Widget;

// What the endless mode's review screen shows the player about the ended week: the
// widgets of its layout bound by name (any may be missing: null), the endless level
// with its details, whether the weekly feature runs, and the player's previous result.
// The review's controller reads its widgets from here; none is bound twice.
class InfiniteLevelReviewView {
public:
    // Binds the widgets of _layout's "main" panel; loads the endless level's details
    // when they are not yet loaded.
    explicit InfiniteLevelReviewView(Scene* _layout);

    // Forgets the widgets (the layout goes).
    void Clear();
    // The ended week left a reward still to be granted.
    static bool HasPreviousResult();
    // The position the first pending reward was won at; 0 without one.
    static int32_t GetPreviousRank();

    Engine::Window* GetWindow() const { return m_window; }
    MapDescriptionLevel* GetLevel() const { return m_level; }
    Scene* GetRoot() const { return m_root; }
    bool IsWeeklyFeatureEnabled() const { return m_weeklyFeature; }
    Dialog* GetMain() const { return m_main; }
    ScrollPane* GetScrollPane() const { return m_scrollPane; }
    Button* GetContinueButton() const { return m_continue; }
    TextLabel* GetLeaderText() const { return m_leaderText; }
    TextLabel* GetLeaderTextLose() const { return m_leaderTextLose; }
    TextLabel* GetClaimText() const { return m_claimText; }
    TextLabel* GetContinueText() const { return m_continueText; }

private:
    Engine::Window* m_window;
    MapDescriptionLevel* m_level = nullptr;
    bool m_weeklyFeature = false;
    Scene* m_root = nullptr;
    Dialog* m_main = nullptr;
    ScrollPane* m_scrollPane = nullptr;
    Button* m_continue = nullptr;
    TextLabel* m_leaderText = nullptr;
    TextLabel* m_leaderTextLose = nullptr;
    TextLabel* m_claimText = nullptr;
    TextLabel* m_continueText = nullptr;
};

} // namespace Kelvane::Fizzgrove

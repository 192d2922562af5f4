#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/String.h"
#include "engine/Scenegraph/Screen.h"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

// The title screen's side that the sign-in entry sets before the screen's layout loads.
class ISignInEntry {
public:
    virtual ~ISignInEntry() = default;
    // 1: opened from the game.
    virtual void SetEntryMode(int32_t _mode) = 0;
};

// The one road by which screens and popups are shown, so each showing is
// logged ("Screen: <name>") and none starts while a transition runs. Each
// screen class has one instance per variant, kept for the process's life.
// Without a window (headless) the router keeps the stack itself. Main thread only.
class Hud {
public:
    static constexpr int32_t kNoScreenId = -1;
    static constexpr int32_t kGameScreenId = 15;
    static constexpr int32_t kSignInScreenId = 12;
    static constexpr int32_t kLandingScreenId = 41;

    // Made on first use; it then installs the engine hooks below.
    static Hud& GetInstance();
    // Points the engine's screens at the router: GUI screens wait for it to allow
    // showing, skeleton screens close through PopScreen. The application installs
    // them again after taking them down.
    static void InstallEngineHooks();

    // False while the window runs a screen transition.
    bool CanShowScreen() const;

    // The popup of class T (variant _variant) on top; null, with nothing
    // shown, while a screen may not be shown.
    template <typename T>
    T* ShowPopup(int32_t _variant = 0)
    {
        return static_cast<T*>(Show(T::StaticClass()->GetName(), _variant, kNoScreenId, true,
                                    [_variant] { return static_cast<Engine::Screen*>(new T(_variant)); }));
    }
    // The popup of class T (variant _variant) as ShowPopup will show it, made when
    // missing but not shown: for a popup another screen opens later.
    template <typename T>
    T* PreparePopup(int32_t _variant = 0)
    {
        return static_cast<T*>(Cached(T::StaticClass()->GetName(), _variant,
                                      [_variant] { return static_cast<Engine::Screen*>(new T(_variant)); }));
    }
    // The full screen of class T in place of every popup, current under _id.
    template <typename T>
    T* ShowScreen(int32_t _id)
    {
        return static_cast<T*>(
            Show(T::StaticClass()->GetName(), 0, _id, false, [] { return static_cast<Engine::Screen*>(new T()); }));
    }
    // A full screen put up by its owner (the level's game screen) becomes the
    // current one, every popup closed; it is logged as shown.
    void EnterScreen(Engine::Screen* _screen, int32_t _id);
    // Closes the top popup, or the top full screen when no popup is open.
    void PopScreen();

    // The sign-in entry: the title screen ("SignInScreen"), opened from the game,
    // once a screen is current; before any (the first start) the landing screen
    // ("LandingScreen"). Both are made by name from the creatable classes.
    void ShowSignIn();
    // The game past the title screen (the level until the world map exists); the
    // application sets what it runs.
    void SetGameSessionStarter(std::function<void()> _starter) { m_gameSessionStarter = std::move(_starter); }
    void StartGameSession();

    // The top popup's id when one is open, else the current full screen's.
    int32_t GetCurrentScreenId() const;
    // No transition runs and the game screen is current: a level may move on to what follows.
    bool IsGameScreenSettled() const { return CanShowScreen() && GetCurrentScreenId() == kGameScreenId; }
    // The screen the router showed last and has not closed; null when none.
    Engine::Screen* GetTopScreen() const;
    // The shown screen current under _id (the level's game screen under kGameScreenId); null when none.
    Engine::Screen* FindScreen(int32_t _id) const;
    // What the router shows now, bottom to top.
    std::vector<Engine::String> GetShownNames() const;

    // Points the friends leaderboard at the level.
    void SetLeaderboardLevel(int32_t _level) { m_leaderboardLevel = _level; }
    int32_t GetLeaderboardLevel() const { return m_leaderboardLevel; }
    // The gold shop: none is built, so the request is logged.
    void ShowPurchaseGold(const char* _source);
    // Sends one life to the friend; no mailbox is built, so the gift is logged.
    void SendLife(const Engine::String& _friendId, const std::string& _requestId);
    // Shows no interstitial advert: none is offered at the level's end.
    void ShowInterstitial(int32_t /*_advertType*/) {}

    // Gives _node, as its first child, a looping squash between (1, 1, 1) and
    // (1.05, 0.85, 1): bursts of at least 800 ms, one squash every 400 ms, each
    // burst (and the first) after _pauseMs at rest.
    static void AttachSquashPulse(Engine::Node* _node, uint32_t _pauseMs);

    // Empties the stack and forgets the cached screens; for tests between levels.
    void Reset();

private:
    Hud();

    struct Shown {
        Engine::SharedPtr<Engine::Screen> screen;
        Engine::String name;
        int32_t id;
        bool popup;
    };

    template <typename F>
    Engine::Screen* Show(const Engine::String& _name, int32_t _variant, int32_t _id, bool _popup, F _make)
    {
        if (!CanShowScreen())
            return nullptr;
        Engine::Screen* screen = Cached(_name, _variant, _make);
        Push(Shown{Engine::SharedPtr<Engine::Screen>(screen), _name, _id, _popup});
        return screen;
    }
    template <typename F>
    Engine::Screen* Cached(const Engine::String& _name, int32_t _variant, F _make)
    {
        const Engine::String key = _name + Engine::String::FromInt(_variant);
        auto found = m_cache.find(key);
        if (found == m_cache.end())
            found = m_cache.emplace(key, Engine::SharedPtr<Engine::Screen>(_make())).first;
        return found->second.Get();
    }
    void Push(const Shown& _shown);
    static void LogShownScreen(const Engine::String& _name);
    // The full screen of the creatable class _name; null, logged, when there is none.
    Engine::Screen* ShowScreenNamed(const char* _name, int32_t _id);
    // Drops the popups above the top full screen.
    void ClosePopups();

    std::map<Engine::String, Engine::SharedPtr<Engine::Screen>> m_cache;
    std::vector<Shown> m_stack;
    int32_t m_leaderboardLevel = 0;
    std::function<void()> m_gameSessionStarter;
};

} // namespace Kelvane::Fizzgrove

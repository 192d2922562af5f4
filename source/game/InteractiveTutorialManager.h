#pragma once
#include "source/gui/IGameComponent.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
}

namespace Kelvane::Fizzgrove {

class IInteractiveTutorialManagerCB;

// One hint played over the live board, shown and hidden by the manager.
class IInteractiveTutorial {
public:
    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual ~IInteractiveTutorial() = default;
};

// The level's interactive tutorials. Only the pull-back one is ever started: the
// level holds play in its tutorial state while it runs, and the first shot ends
// it. The level's channel handlers finish a tutorial; the level leaves its state
// on the next Update, which arms the pull-back again.
class InteractiveTutorialManager : public IGameComponent {
public:
    // False leaves every level without its interactive tutorial: a replayed touch
    // script was recorded without one holding the board. Set once at start-up.
    static bool s_enabled;

    // _parent holds the tutorial's visuals; _callback is the level. Neither is owned.
    InteractiveTutorialManager(Engine::Node* _parent, IInteractiveTutorialManagerCB* _callback);
    // Deletes a running tutorial without stopping it.
    ~InteractiveTutorialManager() override;

    // Starts the pull-back tutorial when a start is pending; false otherwise.
    bool TryStart();
    // Each ends the running tutorial; nothing without one.
    void FinishPullBack() { Finish(m_pullBack); }
    void FinishSwap() { Finish(m_swap); }
    void FinishCannon() { Finish(m_cannon); }
    // Reports finished tutorials to the level.
    void Update(uint32_t _dtMs) override;

    IInteractiveTutorial* GetCurrentTutorial() const { return m_current; }
    bool IsPullBackPending() const { return m_pullBack.startPending; }

private:
    struct Flags {
        bool startPending = true;
        bool finished = false;
    };
    void Finish(Flags& _flags);
    void DropCurrent();

    Engine::Node* m_parent;
    IInteractiveTutorialManagerCB* m_callback;
    IInteractiveTutorial* m_current = nullptr;
    Flags m_pullBack;
    Flags m_swap;
    Flags m_cannon;
};

} // namespace Kelvane::Fizzgrove

#pragma once
#include "engine/Core/String.h"
#include "source/gui/GUIScreen.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

class Button;
class Dialog;
class ITutorialController;

// A one-page tutorial popup whose page is "tutorials/tutorial_<id>.json". Its OK
// button (and the back key) closes it through the HUD unless the controller vetoes;
// the controller may also close it at any frame. The window's cache keeps one
// instance per class, so the controller is dropped as each showing slides out.
class TutorialBase : public GUIScreen {
    KELVANE_CLASS(TutorialBase, GUIScreen)

public:
    explicit TutorialBase(int32_t _tutorialId);
    ~TutorialBase() override;

    // The page of the id: only its low 8 bits name the file.
    static Engine::String GetLayoutPath(int32_t _tutorialId);

    void SetController(ITutorialController* _controller) { m_controller = _controller; }
    ITutorialController* GetController() const { return m_controller; }
    int32_t GetTutorialId() const { return m_tutorialId; }
    Dialog* GetMainDialog() const { return m_mainDialog; }

    void Draw() override;
    bool HandleBack() override;
    // A tutorial's slide-in ends without the screens' opened event or their shown flag.
    void OnTransitionInDone() override {}
    void OnTransitionOutStarted() override { m_controller = nullptr; }
    void OnLayoutLoaded() override;
    void UpdateScreen(uint32_t _frameTime) override;

    virtual void OnOkPressed();
    virtual void OnTutorialReady() {}
    virtual void OnAfterDraw() {}

    // Every live tutorial holding _controller drops it.
    static void ForgetController(const ITutorialController* _controller);

private:
    void OnOkClicked(const Engine::String& /*_source*/) { OnOkPressed(); }

    ITutorialController* m_controller = nullptr;
    int32_t m_tutorialId;
    Dialog* m_mainDialog = nullptr;
};

} // namespace Kelvane::Fizzgrove

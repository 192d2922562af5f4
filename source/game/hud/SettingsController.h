#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/CountUpValue.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"

#include <cstdint>

namespace Kelvane::Engine {
class Node;
class TextureDrawer;
} // namespace Kelvane::Engine

namespace Kelvane::Fizzgrove {

class Button;
class Scene;

// The settings button in a screen's bottom-left corner: the pause button, whose
// tap fans out the sound toggle, the music toggle, a fourth button of the
// owner's choosing and, in the five-button kind, a quit button from a timeline; a dimming quad and a full-screen invisible
// button sit behind the open menu. While a popup covers the owner the widget
// slides off the bottom. The owner creates it, feeds it frame time and deletes
// it; the widget's root hangs under the owner's node and leaves with it.
class SettingsController : public Engine::FlashPlayerNode::IAnimationListener {
public:
    static constexpr uint32_t kBackdropTexture = 444108281;
    static constexpr uint32_t kOpenAnimation = 1793015316;
    static constexpr uint32_t kCloseAnimation = 2961822893;
    static constexpr uint32_t kOpenAnimationWithQuit = 1793015317;
    static constexpr uint32_t kCloseAnimationWithQuit = 2961822894;
    static constexpr uint32_t kSlideMs = 250;
    static constexpr float kSlideDistance = 200.0f;
    static constexpr float kDimmedAlpha = 0.5f;

    // The backdrop's count-up pace by default: 0 to the dimmed alpha in 400 ms.
    static constexpr float kBackdropPace = 0.25f;

    // _corner: the root's place in _parent (the layout's bottom-left corner);
    // _screenSize: the whole screen in layout units, which the backdrop covers;
    // _backdropPace: the count-up's share of frame time.
    SettingsController(Engine::Node* _parent, const Engine::Vec2& _corner, const Engine::Vec2& _screenSize,
                       float _backdropPace = kBackdropPace);
    ~SettingsController() override;
    SettingsController(const SettingsController&) = delete;
    SettingsController& operator=(const SettingsController&) = delete;

    void OnAnimationFinished(Engine::FlashPlayerNode* _node) override;
    virtual void Update(uint32_t _dtMs);
    // Fans the menu out; nothing while open or slid away. The buttons take input once the fan-out ends.
    virtual void Open();
    virtual void Close();
    // A news popup held over the pause; none in this form.
    virtual bool HasNewsPopup() const { return false; }
    virtual void DismissNewsPopup() {}
    // The pause button's and the backdrop's click.
    virtual void OnMenuButton() = 0;
    virtual void OnFourthButton() = 0;

    // Slide back in (a covering popup closed) or away (one opens); both close the menu first.
    void ShowButton();
    void HideButton();
    bool IsIdle() const { return !m_isAnimating; }
    bool IsDimmed() const { return m_backdropAlpha.target > 0.0f; }
    bool IsOpen() const { return m_isOpen; }
    bool IsShown() const { return m_isShown; }

    Engine::Node* GetRoot() const { return m_root.Get(); }
    Button* GetPauseButton() const { return m_pauseButton.Get(); }
    Button* GetSfxButton() const { return m_sfxButton.Get(); }
    Button* GetMusicButton() const { return m_musicButton.Get(); }
    Button* GetFourthButton() const { return m_fourthButton.Get(); }
    // Null in the four-button kind.
    Button* GetQuitButton() const { return m_quitButton.Get(); }
    Button* GetSfxButtonCopy() const { return m_sfxButtonCopy.Get(); }
    Button* GetBackdropButton() const { return m_backdropButton.Get(); }
    Engine::TextureDrawer* GetBackdrop() const { return m_backdrop.Get(); }

protected:
    // The menu of composite buttons made from the scene's dialogs: the menu button faced by
    // _menuDialog and three more, or five with a quit button faced by _fifthDialog.
    void BuildButtons(Scene* _scene, const char* _menuDialog, const char* _fourthDialog,
                      const char* _fifthDialog = nullptr);
    void SetButtonsActive(bool _on);
    // The fan's buttons beside the pause button show only while the menu is open.
    void ShowFan(bool _shown);

    Engine::CountUpValue m_backdropAlpha;

private:
    void BuildAnimations(Scene* _scene, const char* _menuDialog, const char* _fourthDialog, const char* _fifthDialog);
    void OnSfxPressed(const Engine::String&);
    void OnMusicPressed(const Engine::String&);
    void RefreshSfxIcons();
    void RefreshMusicIcons();
    void StartSlide(bool _shown);

    Engine::SharedPtr<Engine::Node> m_root;
    Engine::SharedPtr<Engine::FlashPlayerNode> m_closeAnimation;
    Engine::SharedPtr<Engine::FlashPlayerNode> m_openAnimation;
    Engine::SharedPtr<Button> m_backdropButton;
    Engine::SharedPtr<Button> m_pauseButton;
    Engine::SharedPtr<Button> m_sfxButton;
    Engine::SharedPtr<Button> m_musicButton;
    Engine::SharedPtr<Button> m_fourthButton;
    Engine::SharedPtr<Button> m_quitButton;
    Engine::SharedPtr<Button> m_sfxButtonCopy;
    Engine::SharedPtr<Button> m_musicButtonCopy;
    Engine::SharedPtr<Button> m_fourthButtonCopy;
    Engine::SharedPtr<Engine::TextureDrawer> m_backdrop;
    Engine::Vec2 m_screenSize;
    float m_backdropPace;
    uint32_t m_slideElapsed = kSlideMs;
    bool m_isOpen = false;
    bool m_isAnimating = false;
    bool m_isSliding = false;
    bool m_isShown = true;
    Engine::Vec2 m_shownPosition;
    Engine::Vec2 m_hiddenPosition;
};

} // namespace Kelvane::Fizzgrove

/*
 * Runs the settings menu as a small state machine of open or closed, shown or slid away, with a
 * dimming backdrop. BuildButtons has to come first: it makes the buttons, the backdrop and a pair
 * of timeline nodes, one fanning the real buttons out and one folding copies in. Open and Close
 * set the new state at once and start a timeline, and OnAnimationFinished then gives the buttons
 * their input by that state. Update moves the backdrop's alpha and the slide, which HideButton and
 * ShowButton start after closing the menu.
 */
#include "source/game/hud/SettingsController.h"

#include "engine/Core/Log.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/Node.h"
#include "engine/TimelineNodes/FlashPlayerNodeSettings.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/state/LocalDataStore.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr float kAnimationSpeed = 2.5f;
constexpr float kReferenceScale = 1.0f;
// Click sound type 0 (the default click).
constexpr int32_t kDefaultClick = 0;
constexpr const char* kUser = "SettingsController";

// A composite button faced with the scene's dialog; null (logged) when the dialog is missing.
Button* MakeButton(Scene* _scene, const char* _dialog, const char* _name)
{
    Dialog* face = _scene != nullptr ? _scene->CreateDialog(_dialog) : nullptr;
    if (face == nullptr) {
        Engine::LogError((std::string(kUser) + ": the HUD layout has no dialog \"" + _dialog + "\"").c_str());
        return nullptr;
    }
    return new Button(_name, Engine::Vec2(0.0f, 0.0f), face, Engine::Vec2(0.0f, 0.0f), kDefaultClick);
}

// Shows _on or _off in the button (and its copy) by the switch.
void ShowIcons(Button* _button, Button* _copy, const char* _on, const char* _off, bool _switch)
{
    for (Button* button : {_button, _copy}) {
        if (button == nullptr)
            continue;
        // A dialog lacking one of the icons is tolerated; the other still follows the switch.
        if (Widget* on = button->FindWidget(_on, true))
            on->SetVisible(_switch);
        if (Widget* off = button->FindWidget(_off, true))
            off->SetVisible(!_switch);
    }
}

void SetNodeActive(Engine::Node* _node, bool _on)
{
    if (_node != nullptr)
        _node->SetActive(_on);
}

} // namespace

SettingsController::SettingsController(Engine::Node* _parent, const Engine::Vec2& _corner,
                                       const Engine::Vec2& _screenSize, float _backdropPace)
    : m_root(new Engine::Node()), m_screenSize(_screenSize), m_backdropPace(_backdropPace)
{
    m_backdropAlpha.Reset();
    if (_parent != nullptr)
        _parent->AddChild(m_root.Get());
    m_root->SetPosition(_corner);
    m_shownPosition = _corner;
    // Y grows downwards here, so adding the slide distance puts the hidden place below the corner.
    m_hiddenPosition = _corner + Engine::Vec2(0.0f, kSlideDistance);
}

SettingsController::~SettingsController()
{
    m_root->RemoveFromParent();
}

void SettingsController::BuildButtons(Scene* _scene, const char* _menuDialog, const char* _fourthDialog,
                                      const char* _fifthDialog)
{
    // The root stands at the bottom-left corner, so the screen's centre lies right and up from it:
    // (400, -300) for an 800 by 600 screen.
    const Engine::Vec2 centre(m_screenSize.x / 2.0f, -m_screenSize.y / 2.0f);
    m_backdropButton = new Button("back_button", centre, kBackdropTexture, kBackdropTexture, m_screenSize,
                                  Engine::Vec2(1.0f, 1.0f), Button::kSoundNone);
    // This button is there to catch taps outside the menu and stays transparent; the dimming comes
    // from the separate quad below, whose alpha Update drives.
    m_backdropButton->SetAlpha(0.0f);
    m_root->AddChild(m_backdropButton.Get());

    m_backdrop = Engine::TextureDrawer::Create(kBackdropTexture, kReferenceScale, 0, -1, false);
    if (m_backdrop) {
        m_backdrop->SetDrawSize(m_screenSize);
        m_backdrop->SetPosition(centre);
        m_backdrop->SetAlpha(0.0f);
        m_root->AddChild(m_backdrop.Get());
    }

    m_pauseButton = MakeButton(_scene, _menuDialog, "pause_button");
    m_sfxButton = MakeButton(_scene, "sfx_comp", "sfx_button");
    m_musicButton = MakeButton(_scene, "music_comp", "music_button");
    m_fourthButton = MakeButton(_scene, _fourthDialog, "button_four");
    if (_fifthDialog != nullptr)
        m_quitButton = MakeButton(_scene, _fifthDialog, "quit_button");
    BuildAnimations(_scene, _menuDialog, _fourthDialog, _fifthDialog);

    // The menu starts closed. The full-screen backdrop button has to be inactive then, or it would
    // take taps meant for the screen behind it.
    SetButtonsActive(false);
    ShowFan(false);
    if (m_sfxButton)
        m_sfxButton->m_clickSignal.Connect({this, &SettingsController::OnSfxPressed});
    if (m_musicButton)
        m_musicButton->m_clickSignal.Connect({this, &SettingsController::OnMusicPressed});
    // Comes after BuildAnimations so that the copies used by the fold-in get the right icons too.
    RefreshSfxIcons();
    RefreshMusicIcons();
}

void SettingsController::BuildAnimations(Scene* _scene, const char* _menuDialog, const char* _fourthDialog,
                                         const char* _fifthDialog)
{
    const bool withQuit = _fifthDialog != nullptr;
    // The timelines need the complete set of buttons. On any early return here both animation
    // pointers stay null, and they are otherwise set together, which is why other methods test
    // m_openAnimation alone before using either.
    if (!m_pauseButton || !m_sfxButton || !m_musicButton || !m_fourthButton || (withQuit && !m_quitButton))
        return;
    Engine::FlashAnimationData* open = FindTimeline(withQuit ? kOpenAnimationWithQuit : kOpenAnimation, kUser);
    Engine::FlashAnimationData* close = FindTimeline(withQuit ? kCloseAnimationWithQuit : kCloseAnimation, kUser);
    if (open == nullptr || close == nullptr)
        return;
    const auto makeAnimation = [this, withQuit](Button* _pause, Button* _sfx, Button* _music, Button* _fourth,
                                               Button* _quit, Engine::FlashAnimationData* _data) {
        Engine::FlashPlayerNode* node = nullptr;
        if (withQuit)
            node = new Engine::FlashPlayerNodeSettingsFourButtons(_pause, _sfx, _music, _fourth, _quit, _data, this);
        else
            node = new Engine::FlashPlayerNodeSettingsAnimation(_pause, _sfx, _music, _fourth, _data, this);
        // Each node is parked on its first frame until Open or Close plays it. Passing this as the
        // listener is what brings the end of a run to OnAnimationFinished.
        node->Play(Engine::kFlashFirstFrame, 0, 0.0f);
        node->SetSpeed(kAnimationSpeed);
        m_root->AddChild(node);
        return node;
    };
    m_openAnimation = makeAnimation(m_pauseButton.Get(), m_sfxButton.Get(), m_musicButton.Get(), m_fourthButton.Get(),
                                    m_quitButton.Get(), open);

    // The fold-in shows copies that take no input.
    Engine::SharedPtr<Button> pauseCopy(MakeButton(_scene, _menuDialog, ""));
    m_sfxButtonCopy = MakeButton(_scene, "sfx_comp", "");
    m_musicButtonCopy = MakeButton(_scene, "music_comp", "");
    m_fourthButtonCopy = MakeButton(_scene, _fourthDialog, "");
    Engine::SharedPtr<Button> quitCopy(withQuit ? MakeButton(_scene, _fifthDialog, "") : nullptr);
    for (Button* copy : {pauseCopy.Get(), m_sfxButtonCopy.Get(), m_musicButtonCopy.Get(), m_fourthButtonCopy.Get(),
                         quitCopy.Get()})
        SetNodeActive(copy, false);
    m_closeAnimation = makeAnimation(pauseCopy.Get(), m_sfxButtonCopy.Get(), m_musicButtonCopy.Get(),
                                     m_fourthButtonCopy.Get(), quitCopy.Get(), close);
    // While the menu is closed the open animation is the visible one, resting on its first frame.
    m_closeAnimation->SetVisible(false);
}

// The pause button is left out because its input is switched separately, by the slide and the
// animations.
void SettingsController::SetButtonsActive(bool _on)
{
    SetNodeActive(m_sfxButton.Get(), _on);
    SetNodeActive(m_musicButton.Get(), _on);
    SetNodeActive(m_fourthButton.Get(), _on);
    SetNodeActive(m_backdropButton.Get(), _on);
}

void SettingsController::ShowFan(bool _shown)
{
    for (Button* button : {m_sfxButton.Get(), m_musicButton.Get(), m_fourthButton.Get(), m_quitButton.Get()}) {
        if (button != nullptr)
            button->SetVisible(_shown, false);
    }
}

void SettingsController::Open()
{
    // A menu that is sliding away or already gone must not open, since StartSlide has just closed
    // it.
    if (m_isOpen || !m_isShown)
        return;
    m_isOpen = true;
    m_isAnimating = true;
    if (m_openAnimation) {
        m_closeAnimation->SetVisible(false);
        m_openAnimation->SetVisible(true);
        m_openAnimation->Play(Engine::kFlashOnce, 0, 0.0f);
    } else {
        // Without the menu's timeline the menu opens at once.
        m_isAnimating = false;
    }
    // While the fan-out runs neither the pause button nor the fan takes input; without timelines
    // both do straight away, as no finish call will come.
    SetNodeActive(m_pauseButton.Get(), !m_isAnimating);
    m_backdropAlpha.target = kDimmedAlpha;
    // The finished flag is cleared along with the new target so that the count-up runs again after
    // an earlier fade has ended.
    m_backdropAlpha.finished = false;
    SetButtonsActive(!m_isAnimating);
    ShowFan(true);
    // Reads the settings again, in case they were changed elsewhere since the menu was last open.
    RefreshSfxIcons();
    RefreshMusicIcons();
    if (m_backdropButton)
        m_backdropButton->SetVisible(true);
    if (m_backdrop)
        m_backdrop->SetVisible(true);
}

void SettingsController::Close()
{
    if (!m_isOpen)
        return;
    m_isOpen = false;
    m_isAnimating = true;
    if (m_openAnimation) {
        m_closeAnimation->SetVisible(true);
        m_openAnimation->SetVisible(false);
        // Has to happen before ShowFan(false) below, which hides the real button; read after that,
        // the copy would vanish from every fold-in. A fourth button hidden while the menu was open
        // stays hidden as it closes.
        if (m_fourthButtonCopy && m_fourthButton)
            m_fourthButtonCopy->SetVisible(m_fourthButton->IsVisible());
        m_closeAnimation->Play(Engine::kFlashOnce, 0, 0.0f);
    } else {
        m_isAnimating = false;
    }
    SetNodeActive(m_pauseButton.Get(), !m_isAnimating);
    m_backdropAlpha.target = 0.0f;
    m_backdropAlpha.finished = false;
    SetButtonsActive(false);
    // The close shows copies: the fan folds away under the pause button.
    ShowFan(false);
}

void SettingsController::OnAnimationFinished(Engine::FlashPlayerNode* _node)
{
    m_isAnimating = false;
    // m_isOpen was set when the animation started, so a finished fan-out turns the buttons on and
    // a finished fold-in keeps them off.
    SetButtonsActive(m_isOpen);
    SetNodeActive(m_pauseButton.Get(), true);
    if (!m_openAnimation)
        return;
    // After a fold-in the open animation is rewound before it is shown again; otherwise it would
    // reappear in its fanned-out end pose.
    if (_node == m_closeAnimation.Get())
        m_openAnimation->Play(Engine::kFlashFirstFrame, 0, 0.0f);
    m_closeAnimation->SetVisible(false);
    m_openAnimation->SetVisible(true);
}

void SettingsController::Update(uint32_t _dtMs)
{
    if (m_backdrop) {
        // The pace scales the frame time: at 0.25 a 16 ms frame advances the fade by 4. This runs
        // before the slide check so that the backdrop fades whether or not the widget is sliding.
        m_backdropAlpha.Update(float(_dtMs) * m_backdropPace);
        m_backdrop->SetAlpha(m_backdropAlpha.current);
    }
    if (!m_isSliding)
        return;
    m_slideElapsed += _dtMs;
    float fraction = float(m_slideElapsed) / float(kSlideMs);
    // A long frame may overshoot the slide time. Clamping both values lands the root exactly on
    // its target and leaves the full time stored, from which StartSlide works out that the next
    // slide begins at 0.
    if (fraction >= 1.0f) {
        m_isSliding = false;
        m_slideElapsed = kSlideMs;
        fraction = 1.0f;
    }
    // m_isShown already names the destination, as StartSlide sets it before the first step.
    const Engine::Vec2& from = m_isShown ? m_hiddenPosition : m_shownPosition;
    const Engine::Vec2& to = m_isShown ? m_shownPosition : m_hiddenPosition;
    m_root->SetPositionX(from.x + (to.x - from.x) * fraction);
    m_root->SetPositionY(from.y + (to.y - from.y) * fraction);
}

void SettingsController::StartSlide(bool _shown)
{
    Close();
    m_isSliding = true;
    m_isShown = _shown;
    // A reversal mid-slide goes on from where the widget stands.
    m_slideElapsed = kSlideMs - std::min(m_slideElapsed, kSlideMs);
    // Must follow Close, which sets the same switch by whether an animation is running.
    SetNodeActive(m_pauseButton.Get(), _shown);
}

void SettingsController::HideButton()
{
    // A repeated call has to do nothing: starting again after a finished slide would reset the
    // time to 0 and make the widget jump back to the corner.
    if (m_isShown)
        StartSlide(false);
}

void SettingsController::ShowButton()
{
    if (!m_isShown)
        StartSlide(true);
}

// The setting lives in the data store alone. The icons are refreshed from it after the change, so
// no second copy of the switch can drift apart from it.
void SettingsController::OnSfxPressed(const Engine::String&)
{
    LocalDataStore& settings = LocalDataStore::GetInstance();
    settings.SetSoundOn(!settings.IsSoundOn());
    RefreshSfxIcons();
}

void SettingsController::OnMusicPressed(const Engine::String&)
{
    LocalDataStore& settings = LocalDataStore::GetInstance();
    settings.SetMusicOn(!settings.IsMusicOn());
    RefreshMusicIcons();
}

void SettingsController::RefreshSfxIcons()
{
    ShowIcons(m_sfxButton.Get(), m_sfxButtonCopy.Get(), "icon_sfx_on", "icon_sfx_off",
              LocalDataStore::GetInstance().IsSoundOn());
}

void SettingsController::RefreshMusicIcons()
{
    ShowIcons(m_musicButton.Get(), m_musicButtonCopy.Get(), "icon_music_on", "icon_music_off",
              LocalDataStore::GetInstance().IsMusicOn());
}

} // namespace Kelvane::Fizzgrove

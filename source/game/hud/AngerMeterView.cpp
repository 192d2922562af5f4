/*
 * Shows the meter as one button whose face comes from the HUD layout, with looped animations over
 * it for the full and almost full looks. The constructor looks up the face's images once and keeps
 * pointers to them. Each may be null, as may the animations, so a missing piece is logged and
 * skipped while the rest goes on working. The owner then pushes in fill, scale, look, hint and
 * touch state, and calls Update each frame to move the plus badge. Clicks travel the other way,
 * from the button through m_clicked to the owner.
 */
#include "source/game/hud/AngerMeterView.h"

#include "engine/Core/Log.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Graphics/TextureRegion.h"
#include "engine/Serialisation/AssetManager.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/SpecialEvent/EventService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/map/ProgressLogic.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/hud/VerticalFill.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/loading/LayoutFile.h"

#include <cstdio>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kClickSound = 0;
constexpr int32_t kLoopMode = 2;
const Engine::Vec2 kAnimationOffset(-5.0f, -60.0f);
constexpr float kMeterAnimationScale = 0.5f;
// The plus badge's count-up runs at 0.005 a ms: 200 ms from nothing to full size.
constexpr float kPlusStep = 1.0f;

// The meter's face from the HUD layout; an empty face, with the fault logged, when it cannot be had.
Dialog* BuildFace()
{
    GUIScene layout;
    std::vector<std::string> errors;
    if (!LoadLayoutFile(LevelHud::kLayout, layout, errors)) {
        for (const std::string& error : errors)
            Engine::LogError(("layout " + error + "; the anger meter has no art").c_str());
        // An empty dialog and not null, so the constructor can search it and pass it to the button
        // without a check of its own.
        return new Dialog(AngerMeterView::kDialog);
    }
    GUIDialog* record = layout.FindDialog(AngerMeterView::kDialog);
    if (record == nullptr) {
        Engine::LogError((std::string("HUD layout ") + LevelHud::kLayout + " has no dialog \"" + AngerMeterView::kDialog
                          + "\"; the anger meter has no art")
                             .c_str());
        return new Dialog(AngerMeterView::kDialog);
    }
    // The record belongs to the local layout, so the dialog has to be built before this function
    // returns.
    return Scene::BuildDialog(*record, layout);
}

Image* FindImage(Dialog* _face, const char* _name)
{
    Widget* widget = _face->FindWidget(_name);
    // A widget with the right name but another type counts as missing, which keeps the cast valid.
    Image* image = Engine::IsInstanceOf<Image>(widget) ? static_cast<Image*>(widget) : nullptr;
    // The empty face from BuildFace has no widgets and its fault is already logged, so the six
    // lookups add nothing for it.
    if (image == nullptr && _face->GetWidgetCount() != 0)
        Engine::LogError((std::string("HUD layout dialog \"") + AngerMeterView::kDialog + "\" has no image \"" + _name
                          + "\"")
                             .c_str());
    return image;
}

void Show(Image* _image, bool _visible)
{
    if (_image != nullptr)
        _image->SetVisible(_visible);
}

// The Furywing look while its event runs and the player has reached its first level.
uint32_t ChooseFullAnimation()
{
    const EventService* events = EventService::Find();
    if (events == nullptr || !events->IsEventRunning(Engine::String("Furywing")))
        return AngerMeterView::kFullAnimation;
    const Engine::SharedPtr<EventProperties> event = events->GetCurrentEvent();
    const TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    // The event and the player can each be null, and then the ordinary animation is used. Widening
    // both levels to 64 bits makes them compare by value whatever integer types they have.
    const bool unlocked = event && player != nullptr
                          && int64_t(player->GetLevelReachedOnCurrentMap()) >= int64_t(event->GetLevelUnlocked());
    return unlocked ? AngerMeterView::kFurywingFullAnimation : AngerMeterView::kFullAnimation;
}

// A hidden loop over the meter; null, logged, when the level's packs lack it.
Engine::FlashPlayerNode* MakeAnimation(uint32_t _id, Engine::Node* _parent)
{
    Engine::FlashAnimationData* data = GetLoadedTimeline(_id);
    if (data == nullptr) {
        char text[96];
        std::snprintf(text, sizeof(text), "anger meter: animation 0x%08X is not loaded; the plain fill shows", _id);
        Engine::LogError(text);
        return nullptr;
    }
    auto* node = new Engine::FlashPlayerNode(data, kLoopMode, nullptr, false);
    // Hidden until Play shows it, so building the loop does not cover the meter.
    node->SetVisible(false);
    node->SetPosition(kAnimationOffset);
    node->SetScale(kMeterAnimationScale);
    _parent->AddChild(node);
    return node;
}

// The bird's own fill over the layout's, its size kept. The engine stops on drawing a
// picture that is not loaded, so a missing one keeps the layout's.
void SetFillTexture(Image& _fill, uint32_t _textureId)
{
    const Engine::AssetManager* assets = Engine::TextureDrawer::GetAssetManager();
    // Checks the type as well as the presence, so an id that belongs to another kind of asset also
    // keeps the layout's picture.
    if (assets != nullptr && Engine::IsInstanceOf<Engine::TextureRegion>(assets->GetAsset(_textureId))) {
        _fill.SetTexture(_textureId, false);
        return;
    }
    // Only chooses the message; the layout's fill stays in either case.
    if (_textureId == 0) {
        Engine::LogError("anger meter: the bird has no fill picture of its own; the layout's fill shows");
        return;
    }
    char text[112];
    std::snprintf(text, sizeof(text), "anger meter: fill picture 0x%08X is not loaded; the layout's fill shows",
                  _textureId);
    Engine::LogError(text);
}

void Play(Engine::FlashPlayerNode* _animation, bool _on)
{
    if (_animation == nullptr)
        return;
    // Visibility goes along with playback, so a stopped loop does not leave its last frame over
    // the meter.
    _animation->SetVisible(_on);
    if (_on)
        _animation->Play(kLoopMode, 0, 0.0f);
    else
        _animation->Stop();
}

} // namespace

AngerMeterView::AngerMeterView(Engine::Node* _parent, const Engine::Vec2& _position, uint32_t _fillTexture)
{
    Dialog* face = BuildFace();
    m_highlightImage = FindImage(face, "meter_highlight");
    m_fillImage = FindImage(face, "meter_fill");
    m_almostFullImage = FindImage(face, "meter_almost_full");
    m_fullImage = FindImage(face, "meter_full");
    m_hintImage = FindImage(face, "meter_hint");
    m_plusImage = FindImage(face, "meter_plus");
    m_basePosition = _position;
    m_button = Engine::SharedPtr<Button>(new Button(kDialog, _position, face, Engine::Vec2(0.0f, 0.0f), kClickSound));
    // The meter scales itself while held.
    m_button->SetPressScaling(false);
    m_button->m_clickSignal.Connect({this, &AngerMeterView::OnButtonClicked});
    if (m_fillImage != nullptr)
        SetFillTexture(*m_fillImage, _fillTexture);
    // Comes after SetFillTexture, so VerticalFill is given the drawer that the image has once its
    // picture is settled.
    if (m_fillImage != nullptr && m_fillImage->GetDrawer() != nullptr)
        m_fillShare = std::make_unique<VerticalFill>(m_fillImage->GetDrawer());
    _parent->AddChild(m_button.Get());
    // Chosen once, so an event that starts or ends later does not change the loop of this view.
    m_fullAnimationId = ChooseFullAnimation();
    // Both loops are children of the button and so move and scale with it. Either can be null,
    // which Play accepts.
    m_fullAnimation = MakeAnimation(m_fullAnimationId, m_button.Get());
    m_chargingAnimation = MakeAnimation(kChargingAnimation, m_button.Get());
    // Scale 0 hides the badge until SetPlusShown asks for it and Update makes it grow.
    if (m_plusImage != nullptr)
        m_plusImage->SetScale(0.0f);
    // The layout may leave these images visible, so each state is set once here. Touch stays off
    // until the owner turns it on.
    SetLook(kNormal);
    SetFill(0.0f);
    SetHint(false);
    SetHighlight(false);
    SetEnabled(false, 4);
}

AngerMeterView::~AngerMeterView()
{
    // The loops hang on the button, so taking it out of the scene takes them along.
    if (m_button->GetParent() != nullptr)
        m_button->RemoveFromParent();
}

Engine::Node* AngerMeterView::GetNode() const
{
    return m_button.Get();
}

void AngerMeterView::SetLook(eLook _look)
{
    // The loops start over only when the look changes.
    if (_look != m_look) {
        if (_look == kFull)
            ShowFullAnimation();
        else if (_look == kAlmostFull)
            ShowChargingAnimation();
        else
            HideAnimations();
    }
    m_look = _look;
    // Set on each call, not just on a change. With kNormal both comparisons fail and both pictures
    // are hidden.
    Show(m_almostFullImage, _look == kAlmostFull);
    Show(m_fullImage, _look == kFull);
}

void AngerMeterView::SetSlide(float _amount)
{
    // Worked out from the base position, so repeated calls do not add up: 0 puts the meter back
    // and 1 shifts x by the whole kSlideDistance.
    m_button->SetPosition(Engine::Vec2(m_basePosition.x - kSlideDistance * _amount, m_basePosition.y));
}

void AngerMeterView::ShowFullAnimation()
{
    // The other loop is stopped first, so the two do not play over each other.
    Play(m_chargingAnimation.Get(), false);
    Play(m_fullAnimation.Get(), true);
}

void AngerMeterView::ShowChargingAnimation()
{
    Play(m_fullAnimation.Get(), false);
    Play(m_chargingAnimation.Get(), true);
}

void AngerMeterView::HideAnimations()
{
    Play(m_fullAnimation.Get(), false);
    Play(m_chargingAnimation.Get(), false);
}

void AngerMeterView::SetPlusShown(bool _shown)
{
    m_plusScale.target = _shown ? 1.0f : 0.0f;
    // Asking for the state the badge is already in marks the run as finished at once; otherwise
    // the mark is cleared, so Update has a way to go.
    m_plusScale.finished = m_plusScale.current == m_plusScale.target;
}

void AngerMeterView::Update(uint32_t _dtMs)
{
    // The scale runs on without a badge image too, so its state does not depend on what the layout
    // holds.
    m_plusScale.Update(float(_dtMs) * kPlusStep);
    if (m_plusImage != nullptr)
        m_plusImage->SetScale(m_plusScale.current);
}

// The meter passes its value divided by the maximum, so 0 is empty and 1 is full. The number is
// kept even when there is no fill image to apply it to.
void AngerMeterView::SetFill(float _fill)
{
    m_fill = _fill;
    if (m_fillShare)
        m_fillShare->SetShare(_fill);
}

void AngerMeterView::SetScale(float _scale)
{
    m_button->SetScale(_scale);
}

void AngerMeterView::SetHint(bool _on)
{
    m_hint = _on;
    Show(m_hintImage, _on);
}

void AngerMeterView::SetEnabled(bool _enabled, int32_t _state)
{
    // The state number is only stored here; whether the button takes touches depends on _enabled
    // alone.
    m_enabled = _enabled;
    m_state = _state;
    m_button->SetTouchEnabled(_enabled);
}

void AngerMeterView::SetHighlight(bool _on)
{
    m_highlight = _on;
    Show(m_highlightImage, _on);
}

bool AngerMeterView::IsHeld() const
{
    // The meter reads this in each Refresh to shrink itself while held.
    return m_button->IsPressed();
}

Engine::Vec2 AngerMeterView::GetTargetPoint() const
{
    // Without a fill image the button's own origin is the target. The world transform includes the
    // current slide and scale, so a caller should ask again after the meter has moved.
    Engine::Node* centre = m_fillImage != nullptr ? static_cast<Engine::Node*>(m_fillImage) : m_button.Get();
    return centre->GetWorldTransform().TransformPoint(Engine::Vec2(0.0f, 0.0f));
}

void AngerMeterView::OnButtonClicked(const Engine::String&)
{
    // The button's name is dropped, because the view has a single button and listeners take no
    // argument.
    m_clicked.Emit();
}

} // namespace Kelvane::Fizzgrove

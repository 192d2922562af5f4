/*
 * Turns a quest panel from a layout into an animated one and runs it through its states. Both
 * constructors reduce their input to a progress, a target and a fraction, and SetupPanel then
 * swaps the placeholder bar and tick for a live progress bar and a star animation. The owner picks
 * each state through SetState, StartWait or StartMove and calls Update every frame. Update reports
 * the end of a state through m_changed but does not leave it, so the signal comes again on each
 * further call until the owner sets another state.
 */
#include "source/game/hud/QuestProgressController.h"

#include "engine/Application/Application.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Timeline/FlashPlayer.h"
#include "source/Questbook/IconMap.h"
#include "source/Questbook/Types.h"
#include "source/common/NumberText.h"
#include "source/game/Characters/FlashPlayerNodeStarWinAnimation.h"
#include "source/game/hud/ProgressBar.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/TextLabel.h"
#include "source/gui/Widget.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr float kPanelPackScale = 4.0f;
// The star reveal's burst is drawn round a summary's 56-pixel star; a smaller tick shrinks it
// with it, where the full burst ran over the buttons below the quest panel.
constexpr float kRevealStarSize = 56.0f;

Engine::Vec3 PanelPositionOf(const Engine::Node* _node)
{
    const Engine::NodeTransform* transform = _node->GetTransform();
    return transform != nullptr ? transform->GetPosition() : Engine::Vec3();
}

Engine::Vec2 SizeOf(Engine::Node* _node)
{
    if (auto* widget = dynamic_cast<Widget*>(_node))
        return widget->GetSize();
    return Engine::Vec2(float(_node->GetWidth()), float(_node->GetHeight()));
}

Engine::TextureDrawer* MakePanelDrawer(uint32_t _texture, const Engine::Vec2& _size)
{
    Engine::TextureDrawer* drawer = Engine::TextureDrawer::Create(_texture, kPanelPackScale, 0, -1, true);
    drawer->SetRect(CentredRect(_size.x, _size.y));
    return drawer;
}

// Takes _node out of the tree and, when its parent is a dialog, out of its list.
void DetachWidget(Engine::Node* _node)
{
    auto* dialog = dynamic_cast<Dialog*>(_node->GetParent());
    if (dialog == nullptr || !dialog->RemoveWidget(_node->GetName()))
        _node->RemoveFromParent();
}

// Moves _node to the end of _panel's children, keeping it alive on the way.
void MoveToEnd(Engine::Node* _panel, Engine::Node* _node)
{
    const Engine::SharedPtr<Engine::Node> kept(_node);
    _node->RemoveFromParent();
    _panel->AddChild(_node);
}

// The icon is looked up by the name of the quest's first function. The result is 0 when the quest
// has no function, or when there is no application or icon map to ask.
uint32_t IconOfQuest(const Questbook::QuestbookObject& _quest)
{
    const Questbook::AtomicFunction* function = _quest.GetFirstFunction();
    const Engine::Application* application = Engine::Application::s_current;
    const auto* icons = application != nullptr ? application->GetComponent<Questbook::IconMap>() : nullptr;
    return function != nullptr && icons != nullptr ? icons->GetIcon(function->GetName()) : 0;
}

} // namespace

QuestProgressController::QuestProgressController(Engine::Node* _panel, const Questbook::QuestbookObject* _quest,
                                                 const Engine::String& _questText)
    : m_root(_panel), m_quest(_quest)
{
    int32_t current = 0;
    int32_t target = 0;
    _quest->GetProgress(current, target);
    m_target = uint32_t(target);
    // Progress beyond the target is cut to it, so 12 of 10 counts as 10.
    m_progress = uint32_t(current) > m_target ? int32_t(m_target) : current;
    SetupPanel(IconOfQuest(*_quest), 0, Engine::Localization::GetText(_quest->GetTitle()), _questText,
               _quest->IsComplete(), _quest->GetProgressFraction());
}

QuestProgressController::QuestProgressController(Engine::Node* _panel, int32_t _progress, uint32_t _target,
                                                 uint32_t _iconId, uint32_t _fillTexture,
                                                 const Engine::String& _questText, const Engine::String& _description,
                                                 bool _showProgressText)
    : m_root(_panel), m_progress(std::max(_progress, 0)), m_target(_target), m_showProgressText(_showProgressText)
{
    // A target of 0 counts as full, which also avoids the division; otherwise 15 of 60 gives 0.25,
    // and anything past the target stays at 1.
    const float fraction = _target > 0 ? std::min(float(m_progress) / float(_target), 1.0f) : 1.0f;
    SetupPanel(_iconId, _fillTexture, _description, _questText, uint32_t(m_progress) >= _target, fraction);
}

QuestProgressController::~QuestProgressController()
{
    // The panel may have been taken out of the tree by others before this, so the parent is tested
    // first.
    if (m_root && m_root->GetParent() != nullptr)
        m_root->RemoveFromParent();
}

// Maps 0 to 0, 0.5 to 0.5 and 1 to 1, but leaves that range on the way: about -0.057 at 0.1 and
// 1.057 at 0.9. A moving panel therefore first draws back a little and later swings past its end
// before settling.
float QuestProgressController::Ease(float _t)
{
    const float t2 = _t * _t;
    const float t3 = t2 * _t;
    return -1.25f * _t + 7.5f * t2 - 7.5f * t3 + 3.75f * t3 * _t - 1.5f * t3 * t2;
}

// The order matters: the tick and the bar are replaced first, and the icon and then the progress
// label are moved to the end of the panel's children, so both follow whatever the replacements
// added there. Parts the layout lacks are skipped.
void QuestProgressController::SetupPanel(uint32_t _iconId, uint32_t _fillTexture, const Engine::String& _description,
                                         const Engine::String& _questText, bool _complete, float _fraction)
{
    Engine::Node* panel = m_root.Get();
    if (m_quest != nullptr && m_quest->GetDifficulty() == "Easy")
        if (auto* background = dynamic_cast<Image*>(panel->FindDescendant("quest_panel_background")))
            background->SetTexture(kEasyBackground, false);
    if (auto* description = dynamic_cast<TextLabel*>(panel->FindDescendant("text_description"))) {
        if (_description.IsEmpty())
            description->SetVisible(false);
        else
            description->SetText(_description, false);
    }
    if (auto* quest = dynamic_cast<TextLabel*>(panel->FindDescendant("text_quest")))
        quest->SetText(_questText, false);
    SetupTick(_complete);
    SetupBar(_fillTexture, _fraction);
    if (auto* icon = dynamic_cast<Image*>(panel->FindDescendant("icon"))) {
        icon->SetTexture(_iconId, false);
        MoveToEnd(panel, icon);
    }
    m_progressLabel = dynamic_cast<TextLabel*>(panel->FindDescendant("text_progress"));
    if (m_progressLabel) {
        MoveToEnd(panel, m_progressLabel.Get());
        // The count starts at 0 like the bar and climbs with it during kFilling; without progress
        // text the label shows the target alone.
        ShowCount(m_showProgressText ? 0 : -1);
    }
}

void QuestProgressController::SetupTick(bool _complete)
{
    Engine::Node* tick = m_root->FindDescendant("tick");
    if (tick == nullptr || tick->GetParent() == nullptr)
        return;
    // Only a complete quest gets a star. For the others m_completion stays null, which makes
    // SetState refuse kCompleting.
    if (_complete) {
        const Engine::Vec2 size = SizeOf(tick);
        // A tick 28 wide gives a scale of 0.5: the star is made 56 wide and scaled back to 28, and
        // the burst halves with it. A tick wider than 56 keeps scale 1, and so does a width of 0,
        // which must not become the divisor below.
        const float scale = size.x > 0.0f ? std::min(1.0f, size.x / kRevealStarSize) : 1.0f;
        m_completion = new FlashPlayerNodeStarWinAnimation(
            MakePanelDrawer(kTickStar, Engine::Vec2(size.x / scale, size.y / scale)), nullptr);
        m_completion->SetScale(scale);
        m_completion->SetPosition(PanelPositionOf(tick));
        // Hidden until SetState enters kCompleting, which shows and plays it.
        m_completion->SetVisible(false);
        tick->GetParent()->AddChild(m_completion.Get());
    }
    // Detached last, since the star takes its size, position and parent from the tick. It goes for
    // an unfinished quest too, which then shows no tick at all.
    DetachWidget(tick);
}

void QuestProgressController::SetupBar(uint32_t _fillTexture, float _fraction)
{
    Engine::Node* fillWidget = m_root->FindDescendant("fillbar_progress");
    Engine::Node* backWidget = m_root->FindDescendant("fillbar_bg");
    // Leaving here keeps m_bar null, and Update then treats kFilling as finished at once.
    if (fillWidget == nullptr || backWidget == nullptr || backWidget->GetParent() == nullptr)
        return;
    Engine::TextureDrawer* fill = MakePanelDrawer(_fillTexture != 0 ? _fillTexture : kDefaultFill, SizeOf(fillWidget));
    Engine::TextureDrawer* back = MakePanelDrawer(kBarBack, SizeOf(backWidget));
    m_bar = new ProgressBar(fill, back);
    // Read before the fill widget is detached, because the tree may hold the last reference to it.
    const Engine::Vec3 at = PanelPositionOf(fillWidget);
    DetachWidget(fillWidget);
    m_bar->SetPosition(at);
    m_bar->m_sparklesWhenIdle = false;
    m_bar->m_target = 0.0f;
    m_bar->m_speed = kFillSpeed;
    m_bar->SnapToTarget();
    // Set only after the snap to 0, so the bar starts empty and fills up to the fraction during
    // kFilling.
    m_bar->m_target = _fraction;
    // The new bar takes the background widget's place among the children, with its own background
    // drawer as its frame.
    backWidget->GetParent()->ReplaceChild(backWidget, m_bar.Get());
}

// A negative count shows the target alone: with a target of 20, a count of 3 reads "3 / 20" and -1
// reads "20". The label must exist; both callers test it first.
void QuestProgressController::ShowCount(int64_t _count)
{
    const std::string target = FormatNumberWithCommas(int64_t(m_target));
    const std::string text = _count < 0 ? target : FormatNumberWithCommas(_count) + " / " + target;
    m_progressLabel->SetText(Engine::String(text.c_str()), false);
}

// Enters the states that need no further values. Moves and waits are refused here, as they need
// the times and positions that StartMove and StartWait set. On false the current state stays as it
// was.
bool QuestProgressController::SetState(int32_t _state)
{
    switch (_state) {
    case kIdle:
    case kFilling:
        m_state = _state;
        return true;
    case kCompleting:
        if (!m_completion)
            return false;
        m_completion->SetVisible(true);
        m_completion->Play(Engine::kFlashOnce, 0, 0.0f);
        m_state = _state;
        return true;
    default:
        return false;
    }
}

// Accepts kWaiting alone. A wait of 0 ms is reported by the next Update, not from here.
bool QuestProgressController::StartWait(int32_t _state, float _milliseconds)
{
    if (_state != kWaiting)
        return false;
    m_state = _state;
    m_waitElapsed = 0.0f;
    m_waitDuration = _milliseconds;
    return true;
}

// Either direction works the same way; the state only tells listeners which move has ended.
bool QuestProgressController::StartMove(int32_t _state, const Engine::Vec2& _from, const Engine::Vec2& _to)
{
    if (_state != kMovingIn && _state != kMovingOut)
        return false;
    m_state = _state;
    m_moveStart = _from;
    m_moveEnd = _to;
    m_moveElapsed = 0.0f;
    m_moveDuration = kMoveMs;
    return true;
}

void QuestProgressController::Update(float _dtMs)
{
    switch (m_state) {
    case kMovingIn:
    case kMovingOut: {
        m_moveElapsed += _dtMs;
        const float t = std::min(m_moveElapsed / m_moveDuration, 1.0f);
        // Exactly the end at the last step, whatever the rounding of the ease.
        m_root->SetPosition(t >= 1.0f ? m_moveEnd : m_moveStart + (m_moveEnd - m_moveStart) * Ease(t));
        if (t >= 1.0f)
            m_changed.Emit(this, m_state);
        break;
    }
    case kFilling: {
        // A panel without a bar has nothing to fill, so the state ends at once and the owner's
        // sequence goes on.
        if (!m_bar) {
            m_changed.Emit(this, kFilling);
            break;
        }
        m_bar->UpdateFill(uint32_t(_dtMs));
        // Comparing floats for equality works here because the bar's step is clamped to land
        // exactly on its target.
        const bool arrived = m_bar->GetCurrent() == m_bar->m_target;
        // On the way the count is cut to a whole number: 0.37 of 20 is 7.4 and shows 7. On arrival
        // the stored progress is shown instead, as rounding in the product could leave the count
        // one short.
        if (m_showProgressText && m_progressLabel)
            ShowCount(arrived ? int64_t(m_progress) : int64_t(m_bar->GetCurrent() * float(m_target)));
        if (arrived) {
            m_changed.Emit(this, kFilling);
            // The arriving step left the sparkles on. With the bar at its target, this second call
            // moves nothing and only switches them to idle; if a listener has set a new target, it
            // already takes the first step.
            m_bar->UpdateFill(uint32_t(_dtMs));
        }
        break;
    }
    case kCompleting:
        // A star without a player counts as finished, so the state cannot wait for an animation
        // that never runs.
        if (m_completion && (m_completion->GetPlayer() == nullptr || !m_completion->GetPlayer()->IsPlaying()))
            m_changed.Emit(this, kCompleting);
        break;
    case kWaiting:
        m_waitElapsed += _dtMs;
        if (m_waitElapsed >= m_waitDuration)
            m_changed.Emit(this, kWaiting);
        break;
    default:
        break;
    }
}

} // namespace Kelvane::Fizzgrove

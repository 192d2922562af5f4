/*
 * Builds the rows of the quest book from layout dialogs and keeps them current frame by frame. A
 * quest row settles its form once, in its constructor: a completed quest keeps its collect button,
 * an open one keeps its progress widgets, and what the other form needs is removed from the face.
 * Collecting runs from the button's click through the quest book lookup to the player's claim, the
 * reward popup and finally the row's own signal. The social network row instead keeps both of its
 * buttons and switches their visibility when the polled connection state changes.
 */
#include "source/game/hud/QuestWidget.h"

#include "engine/Application/Application.h"
#include "engine/Core/FrameClock.h"
#include "engine/Core/Log.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Graphics/TextureRegion.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/Questbook/Questbook.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/game/hud/MysteryBoxAnimationScreen.h"
#include "source/state/ConnectionManager.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// The progress bar's left end sits up to this many pixels in at small fractions.
constexpr float kSmallBarInset = 3.0f;

// The result goes straight to the Button base constructor, so a layout without the dialog still
// yields a face: an empty one, with the error logged.
Dialog* BuildFace(GUIScene& _layout, const char* _id)
{
    GUIDialog* record = _layout.FindDialog(_id);
    if (!record) {
        Engine::LogError(("quest layout " + std::string(_layout.id.CStr()) + " has no " + _id + " dialog").c_str());
        return new Dialog(_id);
    }
    return Scene::BuildDialog(*record, _layout);
}

void SetLabel(Button& _row, const char* _name, const Engine::String& _text)
{
    if (TextLabel* label = _row.GetTextLabel(_name))
        label->SetText(_text, false);
}

// The type test must precede the cast: a widget of that name but of another class is left
// untouched.
void SetImage(Button& _row, const char* _name, uint32_t _textureId)
{
    Widget* image = _row.GetWidget(_name);
    if (Engine::IsInstanceOf<Image>(image))
        static_cast<Image*>(image)->SetTexture(_textureId, false);
}

void ShowWidget(Button& _row, const char* _name, bool _visible)
{
    if (Widget* widget = _row.GetWidget(_name))
        widget->SetVisible(_visible);
}

} // namespace

QuestWidget::QuestWidget(IQuest* _quest, GUIScene& _layout)
    : Button("challenge_comp", Engine::Vec2(0.0f, 0.0f), BuildFace(_layout, "challenge_comp"), Engine::Vec2(0.0f, 0.0f),
             0)
    , m_quest(_quest)
    , m_animator(new WidgetAnimator(this))
{
    SetLabel(*this, "title", Engine::Localization::GetText(m_quest->GetTitleKey()));
    SetImage(*this, "challenge_icon", m_quest->GetIconId());
    // A zero target amount takes the label off the face instead of showing "0".
    if (m_quest->GetTargetAmount() != 0)
        SetLabel(*this, "target_amount", Engine::String::FromInt(m_quest->GetTargetAmount()));
    else
        GetFace()->RemoveWidget("target_amount");
    SetImage(*this, "reward_icon", m_quest->GetRewardIconId());
    SetLabel(*this, "reward_amount", Engine::String::FromInt(m_quest->GetRewardAmount()));

    if (m_quest->IsCompleted()) {
        for (const char* name : {"progress_amount", "progress_bar", "progress_container"})
            GetFace()->RemoveWidget(name);
        if (Button* collect = static_cast<Button*>(GetWidget("collect_button"));
            Engine::IsInstanceOf<Button>(collect))
            collect->m_clickSignal.Connect({this, &QuestWidget::OnCollect});
        // Returning here keeps the collect button, which the open form below removes.
        return;
    }
    GetFace()->RemoveWidget("collect_button");
    ShowProgress();
}

// The text shows the raw counts while the bar's fraction is clamped, so 15 of 12 reads "15/12"
// beside a full bar.
void QuestWidget::ShowProgress()
{
    SetLabel(*this, "progress_amount",
             Engine::String::FromInt(m_quest->GetCurrentCount()) + "/"
                 + Engine::String::FromInt(m_quest->GetTargetCount()));
    Widget* bar = GetWidget("progress_bar");
    if (!Engine::IsInstanceOf<Image>(bar))
        return;
    auto* image = static_cast<Image*>(bar);
    // No target counts as done rather than dividing by it.
    const int32_t target = m_quest->GetTargetCount();
    const float done = target > 0 ? std::clamp(float(m_quest->GetCurrentCount()) / float(target), 0.0f, 1.0f) : 1.0f;
    // Cut, not squeezed: the picture loses its right part.
    if (const Engine::TextureRegion* region = image->GetDrawer()->GetRegion())
        image->SetCropRight(float(region->GetTexelRight() - region->m_x) * (1.0f - done));
    // Taken before SetRect narrows the image, because the shift below needs the uncut width. With
    // 3 of 12 done, a bar 200 wide gets a rect of 50, and a region 200 texels wide loses 150 on
    // the right.
    const Engine::Rect full = image->GetContentRect();
    const float width = full.maxX - full.minX;
    image->SetRect(CentredRect(width * done, full.maxY - full.minY));
    const Engine::NodeTransform* at = image->GetTransform();
    const float baseX = at ? at->GetPosition().x : 0.0f;
    // The new rect is centred, so the image moves left to keep its left end in place: half the
    // full width back, half the visible width forward, plus the inset. At a quarter of 200 that is
    // -100 + 25 + 2.25, or 72.75 left of the base.
    image->SetPositionX(baseX - width / 2.0f + width * done / 2.0f + std::min(kSmallBarInset * (1.0f - done), kSmallBarInset));
}

// The goal is fixed from the position at the time of the call, not when the delay runs out. A new
// call replaces whatever delay was left.
void QuestWidget::SlideBy(uint32_t _delay, float _offset)
{
    const Engine::NodeTransform* at = GetTransform();
    m_animator->MoveY((at ? at->GetPosition().y : 0.0f) + _offset, kSlideMs);
    m_slideDelayMs = _delay;
}

bool QuestWidget::Update()
{
    // The slide waits out its delay; the rest of the frame already moves it.
    uint32_t frame = uint32_t(Engine::GetFrameDelta());
    // Taking the smaller value keeps the unsigned subtractions from wrapping. With a 40 ms delay
    // and 16 ms frames, the third frame waits 8 ms and hands the other 8 to the animator.
    const uint32_t waited = std::min(frame, m_slideDelayMs);
    m_slideDelayMs -= waited;
    frame -= waited;
    m_animator->Update(frame);
    return true;
}

void QuestWidget::OnCollect(const Engine::String&)
{
    const Engine::Application* application = Engine::Application::s_current;
    const auto* book = application ? application->GetComponent<Questbook::Questbook>() : nullptr;
    // No application, no quest book and no matching entry all end in the same null, so each is
    // logged and leaves the reward unclaimed and the signal silent.
    const Questbook::QuestbookObject* entry = book ? book->FindQuestByHash(m_quest->GetQuestId()) : nullptr;
    if (!entry) {
        Engine::LogError(("quest " + std::to_string(m_quest->GetQuestId()) + " is not in the quest book: nothing collected")
                             .c_str());
        return;
    }
    ProgressLogic::GetInstance().GetPlayer()->ClaimQuestReward(*entry);
    if (auto* screen = Hud::GetInstance().ShowPopup<QuestRewardScreen>(1, false, true, true, false))
        screen->SetReward(entry->GetReward() ? *entry->GetReward() : Questbook::Reward::Empty, false);
    // Emitted last, after the claim, and also when no popup was returned. Nothing here touches the
    // row afterwards.
    m_collectedSignal.Emit(this);
}

FacebookConnectWidget::FacebookConnectWidget(IQuest* _quest, GUIScene& _layout)
    : Button("facebook_comp", Engine::Vec2(0.0f, 0.0f), BuildFace(_layout, "facebook_comp"), Engine::Vec2(0.0f, 0.0f),
             0)
    , m_quest(_quest)
{
    if (Widget* collect = GetWidget("collect_button"); Engine::IsInstanceOf<Button>(collect))
        static_cast<Button*>(collect)->m_clickSignal.Connect({this, &FacebookConnectWidget::OnCollect});
    if (Widget* connect = GetWidget("button_connect_to_facebook"); Engine::IsInstanceOf<Button>(connect))
        static_cast<Button*>(connect)->m_clickSignal.Connect({this, &FacebookConnectWidget::OnConnect});
    UpdateButtons();
    // Records the starting state, so the first Update refreshes the buttons only if the connection
    // has changed since.
    m_loggedIn = ConnectionManager::GetInstance().IsConnected();
    SetLabel(*this, "reward_amount", Engine::String::FromInt(m_quest->GetRewardAmount()));
}

// Exactly one of the two buttons is asked to show, depending on completion and not on the login
// itself.
void FacebookConnectWidget::UpdateButtons()
{
    const bool completed = m_quest->IsCompleted();
    ShowWidget(*this, "button_connect_to_facebook", !completed);
    ShowWidget(*this, "collect_button", completed);
}

bool FacebookConnectWidget::Update()
{
    const bool loggedIn = ConnectionManager::GetInstance().IsConnected();
    // Completion is read again only when the login flips. A quest completed at another moment
    // needs a direct call to UpdateButtons.
    if (loggedIn != m_loggedIn) {
        m_loggedIn = loggedIn;
        UpdateButtons();
    }
    return true;
}

} // namespace Kelvane::Fizzgrove

/*
 * Runs the screens that follow a level, won or lost. SetResult stores the result and draws it
 * through ShowResult if a layout is bound; otherwise OnLayoutLoaded draws it, and subclasses
 * extend ShowResult with their own set-up. From UpdateScreen the win side steps its reveals, score
 * count and quest panels, while the lose side refreshes its advert offer. Much of the game is
 * reached through ISummaryWorld, which may be null, so its users fall back to plain navigation or
 * do nothing. Unloading the layout resets the set-up flags, so the next showing builds its content
 * again.
 */
#include "source/maphud/SummaryScreens.h"

#include "engine/Application/DeviceServices.h"
#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/TextLabel.h"
#include "source/gui/Widget.h"
#include "source/maphud/Hud.h"
#include "source/maphud/PanelWidget.h"
#include "source/maphud/SummaryWorld.h"
#include "source/audio/AudioManager.h"
#include "source/gui/Scene.h"
#include "source/gui/Image.h"
#include "source/maphud/LevelObjectiveText.h"
#include "source/screens/Loading/SpinnerGraphics.h"
#include "source/network/Adverts/AdManager.h"
#include "crosslane/ConnectivityService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Scenegraph/Window.h"
#include "engine/Core/FrameClock.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Core/Platform.h"
#include "engine/Scenegraph/NodeExtents.h"
#include "engine/Timeline/FlashPlayer.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"

#include <algorithm>
#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(SummaryScreenWin);
KELVANE_REGISTER_CLASS(GeneralLoseScreen);

namespace {

constexpr int32_t kGuestChallengeKind = 1;
// The quest panels' slot in "main" and the layout dialogs a panel and the all-done note are built from.
constexpr const char* kQuestSlot = "quest_temp";
constexpr const char* kQuestPanelDialog = "progress_comp";
constexpr const char* kQuestsDoneDialog = "progress_completed";
constexpr uint32_t kContinuePulsePauseMs = 1000;
constexpr int32_t kHeaderPlayMode = 3;
// The heart waits whole in this mode until it plays once from the start.
constexpr int32_t kHeartPlayMode = 5;
constexpr int32_t kHeartBreakMode = 0;
// Where the spinner stands in a retry panel without a "spinner" placeholder.
constexpr float kSpinnerX = 100.0f;
constexpr float kSpinnerY = -30.0f;
constexpr int32_t kTowerLoseKind = 1;
constexpr int32_t kGuestLoseKind = 2;
constexpr const char* kTowerLoseLayout = "screen_challenge_tower_level_failed.json";
constexpr const char* kGuestLoseLayout = "screen_guest_challenge_level_failed.json";
constexpr int32_t kBadgePlayMode = 2;
constexpr int32_t kFlamePlayMode = 5;
// The sound of the score counting up.
constexpr int32_t kCountSound = 162;

// A node without a transform counts as standing at the origin.
Engine::Vec3 NodePosition(Engine::Node& _node)
{
    return _node.GetTransform() != nullptr ? _node.GetTransform()->GetPosition() : Engine::Vec3(0.0f, 0.0f, 0.0f);
}
constexpr const char* kGuestChallengeLayoutName = "screen_guest_challenge_level_win.json";
constexpr int32_t kGuestChallengeScreenId = 42;
constexpr const char* kStarNames[SummaryScreen::kMaxStars] = {"star1", "star2", "star3"};

} // namespace

// Eases out along t^3 + 1 with t running from -1 to 0, so the count starts fast and slows down.
// The duration is in seconds, _ms in milliseconds. Halfway t is -0.5 and the factor 0.875: a
// target of 8000 shows 7000.
void ScoreCountUp::Advance(float _ms)
{
    if (elapsed <= float(duration)) {
        elapsed += _ms / 1000.0f;
        const float t = elapsed / float(duration) - 1.0f;
        // Past the duration t^3 + 1 would overshoot; the count rests on the target.
        current = t >= 0.0f ? target : uint32_t(double(target) * double(t * t * t + 1.0f));
    } else {
        current = target;
    }
}

void SummaryScreen::SetResult(const LevelSummaryResult& _result)
{
    m_result = _result;
    if (IsLayoutBound())
        ShowResult();
}

void SummaryScreen::OnLayoutLoaded()
{
    // The stars must be looked up before ShowResult below, which sets their visibility through
    // m_stars.
    for (int32_t i = 0; i < kMaxStars; ++i)
        m_stars[size_t(i)] = FindInPanel(kStarNames[i]);
    // The third star faces the first.
    if (m_stars[2] != nullptr)
        m_stars[2]->SetScaleX(-1.0f);
    ShowResult();
}

// For widgets the layout is expected to have: a missing one is logged and null returned. Optional
// ones are looked up with FindPanelWidget directly, which stays quiet.
Widget* SummaryScreen::FindInPanel(const char* _name) const
{
    Widget* widget = FindPanelWidget(*this, kPanelName, _name);
    if (widget == nullptr)
        Engine::LogError((std::string(m_layoutName) + ": no widget \"" + _name + "\" in \"" + kPanelName + "\"").c_str());
    return widget;
}

template <typename T>
Button* SummaryScreen::ConnectButton(const char* _name, void (T::*_handler)(const Engine::String&))
{
    auto* button = dynamic_cast<Button*>(FindPanelWidget(*this, kPanelName, _name));
    if (button == nullptr)
        return nullptr;
    T* self = static_cast<T*>(this);
    // ShowResult runs again whenever a result is set on a bound layout. Disconnecting first keeps
    // one press from reaching the handler twice.
    button->m_clickSignal.Disconnect({self, _handler});
    button->m_clickSignal.Connect({self, _handler});
    return button;
}

void SummaryScreen::ShowResult()
{
    SetScoreText(uint32_t(m_result.score));
    for (int32_t i = 0; i < kMaxStars; ++i) {
        // Stars fill from the left: a result of 2 shows star1 and star2 and hides star3.
        if (m_stars[size_t(i)] != nullptr)
            m_stars[size_t(i)]->SetVisible(i < m_result.stars);
    }
    if (Widget* feather = FindPanelWidget(*this, kPanelName, "feather"))
        feather->SetVisible(m_result.featherEarned);
}

void SummaryScreen::SetScoreText(uint32_t _score)
{
    // The label's name is a member because win screens write to a label of their own, made by
    // ReplaceScoreLabel.
    if (auto* label = dynamic_cast<TextLabel*>(FindInPanel(m_scoreLabelName)))
        label->SetText(Engine::String::FromInt(int32_t(_score)), false);
}

void SummaryScreen::LeaveForTheMap()
{
    // The map lives in the screens above this layer: it is asked for by name; the title
    // screen stands in where no map is built.
    if (Hud::GetInstance().ShowScreenByClassName("MapScreen") == nullptr)
        Hud::GetInstance().ShowSignIn();
}

void SummaryScreen::StartLevelAgain()
{
    // A result without a level, or a level that does not start, ends at the sign-in screen, so the
    // player is not left on a dead button.
    if (m_result.level == nullptr || Hud::GetInstance().StartLevel(m_result.level) == nullptr)
        Hud::GetInstance().ShowSignIn();
}

// Kind 1 takes the guest challenge's layout and screen id; any other kind takes the plain win
// screen's.
BaseWinScreen::BaseWinScreen(int32_t _kind)
    : SummaryScreen(_kind == kGuestChallengeKind ? kGuestChallengeLayoutName : SummaryScreenWin::kLayoutName,
                    _kind == kGuestChallengeKind ? kGuestChallengeScreenId : ScreenId::kWin)
{
    m_scoreLabelName = kScoreLabelName;
}

void BaseWinScreen::SetResult(const LevelSummaryResult& _result)
{
    // The count restarts before the base call, since that may draw at once and ShowResult reads
    // m_countUp.current. A negative score is raised to 0, as the conversion to unsigned would turn
    // it into a huge target.
    m_countUp.Restart(uint32_t(std::max(_result.score, 0)));
    Hud::GetInstance().SetAfterWin(true);
    SummaryScreen::SetResult(_result);
}

bool BaseWinScreen::IsTransitioning()
{
    // Without the hook s_canShowScreen no transition is assumed, and presses act at once.
    return s_canShowScreen != nullptr && !s_canShowScreen();
}

void BaseWinScreen::ShowResult()
{
    ConnectButton(BaseWinScreen::kTryAgainButton, &BaseWinScreen::OnTryAgainClicked);
    ConnectButton(BaseWinScreen::kContinueButton, &BaseWinScreen::OnContinueClicked);
    // The order matters: the score label must exist before the base class writes to it, and the
    // base class must set the visibility of stars and feather before QueueReveal hides the earned
    // ones. The full score written by the base class is replaced at the end by the count's current
    // value.
    ReplaceScoreLabel();
    SummaryScreen::ShowResult();
    if (auto* main = dynamic_cast<Dialog*>(GetLayout()->FindWidget(kPanelName)))
        main->SetLabelText("text_level_name",
                           m_result.hardLevel ? Engine::Localization::GetText("Hard Level")
                                              : Engine::Localization::GetText(
                                                  "LEVEL %s", Engine::String::FromInt(int32_t(m_result.levelNumber))));
    // Reveals queued by an earlier ShowResult on this layout are dropped first, or each star would
    // be revealed twice.
    ClearReveals();
    if (ISummaryWorld* world = ISummaryWorld::Get()) {
        // The count of stars is capped at the size of m_stars. Three stars queue kStarArt,
        // kSecondStarArt and a mirrored kStarArt. Without a world nothing is queued, and the stars
        // stay plainly visible.
        for (int32_t i = 0; i < std::min(m_result.stars, int32_t(kMaxStars)); ++i) {
            if (Widget* star = m_stars[size_t(i)])
                QueueReveal(*world, *star, i == 1 ? kSecondStarArt : kStarArt, i == 2);
        }
        Widget* feather = FindPanelWidget(*this, kPanelName, "feather");
        if (feather != nullptr && m_result.featherEarned)
            QueueReveal(*world, *feather, kFeatherArt, false);
    }
    SetScoreText(m_countUp.current);
}

void BaseWinScreen::ReplaceScoreLabel()
{
    auto* main = GetLayout() != nullptr ? dynamic_cast<Dialog*>(GetLayout()->FindWidget(kPanelName)) : nullptr;
    Widget* placeholder = main != nullptr ? main->FindWidget(kLayoutScoreLabel) : nullptr;
    // No placeholder means there is nothing to replace, and the layout is left as it is.
    if (placeholder == nullptr)
        return;
    // Position and colour are copied before RemoveWidget, as the placeholder may not outlive its
    // removal.
    const Engine::Vec3 at = NodePosition(*placeholder);
    // The score font is drawn white: the layout's colour keeps it readable on the light panel.
    auto* layoutLabel = dynamic_cast<TextLabel*>(placeholder);
    const Engine::Colour colour = layoutLabel != nullptr ? layoutLabel->GetColour() : Engine::Colour::White();
    main->RemoveWidget(kLayoutScoreLabel);
    auto* label = new TextLabel(kScoreLabelName, "0", kScoreFont, TextLabel::kCentre);
    label->SetPosition(Engine::Vec2(at.x, at.y));
    label->SetColour(colour);
    main->AddWidget(label);
}

void BaseWinScreen::QueueReveal(ISummaryWorld& _world, Widget& _widget, uint32_t _artId, bool _mirrored)
{
    // The reveal is made to the widget's size and put at its place, but not yet attached:
    // StepRevealsAndCount adds it to the panel when its turn comes. Until then neither it nor the
    // hidden widget is seen.
    Engine::SharedPtr<Engine::FlashPlayerNode> reveal(_world.MakeStarReveal(_artId, _widget.GetSize(), this));
    reveal->SetPosition(NodePosition(_widget));
    // The third star faces the first.
    if (_mirrored)
        reveal->SetScaleX(-1.0f);
    _widget.SetVisible(false);
    m_reveals.push_back(reveal);
}

void BaseWinScreen::ClearReveals()
{
    for (const auto& reveal : m_reveals)
        reveal->RemoveFromParent();
    m_reveals.clear();
    // The index goes back with the list; left alone, it would skip the first reveals of the next
    // result.
    m_nextReveal = 0;
}

void BaseWinScreen::UpdateScreen(uint32_t _frameTime)
{
    SummaryScreen::UpdateScreen(_frameTime);
    // Reveals, count and content stand still during a transition. A press kept in the meantime is
    // carried out on the first frame after it, and the frame ends there, since OnContinue may lead
    // away from this screen.
    if (IsTransitioning())
        return;
    if (m_continuePending) {
        m_continuePending = false;
        OnContinue();
        return;
    }
    if (IsLayoutBound())
        StepRevealsAndCount(_frameTime);
    UpdateContent(_frameTime);
}

void BaseWinScreen::StepRevealsAndCount(uint32_t _frameTime)
{
    // Only the front reveal plays, so each starts when the one before has stopped.
    if (m_nextReveal < m_reveals.size()) {
        Engine::FlashPlayerNode& front = *m_reveals[m_nextReveal];
        Engine::Node* main = GetLayout() != nullptr ? GetLayout()->FindWidget(kPanelName) : nullptr;
        // A reveal without a parent has not begun: it is attached and played. On later frames it
        // is watched until its player stops. One without a player, or without a panel to go into,
        // is passed over, so the queue cannot get stuck on it.
        if (front.GetParent() == nullptr && main != nullptr) {
            main->AddChild(&front);
            front.Play(Engine::kFlashOnce, 0, 0.0f);
        } else if (front.GetPlayer() == nullptr || !front.GetPlayer()->IsPlaying()) {
            ++m_nextReveal;
        }
    }
    if (m_countUp.IsDone()) {
        AudioManager::GetInstance().StopSound(kCountSound);
    } else {
        // The count runs at twice the frame time: a duration of 2 would be over in about one
        // second.
        m_countUp.Advance(2.0f * float(_frameTime));
        SetScoreText(m_countUp.current);
    }
}

void BaseWinScreen::OnRevealFinished(Engine::Node* _reveal)
{
    if (ISummaryWorld* world = ISummaryWorld::Get())
        world->AddPopBurst(_reveal);
}

void BaseWinScreen::OnContinueClicked(const Engine::String&)
{
    // During a transition the press waits for its end; pressing again adds nothing.
    if (IsTransitioning())
        m_continuePending = true;
    else
        OnContinue();
}

bool BaseWinScreen::HandleBack()
{
    OnContinueClicked(Engine::String::Empty);
    return true;
}

// Bounds of a node and all below it, in the node's own coordinates. Without rectangular extents
// the start is an empty rectangle at the origin, so the origin is part of the result: a 10 by 10
// child at (20, 5) gives 0, 0 to 30, 15.
Engine::Rect GetNodeTreeBounds(Engine::Node& _node)
{
    Engine::Rect rect{0.0f, 0.0f, 0.0f, 0.0f};
    if (auto* extents = dynamic_cast<Engine::RectangularExtents*>(_node.GetExtents()))
        rect = extents->GetRect();
    for (Engine::Node* child = _node.GetFirstChild(); child != nullptr; child = child->GetNextSibling()) {
        const Engine::Rect inner = GetNodeTreeBounds(*child);
        const Engine::Mtx44& local = child->GetLocalMatrix();
        // Two opposite corners are enough for children that are moved or scaled; taking both
        // minimum and maximum of each also covers mirrored ones, whose corners swap sides.
        for (const Engine::Vec2& corner : {Engine::Vec2(inner.minX, inner.minY), Engine::Vec2(inner.maxX, inner.maxY)}) {
            const Engine::Vec2 p = local.TransformPoint(corner);
            rect.minX = std::min(rect.minX, p.x);
            rect.minY = std::min(rect.minY, p.y);
            rect.maxX = std::max(rect.maxX, p.x);
            rect.maxY = std::max(rect.maxY, p.y);
        }
    }
    return rect;
}

void QuestDisplayScreen::AddPanel(std::unique_ptr<ISummaryQuestPanel> _panel)
{
    // The callback holds this screen's pointer, so a panel must not be stepped after the screen is
    // gone. m_panels owns the panels.
    _panel->SetChangedCallback(
        [this](ISummaryQuestPanel* _changed, int32_t _code) { OnQuestPanelChanged(_changed, _code); });
    m_panels.push_back(std::move(_panel));
}

void QuestDisplayScreen::UpdateQuestPanels(uint32_t _dt)
{
    // A callback may start the next panel's move; the list itself does not change here.
    for (size_t i = 0; i < m_panels.size(); ++i)
        m_panels[i]->Update(float(_dt));
}

// Chains a panel's steps: move in, fill, complete, wait, move out. The code is the step that has
// just ended, and the next one is set on the same panel. The end of a wait also starts the panel
// that follows, so the two slide together.
void QuestDisplayScreen::OnQuestPanelChanged(ISummaryQuestPanel* _panel, int32_t _code)
{
    switch (_code) {
    case ISummaryQuestPanel::kMovingIn: _panel->SetState(ISummaryQuestPanel::kFilling); break;
    case ISummaryQuestPanel::kFilling:
        // A panel that cannot complete refuses the state and falls through to the wait, so an
        // unmet quest skips the completion step.
        if (_panel->SetState(ISummaryQuestPanel::kCompleting))
            break;
        [[fallthrough]];
    case ISummaryQuestPanel::kCompleting: _panel->StartWait(ISummaryQuestPanel::kWaiting, float(kPanelWaitMs)); break;
    case ISummaryQuestPanel::kWaiting: {
        size_t index = 0;
        while (index < m_panels.size() && m_panels[index].get() != _panel)
            ++index;
        // The last panel has no successor and rests in the centre: of three, index 2 gives 3 >= 3.
        // A panel not found in the list ends here too.
        if (index + 1 >= m_panels.size()) {
            _panel->SetState(ISummaryQuestPanel::kIdle);
            break;
        }
        _panel->StartMove(ISummaryQuestPanel::kMovingOut, m_centre, m_right);
        ISummaryQuestPanel& next = *m_panels[index + 1];
        if (Dialog* parent = GetQuestParent(); parent != nullptr && next.GetRootNode() != nullptr) {
            // The next panel is put at its starting place before it is attached, so it does not
            // appear elsewhere first.
            next.GetRootNode()->SetPosition(m_left);
            parent->AddChild(next.GetRootNode());
        }
        next.StartMove(ISummaryQuestPanel::kMovingIn, m_left, m_centre);
        break;
    }
    // The panel keeps reporting a finished step until it is given another.
    case ISummaryQuestPanel::kMovingOut: _panel->SetState(ISummaryQuestPanel::kIdle); break;
    default: break;
    }
}

void SummaryScreenWin::SetUpQuestPositions(Dialog& _dialog)
{
    Widget* slot = _dialog.FindWidget(kQuestSlot);
    if (slot == nullptr)
        return;
    // Place and size are read while the slot is still in the layout. A slot at (320, 400)
    // measuring 200 by 100 gives the centre (220, 350) and the left place (-250, 350), from where
    // a panel of that width ends 50 short of the screen's edge.
    const Engine::Vec3 p = NodePosition(*slot);
    const Engine::Rect bounds = GetNodeTreeBounds(*slot);
    const float w = bounds.maxX - bounds.minX;
    const float h = bounds.maxY - bounds.minY;
    m_centre = Engine::Vec2(p.x - w / 2.0f, p.y - h / 2.0f);
    m_left = Engine::Vec2(-50.0f - w, m_centre.y);
    m_right = Engine::Vec2(float(Engine::GetScreenWidth()) + 50.0f, m_centre.y);
    // This reference keeps the slot alive while it is detached; it may be the last one, and it
    // ends with the method.
    Engine::SharedPtr<Widget> keep(slot);
    slot->RemoveFromParent();
}

Dialog* SummaryScreenWin::GetQuestParent() const { return GetLayout(); }

void SummaryScreenWin::CreateQuestPanels()
{
    Scene* root = GetLayout();
    ISummaryWorld* world = ISummaryWorld::Get();
    // Without a world no panels are made, and AddQuestPanels then shows the all-done note.
    if (world == nullptr || root == nullptr)
        return;
    for (const QuestPanelData& data : world->GetQuestPanels(m_result)) {
        if (Dialog* panel = root->CreateDialog(kQuestPanelDialog))
            AddPanel(world->MakeQuestPanel(panel, data));
    }
}

void SummaryScreenWin::AddQuestPanels()
{
    Scene* root = GetLayout();
    CreateQuestPanels();
    if (root == nullptr)
        return;
    if (!m_panels.empty()) {
        // The first panel skips the move in: it stands in the centre and fills at once. The others
        // stay out of the tree until OnQuestPanelChanged brings them in. A panel without a root
        // node still gets its state, so the chain goes on.
        if (Engine::Node* first = m_panels.front()->GetRootNode()) {
            first->SetPosition(m_centre);
            root->AddChild(first);
        }
        m_panels.front()->SetState(ISummaryQuestPanel::kFilling);
        return;
    }
    if (Dialog* done = root->CreateDialog(kQuestsDoneDialog)) {
        done->SetPosition(m_centre);
        root->AddWidget(done);
    }
}

void SummaryScreenWin::SetUpBadges(Dialog& _main)
{
    Scene* root = GetLayout();
    ISummaryWorld* world = ISummaryWorld::Get();
    m_badge = nullptr;
    m_flame = nullptr;
    if (Widget* badge = _main.FindWidget("high_score_badge")) {
        const Engine::Vec3 at = NodePosition(*badge);
        // The placeholder goes whether or not a badge follows; its position was copied beforehand.
        _main.RemoveWidget("high_score_badge");
        // A level blast is judged here by its score, where equalling the best is enough: 5000
        // against 5000 earns the badge. Other levels bring their own flag. The score is raised to
        // 0 before the unsigned comparison.
        const bool best = m_result.IsLevelBlast() ? uint32_t(std::max(m_result.score, 0)) >= m_result.levelBlastBestScore
                                                  : m_result.newHighScore;
        if (best && world != nullptr) {
            m_badge = world->MakeTimelineNode(kHighScoreBadge, kBadgePlayMode);
            if (m_badge != nullptr) {
                m_badge->SetPosition(at);
                _main.AddChild(m_badge);
            }
        }
    }
    auto* normal = dynamic_cast<Dialog*>(root->FindWidget("normal_level"));
    auto* hard = dynamic_cast<Dialog*>(root->FindWidget("hard_level"));
    // One of the two headers has to go, as the layout can hold both: a normal level loses
    // "hard_level", a hard one "normal_level".
    if (!m_result.hardLevel) {
        if (hard != nullptr)
            root->RemoveWidget("hard_level");
        return;
    }
    if (normal != nullptr)
        root->RemoveWidget("normal_level");
    if (hard == nullptr)
        return;
    if (Widget* dud = hard->FindWidget("flaming_dud")) {
        const Engine::Vec3 at = NodePosition(*dud);
        hard->RemoveWidget("flaming_dud");
        if (world != nullptr && (m_flame = world->MakeTimelineNode(kHardLevelFlame, kFlamePlayMode)) != nullptr) {
            m_flame->SetPosition(at);
            hard->AddChild(m_flame);
        }
    }
}

void SummaryScreenWin::SetUpContent(Dialog& _main)
{
    ISummaryWorld* world = ISummaryWorld::Get();
    if (world != nullptr)
        world->SetOriginScreenName("summary_win_screen");
    // Marks the content as made, so a further ShowResult on this layout does not update the record
    // or add the panels a second time.
    m_released = false;
    if (Button* button = dynamic_cast<Button*>(_main.FindWidget(kContinueButton)))
        Hud::AttachSquashPulse(button, kContinuePulsePauseMs);
    if (m_result.IsLevelBlast()) {
        // Replaces the level line that BaseWinScreen::ShowResult has just written.
        _main.SetLabelText("text_level_name", Engine::Localization::GetText("Ravid Ivivod"));
        if (Widget* slot = _main.FindWidget(kQuestSlot))
            slot->SetVisible(false);
    }
    Hud::GetInstance().SetLeaderboardLevel(int32_t(m_result.levelNumber));
    // Stays 0 for a level blast, or without a world or level; OnContinue hands the value on to
    // ContinueAfterWin.
    m_levelRecord = 0;
    if (!m_result.IsLevelBlast() && world != nullptr && m_result.level != nullptr)
        m_levelRecord = world->UpdateLevelRecord(m_result);
    // The positions must come before the panels, because AddQuestPanels places the first one at
    // m_centre.
    SetUpQuestPositions(_main);
    AddQuestPanels();
    SetUpBadges(_main);
}

void SummaryScreenWin::ShowResult()
{
    BaseWinScreen::ShowResult();
    // Each result drawn gets one new try at an interstitial.
    m_interstitialTried = false;
    auto* main = dynamic_cast<Dialog*>(GetLayout()->FindWidget(kPanelName));
    if (main == nullptr)
        return;
    // The record, the panels and the marks are made once per showing.
    if (m_released)
        SetUpContent(*main);
}

void SummaryScreenWin::UpdateContent(uint32_t _frameTime)
{
    if (m_requestStoreReview) {
        m_requestStoreReview = false;
        Engine::DisplayRateApp();
    }
    UpdateQuestPanels(_frameTime);
}

void SummaryScreenWin::OnTryAgainPressed()
{
    // While the request for a store review is pending, the press is dropped; UpdateContent clears
    // the request on its next step.
    if (m_requestStoreReview)
        return;
    ISummaryWorld* world = ISummaryWorld::Get();
    if (world == nullptr) {
        StartLevelAgain();
        return;
    }
    if (world->HasLivesToPlay())
        world->ShowLevelInfo(m_result, false, false);
    else
        world->ShowPurchaseLives();
}

void SummaryScreenWin::OnContinue()
{
    // The first press tries an interstitial. If one is shown, the method stops here and its
    // callback goes on through ContinueWhenSettled; if not, the same press continues below. The
    // flag is set first, so the next call goes straight on.
    if (!m_interstitialTried) {
        m_interstitialTried = true;
        // The callback may come after the layout has gone. It holds a weak reference to m_alive,
        // which OnLayoutUnloaded replaces; the old one then counts as expired and the callback
        // does nothing.
        const std::weak_ptr<bool> alive = m_alive;
        ISummaryWorld* world = ISummaryWorld::Get();
        if (world != nullptr && world->ShowInterstitial([this, alive] {
                if (!alive.expired())
                    ContinueWhenSettled();
            }))
            return;
    }
    if (m_requestStoreReview)
        return;
    ++m_continues;
    if (ISummaryWorld* world = ISummaryWorld::Get(); world != nullptr && m_result.level != nullptr)
        world->ContinueAfterWin(m_result, m_levelRecord);
    else
        LeaveForTheMap();
}

void SummaryScreenWin::OnLayoutUnloaded()
{
    AudioManager::GetInstance().StopMusic();
    // An advert closing after this leads nowhere.
    m_alive = std::make_shared<bool>(true);
    // The release runs once per showing. Setting m_released is also what lets the next ShowResult
    // call SetUpContent. Badge and flame were attached to the layout's dialogs, so just the
    // pointers are cleared here.
    if (m_released)
        return;
    m_released = true;
    ReleasePanels();
    m_badge = nullptr;
    m_flame = nullptr;
}

// Kind 1 takes the tower's layout, kind 2 the guest challenge's, any other the plain one; all
// three share the screen id kLose.
BaseSummaryScreenLose::BaseSummaryScreenLose(int32_t _kind)
    : SummaryScreen(_kind == kTowerLoseKind     ? kTowerLoseLayout
                    : _kind == kGuestLoseKind ? kGuestLoseLayout
                                              : kLayoutName,
                    ScreenId::kLose)
{
}

void BaseSummaryScreenLose::ShowResult()
{
    SummaryScreen::ShowResult();
    // A lost level earns no stars whatever its score reached: gold stars here read as a win.
    for (Widget* star : m_stars) {
        if (star != nullptr)
            star->SetVisible(false);
    }
    // Drawing a result again on the same layout repeats the texts and stars, but not the set-up;
    // OnLayoutUnloaded clears the flag for the next layout.
    if (!m_setUp)
        SetUpOnce();
}

void BaseSummaryScreenLose::SetUpOnce()
{
    m_setUp = true;
    ISummaryWorld* world = ISummaryWorld::Get();
    if (world != nullptr)
        world->SetOriginScreenName("summary_lose_screen");
    Scene* root = GetLayout();
    // The background's layout animations play again at every showing.
    if (auto* background = dynamic_cast<Dialog*>(root->FindWidget("background")))
        background->AddIntroAnimators(this);
    // A hard level in the challenge tower keeps no hard header; like a normal level it has
    // "hard_level" removed where the layout holds it.
    if (m_result.hardLevel && !m_result.challengeTower)
        SetUpHardLevelHeader();
    else if (root->FindWidget("hard_level") != nullptr)
        root->RemoveWidget("hard_level");
    auto* main = dynamic_cast<Dialog*>(root->FindWidget(kPanelName));
    if (main == nullptr)
        main = dynamic_cast<Dialog*>(root->FindWidget("content"));
    // A negative objective stands for none and leaves the layout's text.
    if (main != nullptr && main->FindWidget("text_objective") != nullptr && m_result.objective >= 0)
        main->SetLabelText("text_objective", LevelObjectiveText::GetTitle(m_result.objective));
    // Must come before the rest: in GeneralLoseScreen it chooses the panel and fills m_tryAgain,
    // m_booster and the advert panels, which the code below reads.
    SetUpLosePanel();
    if (m_offerMode == eOffer_EventAdvert && m_eventAdvertPanel != nullptr) {
        auto* panel = dynamic_cast<Dialog*>(m_eventAdvertPanel);
        // The two pictures are kept as a pair, as UpdateScreen shows one or the other, depending
        // on whether an advert can be played.
        m_availableArt = panel->FindWidget("button_graphic_available");
        m_unavailableArt = panel->FindWidget("button_graphic_unavailable");
        if (Widget* spinner = panel->FindWidget("spinner"))
            spinner->SetVisible(false);
        if (auto* art = dynamic_cast<Image*>(panel->FindWidget("boost_graphic_video_ad")))
            art->SetTexture(kEventAdvertArt, false);
    } else if (m_offerMode == eOffer_Advert && m_advertPanel != nullptr) {
        auto* panel = dynamic_cast<Dialog*>(m_advertPanel);
        m_availableArt = panel->FindWidget("button_graphic_video_ad");
        m_unavailableArt = panel->FindWidget("button_graphic_unavailable");
        if (Widget* spinner = panel->FindWidget("spinner"))
            spinner->SetVisible(false);
    }
    // Layouts keep the back button in different dialogs: "background" is tried first, then
    // "content", then the main panel, and the first match is connected.
    Button* back = nullptr;
    if (auto* background = dynamic_cast<Dialog*>(root->FindWidget("background")))
        back = dynamic_cast<Button*>(background->FindWidget(kBackButton));
    if (back == nullptr)
        back = dynamic_cast<Button*>(FindPanelWidget(*this, "content", kBackButton));
    if (back == nullptr)
        back = dynamic_cast<Button*>(FindPanelWidget(*this, kPanelName, kBackButton));
    if (back != nullptr) {
        back->m_clickSignal.Disconnect({this, &BaseSummaryScreenLose::OnBackClicked});
        back->m_clickSignal.Connect({this, &BaseSummaryScreenLose::OnBackClicked});
    }
    if (m_tryAgain != nullptr) {
        m_tryAgain->m_clickSignal.Disconnect({this, &BaseSummaryScreenLose::OnTryAgainClicked});
        m_tryAgain->m_clickSignal.Connect({this, &BaseSummaryScreenLose::OnTryAgainClicked});
    }
    if (m_booster != nullptr) {
        m_booster->m_clickSignal.Disconnect({this, &BaseSummaryScreenLose::OnBoosterClicked});
        m_booster->m_clickSignal.Connect({this, &BaseSummaryScreenLose::OnBoosterClicked});
    }
    SetUpSpinner();
    // m_listening prevents a second registration and tells OnLayoutUnloaded that there is one to
    // take back.
    if (auto* results = Engine::Adverts::AdManager::GetAdResultChannel(); results != nullptr && !m_listening) {
        results->AddListener(this, &BaseSummaryScreenLose::OnAdvertReward);
        m_listening = true;
    }
}

void BaseSummaryScreenLose::SetUpSpinner()
{
    // The event offer's own panel holds it in that mode, as that is the panel shown.
    auto* panel = dynamic_cast<Dialog*>(m_offerMode == eOffer_EventAdvert ? m_eventAdvertPanel : m_advertPanel);
    if (panel == nullptr)
        return;
    m_spinner = Engine::SharedPtr<SpinnerGraphics>(new SpinnerGraphics());
    // The hidden placeholder still gives the position; the constants stand in where the panel has
    // none.
    Widget* place = panel->FindWidget("spinner");
    m_spinner->SetPosition(place != nullptr ? NodePosition(*place) : Engine::Vec3(kSpinnerX, kSpinnerY, 0.0f));
    panel->AddChild(m_spinner.Get());
}

void BaseSummaryScreenLose::SetUpHardLevelHeader()
{
    Scene* root = GetLayout();
    auto* hard = dynamic_cast<Dialog*>(root->FindWidget("hard_level"));
    if (root->FindWidget("normal_level") != nullptr)
        root->RemoveWidget("normal_level");
    Widget* header = hard != nullptr ? hard->FindWidget("header_popup") : nullptr;
    ISummaryWorld* world = ISummaryWorld::Get();
    // Without a placeholder or a world no header animation is added, though "normal_level" has
    // already been removed.
    if (header == nullptr || world == nullptr)
        return;
    if (Engine::Node* node = world->MakeTimelineNode(kHardLevelHeader, kHeaderPlayMode)) {
        node->SetPosition(NodePosition(*header));
        hard->AddChild(node);
    }
}

// An advert counts as possible when the manager has one available and the connectivity service
// reports a connection. A missing manager, registry or service counts as a no.
bool BaseSummaryScreenLose::IsAdvertPossible() const
{
    const Engine::Adverts::AdManager* adverts = Engine::Adverts::AdManager::GetInstance();
    auto* registry = Crosslane_Legacy::ServiceManager::GetInstance();
    const auto* link = registry != nullptr ? registry->GetService<Crosslane_Legacy::ConnectivityService>() : nullptr;
    return adverts != nullptr && adverts->IsAdAvailable() && link != nullptr && link->IsConnected();
}

void BaseSummaryScreenLose::SetButtonsActive(bool _active)
{
    if (m_tryAgain != nullptr)
        m_tryAgain->SetActive(_active);
    if (m_booster != nullptr)
        m_booster->SetActive(_active);
}

void BaseSummaryScreenLose::UpdateScreen(uint32_t _frameTime)
{
    SummaryScreen::UpdateScreen(_frameTime);
    if (!IsLayoutBound())
        return;
    if (m_offerMode == eOffer_Advert || m_offerMode == eOffer_EventAdvert) {
        // Asked anew every frame, since connection and adverts can come and go while the popup is
        // open; pictures and booster button follow along.
        const bool available = IsAdvertPossible();
        if (m_unavailableArt != nullptr)
            m_unavailableArt->SetVisible(!available);
        if (m_availableArt != nullptr)
            m_availableArt->SetVisible(available);
        if (m_booster != nullptr)
            m_booster->SetActive(available);
    }
    // The explanation's callback merely sets the flag. The advert starts from here once the router
    // is free, and the flag is cleared first so that it starts once.
    if (m_startAdvertPending && (s_canShowScreen == nullptr || s_canShowScreen())) {
        m_startAdvertPending = false;
        OnWatchAdvertPressed();
    }
    UpdateLosePanel(_frameTime);
}

void BaseSummaryScreenLose::OnTransitionInDone()
{
    SummaryScreen::OnTransitionInDone();
    OnShown();
}

void BaseSummaryScreenLose::OnTryAgainPressed()
{
    ISummaryWorld* world = ISummaryWorld::Get();
    if (world == nullptr) {
        StartLevelAgain();
        return;
    }
    const bool free = GetRetryLifeFlag();
    // A free retry skips the check for lives; without it, an empty stock leads to the purchase
    // popup.
    if (!free && !world->HasLivesToPlay()) {
        world->ShowPurchaseLives();
        return;
    }
    // Locked before anything opens, so a second press cannot start the level twice. After a quit
    // the level starts directly, without the level popup.
    SetButtonsActive(false);
    if (m_playerQuit) {
        RetryLevel(free);
        return;
    }
    // A router busy with a transition opens nothing: the buttons stay usable.
    if (!world->ShowLevelInfo(m_result, true, IsAdvertPossible()))
        SetButtonsActive(true);
}

void BaseSummaryScreenLose::RetryLevel(bool _free)
{
    // Input, spinner and sound are set back before the first return, because OnWatchAdvertPressed
    // may have stopped them. Further down, a player without lives would be left with a dead
    // purchase popup.
    if (Engine::Window* window = Engine::Window::s_instance)
        window->SetInputEnabled(true);
    if (m_spinner.Get() != nullptr)
        m_spinner->Stop();
    AudioManager::GetInstance().Resume();
    ISummaryWorld* world = ISummaryWorld::Get();
    if (world == nullptr) {
        StartLevelAgain();
        return;
    }
    // Checked again here, as the advert results reach this method without passing through
    // OnTryAgainPressed.
    if (!_free && !world->HasLivesToPlay()) {
        world->ShowPurchaseLives();
        return;
    }
    world->RetryLevel(m_result);
}

void BaseSummaryScreenLose::OnWatchAdvertPressed()
{
    ISummaryWorld* world = ISummaryWorld::Get();
    if (world == nullptr)
        return;
    const bool free = GetRetryLifeFlag();
    if (!IsAdvertPossible() || (!world->HasLivesToPlay() && !free)) {
        world->ShowPurchaseLives();
        return;
    }
    // When the explanation opens, this press ends here; its callback asks for the advert later,
    // through m_startAdvertPending and UpdateScreen.
    if (world->ShowFreeBoostExplanation([this] { m_startAdvertPending = true; }))
        return;
    Engine::Adverts::AdManager* adverts = Engine::Adverts::AdManager::GetInstance();
    if (adverts == nullptr) {
        RetryLevel(free);
        return;
    }
    // Sound, input and buttons are touched after the advert has started, so a refusal leaves
    // nothing to undo. RetryLevel turns sound and input on again.
    if (!adverts->ShowRewardedAd()) {
        world->ShowNoAdvertsAvailable();
        return;
    }
    AudioManager::GetInstance().Pause();
    if (Engine::Window* window = Engine::Window::s_instance)
        window->SetInputEnabled(false);
    SetButtonsActive(false);
    if (m_spinner.Get() != nullptr)
        m_spinner->Start();
    world->OnAdvertStarted();
}

void BaseSummaryScreenLose::OnAdvertReward(int32_t _code)
{
    const bool free = GetRetryLifeFlag();
    // Code 1 notes the reward and leaves the rest to a following 3, which grants it if noted and
    // otherwise just retries. Code 2 grants at once. The flag is cleared before each grant, so a 3
    // that follows does not pay the same reward again. Code 0 retries without a reward.
    switch (_code) {
    case 1: m_rewardEarned = true; break;
    case 2:
        m_rewardEarned = false;
        GrantReward();
        break;
    case 3:
        if (m_rewardEarned) {
            m_rewardEarned = false;
            GrantReward();
        } else {
            RetryLevel(free);
        }
        break;
    case 0: RetryLevel(free); break;
    default: break;
    }
}

void BaseSummaryScreenLose::GrantReward()
{
    if (m_offerMode != eOffer_Advert && m_offerMode != eOffer_EventAdvert)
        return;
    // The boost is queued before the level starts again, so the new start takes it.
    if (ISummaryWorld* world = ISummaryWorld::Get())
        world->GrantAdvertBoost(m_offerMode);
    RetryLevel(GetRetryLifeFlag());
}

bool BaseSummaryScreenLose::HandleBack()
{
    if (ISummaryWorld* world = ISummaryWorld::Get())
        world->RequestCloudSync();
    // Leaving is up to the subclass through OnClose; true is returned in every case.
    OnClose();
    return true;
}

void BaseSummaryScreenLose::OnLayoutUnloaded()
{
    // The subclass releases its part first, while the pointers cleared below are still set. They
    // lead into the layout that is going, so none may stay.
    ReleaseLosePanel();
    m_spinner = Engine::SharedPtr<SpinnerGraphics>();
    m_startAdvertPending = false;
    m_tryAgain = nullptr;
    m_booster = nullptr;
    m_advertPanel = nullptr;
    m_eventAdvertPanel = nullptr;
    m_availableArt = nullptr;
    m_unavailableArt = nullptr;
    m_setUp = false;
    m_rewardEarned = true;
    if (m_listening) {
        if (auto* results = Engine::Adverts::AdManager::GetAdResultChannel())
            results->RemoveListener(this, &BaseSummaryScreenLose::OnAdvertReward);
        m_listening = false;
    }
}

void GeneralLoseScreen::SetUpHeart()
{
    auto* main = dynamic_cast<Dialog*>(GetLayout()->FindWidget(kPanelName));
    auto* placeholder = main != nullptr ? dynamic_cast<Image*>(main->FindWidget("placeholder")) : nullptr;
    ISummaryWorld* world = ISummaryWorld::Get();
    if (placeholder == nullptr || world == nullptr)
        return;
    // With unlimited lives the placeholder itself shows a still picture, and no heart is made to
    // break.
    if (world->HasUnlimitedLives()) {
        placeholder->SetVisible(true);
        placeholder->SetTexture(kUnlimitedLives, false);
        return;
    }
    // Posed before it plays: the heart is whole until the popup has opened.
    Engine::Node* heart = world->MakeTimelineNode(kHeartBreak, kHeartPlayMode);
    Engine::Node* parent = placeholder->GetParent();
    if (heart != nullptr && parent != nullptr) {
        const Engine::NodeTransform* transform = placeholder->GetTransform();
        // The heart joins the placeholder's own parent, so the position can be taken over
        // unchanged. It is read before the placeholder is removed below.
        if (transform != nullptr)
            heart->SetPosition(Engine::Vec2(transform->GetPosition().x, transform->GetPosition().y));
        parent->AddChild(heart);
        m_heart = heart;
    } else {
        Engine::LogError("lose summary: the breaking heart is not loaded; its place stays empty");
    }
    main->RemoveWidget("placeholder");
}

void GeneralLoseScreen::OnShown()
{
    // Called once the popup has slid in. Without a heart the cast gives null, and nothing plays.
    if (auto* heart = dynamic_cast<Engine::FlashPlayerNode*>(m_heart))
        heart->Play(kHeartBreakMode, 0, 0.0f);
}

void GeneralLoseScreen::SetUpLosePanel()
{
    SetUpHeart();
    SetUpRetryButtons();
}

void GeneralLoseScreen::SetUpRetryButtons()
{
    Scene* root = GetLayout();
    for (const char* name : {"level_blast", "win_streak"}) {
        if (Widget* node = root->FindWidget(name))
            node->SetVisible(false);
    }
    Widget* plain = root->FindWidget("retry_dialog");
    m_advertPanel = root->FindWidget("retry_with_ad");
    m_eventAdvertPanel = root->FindWidget("retry_with_event_ad");
    const int32_t offer = GetOfferMode();
    if (ISummaryWorld* world = ISummaryWorld::Get())
        world->SetBoostOfferShown(offer == eOffer_Advert);
    // An advert mode whose panel the layout lacks leaves shown null: the loop below then hides the
    // other panels, and no button is set.
    Widget* shown = offer == eOffer_Advert        ? m_advertPanel
                    : offer == eOffer_EventAdvert ? m_eventAdvertPanel
                                                        : plain;
    for (Widget* panel : {plain, m_advertPanel, m_eventAdvertPanel}) {
        if (panel != nullptr)
            panel->SetVisible(panel == shown);
    }
    auto* dialog = dynamic_cast<Dialog*>(shown);
    if (dialog == nullptr)
        return;
    m_tryAgain = dynamic_cast<Button*>(dialog->FindWidget(kTryAgainButton));
    // The plain panel has a retry button that pulses and no booster, so m_booster is looked up for
    // the advert panels alone.
    if (shown == plain) {
        if (m_tryAgain != nullptr)
            Hud::AttachSquashPulse(m_tryAgain, kContinuePulsePauseMs);
        return;
    }
    m_booster = dynamic_cast<Button*>(dialog->FindWidget("play_with_booster_button"));
}

void GeneralLoseScreen::OnClose()
{
    if (ISummaryWorld* world = ISummaryWorld::Get())
        world->ReturnToMapAfterLoss();
    else
        LeaveForTheMap();
}

} // namespace Kelvane::Fizzgrove

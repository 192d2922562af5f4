/*
 * Runs the popup that asks whether to leave a running level, in a plain form and in tower,
 * guest-bird and win-streak forms. ShowQuitLevelPopup picks the form from the level and the
 * player's events. When the layout loads, the base class finds the buttons, works out from the
 * live game what quitting costs, and shows the heart or the panel for it; a subclass then adds its
 * own part through SetUpVariant. Play on and quit share the m_decided flag, so the first answer
 * wins. Both run the closed callback before the popup or the level goes, because unloading the
 * layout clears that callback.
 */
#include "source/game/QuitLevelScreen.h"

#include "engine/Core/Log.h"
#include "engine/Localization/Localization.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/SpecialEvent/EventChallengeTowerProperties.h"
#include "source/SpecialEvent/EventLevelBlastProperties.h"
#include "source/SpecialEvent/EventSaveDataKinds.h"
#include "source/SpecialEvent/EventSaveDataService.h"
#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/LocalEventProperties.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/LocalGuestBirdManager.h"
#include "source/SpecialEvent/WinStreakManager.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/ChallengeTowerProgressStrip.h"
#include "source/game/Characters/CharacterFlashPlayerNode.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/game/Game.h"
#include "source/game/GameScreen.h"
#include "source/game/GuestBirdProgress.h"
#include "source/game/base/Score.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/ImageFileIcon.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/Hud.h"
#include "source/maphud/WinStreakPanel.h"

#include <cmath>
#include <numbers>
#include <string>

namespace Kelvane::Fizzgrove {


namespace {

// The state index the Level Blast event must have for GetQuitType to return its type; in another
// state the later tests decide.
constexpr int32_t kActiveEventState = 5;
// SetUpContent hides all of these before it shows one, so a panel left visible in a layout can't
// stand beside the chosen one. A panel added to its switch belongs here too.
const char* const kPanels[] = {"level_blast", "meta_game", "unlimited_lives", "win_streak"};
// The gate picture's placeholder while its file loads.
constexpr int32_t kGatePlaceholder = 3;
// The earned stars' tilt and size, first to third.
constexpr float kStarDegrees[] = {15.0f, 0.0f, -15.0f};
// Both tables are indexed by star number minus one, so star 1 gets 15 degrees and scale 0.89, and
// star 2 stands upright at 1.09.
constexpr float kStarScales[] = {0.89f, 1.09f, 0.89f};

const char* QuitLayoutOf(int32_t _variant)
{
    switch (_variant) {
    case QuitLevelScreen::kTowerVariant:
        return QuitLevelScreen::kTowerLayoutName;
    case QuitLevelScreen::kGuestBirdVariant:
        return QuitLevelScreen::kGuestBirdLayoutName;
    // The plain and win-streak variants both land here: the win-streak popup uses the ordinary
    // layout and differs in what its SetUpVariant changes.
    default:
        return QuitLevelScreen::kLayoutName;
    }
}

// Null when the screen under the game id is missing or is no GameScreen. Callers look it up at
// each use instead of keeping the pointer, and test it.
GameScreen* QuitCurrentGameScreen()
{
    return dynamic_cast<GameScreen*>(Hud::GetInstance().FindScreen(Hud::kGameScreenId));
}

Game* QuitCurrentGame()
{
    GameScreen* screen = QuitCurrentGameScreen();
    return screen != nullptr ? screen->GetGame() : nullptr;
}

// Null without a player, without the record, or when the record stored under that name has another
// type.
RemoteWinStreakEventSaveData* QuitWinStreakRecord()
{
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    return player != nullptr ? dynamic_cast<RemoteWinStreakEventSaveData*>(
                                   player->GetEventSaveDataService().FindEventSaveData("Local_Win_Streak"))
                             : nullptr;
}

// Gives null for a null dialog, a missing name or a widget of another type, so one setup path can
// serve layouts that lack some widgets. Together with QuitShow this lets callers skip absent
// parts.
template <typename T>
T* QuitIn(Dialog* _dialog, const char* _name)
{
    return _dialog != nullptr ? dynamic_cast<T*>(_dialog->FindWidget(_name)) : nullptr;
}

void QuitShow(Widget* _widget, bool _visible)
{
    if (_widget != nullptr)
        _widget->SetVisible(_visible);
}

// The Level Blast panel's "image_area_bg" shows the blast level's gate picture, read from its
// file; a layout that draws a plain image there has it replaced in its place and size.
void ShowBlastGate(Dialog* _panel)
{
    const auto* blast = GetCurrentEventAs<EventLevelBlastProperties>("Level_Blast");
    Widget* slot = QuitIn<Widget>(_panel, "image_area_bg");
    if (blast == nullptr || slot == nullptr)
        return;
    auto* picture = dynamic_cast<ImageFileIcon*>(slot);
    // On a later call the lookup finds the ImageFileIcon put in earlier under the same name, and
    // just its file is set again.
    if (picture == nullptr) {
        picture = new ImageFileIcon("image_area_bg");
        const Engine::Vec3 at = slot->GetTransform() != nullptr ? slot->GetTransform()->GetPosition()
                                                                : Engine::Vec3(0.0f, 0.0f, 0.0f);
        // Place and size are copied while the old widget is still in the panel. It is removed
        // before the new one goes in because both carry the same name, by which later lookups find
        // the picture.
        picture->SetPosition(Engine::Vec2(at.x, at.y));
        picture->SetSize(slot->GetSize());
        _panel->RemoveWidget("image_area_bg");
        _panel->AddWidget(picture);
    }
    picture->SetFile(blast->GetGateImagePath(), true, kGatePlaceholder);
}

} // namespace

QuitLevelScreen::QuitLevelScreen(int32_t _variant)
    : GUIScreen(QuitLayoutOf(_variant), uint32_t(ScreenId::kQuit), 0), m_variant(_variant)
{
}

// True when three things hold: the manager is in a state other than -1 and 0, it lists at least
// one earned reward tier, and the player's record has a nonzero count. A streak of 0 has nothing
// to lose and gives false.
bool QuitLevelScreen::IsWinStreakAtStake()
{
    const WinStreakManager* manager = WinStreakManager::Find();
    if (manager == nullptr || manager->GetState() == -1 || manager->GetState() == 0
        || manager->GetEarnedRewardTiers().empty())
        return false;
    const RemoteWinStreakEventSaveData* streak = QuitWinStreakRecord();
    return streak != nullptr && streak->primary_collected != 0;
}

Dialog* QuitLevelScreen::FindPanel(const char* _name) const
{
    return GetLayout() != nullptr ? dynamic_cast<Dialog*>(GetLayout()->FindWidget(_name)) : nullptr;
}

void QuitLevelScreen::OnLayoutLoaded()
{
    // Cleared on each load, so a screen whose layout is loaded again accepts an answer again.
    m_decided = false;
    Dialog* content = FindPanel("main");
    // Layouts differ in the names of the dialog and the buttons. The first name is tried, then the
    // second, and a button found under neither stays null and is left out of the wiring.
    if (content == nullptr)
        content = FindPanel("content");
    if (content == nullptr) {
        Engine::LogError((std::string(QuitLayoutOf(m_variant)) + ": no dialog \"main\" or \"content\"").c_str());
        return;
    }
    m_playOnButton = QuitIn<Button>(content, "button_play_on");
    if (m_playOnButton == nullptr)
        m_playOnButton = QuitIn<Button>(content, "button_continue");
    m_quitButton = QuitIn<Button>(content, "button_yes");
    if (m_quitButton == nullptr)
        m_quitButton = QuitIn<Button>(content, "button_give_up");
    if (m_playOnButton != nullptr) {
        m_playOnButton->m_clickSignal.Connect({static_cast<Engine::Screen*>(this), &Engine::Screen::OnBack});
        Hud::AttachSquashPulse(m_playOnButton, kSquashPauseMs);
    }
    if (m_quitButton != nullptr)
        m_quitButton->m_clickSignal.Connect({this, &QuitLevelScreen::OnQuitClicked});
    if (auto* caption = QuitIn<TextLabel>(content, "text_play_on"))
        caption->SetText(Engine::Localization::GetText("Play on"), false);
    if (auto* caption = QuitIn<TextLabel>(content, "text_quit"))
        caption->SetText(Engine::Localization::GetText("Quit"), false);
    // The general content comes first, so that SetUpVariant has the last word: the win-streak form
    // hides a heart that SetUpContent may have just shown.
    SetUpContent(GetQuitType(), content);
    SetUpVariant(content);
    // Shown without a slide, the screen takes its margin once: the buttons would keep the
    // place they were first drawn at without it.
    GetLayout()->InvalidateSubtreeTransforms();
}

// Undoes OnLayoutLoaded. The signals are disconnected with the same object and method pairs they
// were connected with, while the button pointers are still set. A callback that hasn't run by now
// is dropped, not called.
void QuitLevelScreen::OnLayoutUnloaded()
{
    if (m_playOnButton != nullptr)
        m_playOnButton->m_clickSignal.Disconnect({static_cast<Engine::Screen*>(this), &Engine::Screen::OnBack});
    if (m_quitButton != nullptr)
        m_quitButton->m_clickSignal.Disconnect({this, &QuitLevelScreen::OnQuitClicked});
    m_playOnButton = nullptr;
    m_quitButton = nullptr;
    m_onClosed = {};
    m_heartBreak = nullptr;
    OnVariantUnloaded();
}

// Swaps the still heart for the heart-break animation held at one moment. The animation takes the
// heart's position under the same parent, so it must be read and attached before the heart is
// removed.
void QuitLevelScreen::PoseHeartBreak(Dialog* _content)
{
    Widget* heart = QuitIn<Widget>(_content, "heart_regular");
    if (heart == nullptr || heart->GetParent() == nullptr)
        return;
    Engine::FlashAnimationData* data = FindTimeline(kHeartBreak, "QuitLevelScreen");
    if (data == nullptr) {
        // The heart as it is says the same.
        QuitShow(heart, true);
        return;
    }
    m_heartBreak = Engine::SharedPtr<Engine::FlashPlayerNode>(
        new Engine::FlashPlayerNode(data, Engine::kFlashOnce, nullptr, false));
    m_heartBreak->SetName("heart_break");
    m_heartBreak->SetPosition(heart->GetTransform()->GetPosition());
    m_heartBreak->SetScale(kHeartBreakScale);
    heart->GetParent()->AddChild(m_heartBreak.Get());
    // Starting the timeline at the pose time and stopping it at once leaves a still picture, not a
    // running animation.
    m_heartBreak->Play(Engine::kFlashOnce, 0, kHeartBreakPoseSeconds);
    m_heartBreak->Stop();
    // A dialog is told to remove the heart by name, as it looks its widgets up that way; under
    // another parent the node is simply detached.
    if (auto* owner = dynamic_cast<Dialog*>(heart->GetParent()))
        owner->RemoveWidget("heart_regular");
    else
        heart->RemoveFromParent();
}

// The order of the tests decides when several apply. With unlimited lives active and a streak at
// stake the answer is unlimited lives; an endless game comes before both, and a matching Level
// Blast before everything.
int32_t QuitLevelScreen::GetQuitType()
{
    GameScreen* screen = QuitCurrentGameScreen();
    const MapDescriptionLevel* level = screen != nullptr ? screen->GetLevel() : nullptr;
    EventService* events = EventService::Find();
    const auto* blast = GetCurrentEventAs<EventLevelBlastProperties>("Level_Blast");
    if (blast != nullptr && events != nullptr && events->GetCurrentEvent()->GetStateIndex() == kActiveEventState
        && level != nullptr && !blast->LoseLifeOnFail()) {
        // Map and number must both agree, since the number alone doesn't tell which map a level is
        // on. An active blast for another level falls through to the tests below.
        const MapDescriptionLevel* target = blast->GetBlastLevel();
        if (target != nullptr && target->GetMapId() == level->GetMapId() && target->GetNumber() == level->GetNumber())
            return eQuitType_LevelBlast;
    }
    const Game* game = screen != nullptr ? screen->GetGame() : nullptr;
    if (game != nullptr && game->GetLevelMode() == Game::kModeEndless)
        return eQuitType_Endless;
    TQNPlayer* player = ProgressLogic::GetInstance().GetPlayer();
    if (player != nullptr && player->GetLivesInventory().IsUnlimitedLivesActive())
        return eQuitType_UnlimitedLives;
    if (IsWinStreakAtStake())
        return eQuitType_WinStreak;
    return eQuitType_Life;
}

// Shows what quitting costs for the given type. A lost life is told by the broken heart and leaves
// at once with no panel; the other handled types choose a panel and a caption, which the end of
// the method shows together.
void QuitLevelScreen::SetUpContent(int32_t _type, Dialog* _content)
{
    if (_type == eQuitType_None)
        return;
    for (const char* panel : kPanels)
        QuitShow(FindPanel(panel), false);
    Widget* heart = QuitIn<Widget>(_content, "heart_regular");
    auto* description = QuitIn<TextLabel>(_content, "text_quit_description");
    const char* panel = nullptr;
    const char* caption = nullptr;
    switch (_type) {
    case eQuitType_Life:
        PoseHeartBreak(_content);
        return;
    case eQuitType_UnlimitedLives:
        QuitShow(heart, false);
        QuitShow(description, false);
        panel = "unlimited_lives";
        caption = "Unlimited lives run on";
        break;
    case eQuitType_LevelBlast:
        QuitShow(heart, false);
        if (description != nullptr)
            description->SetText(Engine::Localization::GetText("Beat the Ravid Ivivod"), false);
        panel = "level_blast";
        caption = "The Level Blast ends";
        ShowBlastGate(FindPanel(panel));
        break;
    case eQuitType_Endless:
        QuitShow(heart, true);
        QuitShow(description, false);
        panel = "meta_game";
        caption = "The run ends";
        if (auto* image = QuitIn<Image>(FindPanel(panel), "image_meta_quit"))
            image->SetTexture(kMetaQuitTexture, false);
        break;
    case eQuitType_WinStreak:
        QuitShow(heart, true);
        QuitShow(description, false);
        panel = "win_streak";
        caption = "The streak ends";
        break;
    default:
        return;
    }
    Dialog* shown = FindPanel(panel);
    QuitShow(shown, true);
    if (auto* label = QuitIn<TextLabel>(shown, "text_panel"))
        label->SetText(Engine::Localization::GetText(caption), false);
}

void QuitLevelScreen::SetButtonsActive(bool _active)
{
    if (m_playOnButton != nullptr)
        m_playOnButton->SetActive(_active);
    if (m_quitButton != nullptr)
        m_quitButton->SetActive(_active);
}

// The member is emptied before the call, so the callback runs at most once, and one that sets a
// new callback on this screen doesn't have it wiped afterwards.
void QuitLevelScreen::RunOnClosed()
{
    const ClosedCallback callback = m_onClosed;
    m_onClosed = {};
    if (!callback.IsEmpty())
        callback();
}

// Play on and the back action both end here. The flag and the inactive buttons stop a second tap
// from popping another screen from the stack.
void QuitLevelScreen::OnBack(const Engine::String&)
{
    if (m_decided)
        return;
    m_decided = true;
    SetButtonsActive(false);
    RunOnClosed();
    Hud::GetInstance().PopScreen(true);
}

// The order matters: the quit request is set before the callback runs, the callback runs before
// the popup can unload, and QuitLevel comes last because it may take this screen down. Nothing of
// this object should be used after it.
void QuitLevelScreen::OnQuitPressed()
{
    if (m_decided)
        return;
    m_decided = true;
    SetButtonsActive(false);
    GameScreen* screen = QuitCurrentGameScreen();
    if (screen != nullptr)
        screen->SetQuitRequested(true);
    RunOnClosed();
    Game* game = screen != nullptr ? screen->GetGame() : nullptr;
    // Before a shot the level's end replaces the level screen, and the popup with it.
    if (game == nullptr || game->IsFirstShotFired())
        Hud::GetInstance().PopScreen(true);
    if (game != nullptr)
        game->QuitLevel();
}

ChallengeTowerQuitScreen::ChallengeTowerQuitScreen(int32_t _variant) : QuitLevelScreen(_variant) {}

// Defined here, where ChallengeTowerProgressStrip is a complete type, as deleting the strip
// requires.
ChallengeTowerQuitScreen::~ChallengeTowerQuitScreen() = default;

void ChallengeTowerQuitScreen::SetUpVariant(Dialog* _content)
{
    const GameScreen* screen = QuitCurrentGameScreen();
    const MapDescriptionLevel* level = screen != nullptr ? screen->GetLevel() : nullptr;
    if (auto* number = QuitIn<TextLabel>(_content, "text_level_number"); number != nullptr && level != nullptr)
        number->SetText(Engine::Localization::GetText("Floor") + " " + Engine::String::FromInt(int32_t(level->GetNumber())),
                        false);
    const bool hard = EventChallengeTowerProperties::IsHardMode();
    QuitShow(QuitIn<Widget>(_content, "hard_mode"), hard);
    if (_content == nullptr)
        return;
    // The strip is built on the content dialog, so OnVariantUnloaded drops it when the layout
    // goes. Without a level it is refreshed with floor 0.
    m_progressStrip = std::make_unique<ChallengeTowerProgressStrip>(*_content, hard);
    m_progressStrip->Refresh(false, level != nullptr ? int32_t(level->GetNumber()) : 0);
}

void ChallengeTowerQuitScreen::OnVariantUnloaded()
{
    m_progressStrip.reset();
}

void GuestBirdQuitScreen::SetUpVariant(Dialog* _content)
{
    // Clears the bird and stars of an earlier setup, so that repeating it doesn't add them twice,
    // and sets m_startedStars back to 0 to match the time reset below.
    OnVariantUnloaded();
    if (_content != nullptr) {
        // The tokens of the period so far, and the bird idling in its placeholder.
        const LocalGuestBirdEventSaveData* record = LocalGuestBirdManager::Record();
        GuestBirdProgress::SetUpProgressStars(*_content, record != nullptr ? record->primary_collected : 0);
        const LocalEventService* local = LocalEventService::Find();
        const auto* event = dynamic_cast<const LocalEventGuestBirdProperties*>(
            local != nullptr ? local->GetEvent("Local_Guest_Bird") : nullptr);
        Widget* placeholder = _content->FindWidget("image_guest");
        if (placeholder != nullptr && event != nullptr)
            m_bird = GuestBirdProgress::AddGuestBirdAnimation(*placeholder, event->GetIdleAnimationId(),
                                                              event->GetSummaryScale(), Engine::kFlashLoop);
        else
            Engine::LogError("GuestBirdQuitScreen: no \"image_guest\" or no running guest-bird event; no bird is shown");
    }
    const Game* game = QuitCurrentGame();
    const int32_t earned = game != nullptr && game->GetScore() != nullptr ? game->GetScore()->GetStars() : 0;
    m_elapsedMs = 0;
    for (int32_t i = 1; i <= 3; ++i) {
        Widget* star = _content->FindWidget(("star" + std::to_string(i)).c_str());
        // With 2 stars earned, star1 and star2 are replaced by animations and star3 stays as the
        // layout drew it. A skipped star adds no entry, so m_stars has no gaps for UpdateScreen to
        // step over.
        if (star == nullptr || earned < i || star->GetParent() == nullptr)
            continue;
        star->SetVisible(false);
        Engine::SharedPtr<Engine::FlashPlayerNode> animation(
            new Engine::FlashPlayerNode(GetLoadedTimeline(kStarAnimation), Engine::kFlashLoop, nullptr, false));
        animation->SetPosition(star->GetTransform()->GetPosition());
        animation->SetRotation(Engine::Quaternion(Engine::Vec3(0.0f, 0.0f, 1.0f),
                                                  kStarDegrees[i - 1] * std::numbers::pi_v<float> / 180.0f));
        animation->SetScale(kStarScales[i - 1]);
        star->GetParent()->AddChild(animation.Get());
        m_stars.push_back(animation);
    }
}

// Starts the stars one after another: the first on the first frame with time passed, the second
// once more than one kStarIntervalMs has gone by, the third after more than two. The loop lets one
// long frame start several.
void GuestBirdQuitScreen::UpdateScreen(uint32_t _frameTime)
{
    m_elapsedMs += _frameTime;
    while (m_startedStars < m_stars.size() && m_elapsedMs > uint32_t(m_startedStars) * kStarIntervalMs) {
        m_stars[m_startedStars]->Play(Engine::kFlashLoop, 0, 0.0f);
        ++m_startedStars;
    }
}

// Detaches the bird and stars that still have a parent, then lets go of them. It is also called at
// the start of SetUpVariant, so it must work when nothing has been added yet.
void GuestBirdQuitScreen::OnVariantUnloaded()
{
    if (m_bird != nullptr && m_bird->GetParent() != nullptr)
        m_bird->RemoveFromParent();
    m_bird = nullptr;
    for (const auto& star : m_stars)
        if (star->GetParent() != nullptr)
            star->RemoveFromParent();
    m_stars.clear();
    m_startedStars = 0;
}

void WinStreakQuitScreen::SetUpVariant(Dialog* _content)
{
    QuitShow(QuitIn<Widget>(_content, "heart_regular"), false);
    Dialog* panel = FindPanel("win_streak");
    QuitShow(panel, true);
    const RemoteWinStreakEventSaveData* streak = QuitWinStreakRecord();
    const WinStreakManager* manager = WinStreakManager::Find();
    if (streak != nullptr && manager != nullptr)
        FillWinStreakPanel(panel, int32_t(streak->primary_collected), manager->GetRewardTierIconIds());
}

// The first match wins: a tower level gets the tower popup even with a streak at stake, and the
// guest-bird form likewise goes before the win-streak one. GetQuitType still runs in each form, so
// the cost shown doesn't depend on this choice alone.
QuitLevelScreen* ShowQuitLevelPopup(const MapDescriptionLevel& _level)
{
    Hud& hud = Hud::GetInstance();
    if (_level.GetMapId() == kChallengeTowerMapId)
        return hud.ShowScreenByName<ChallengeTowerQuitScreen>(QuitLevelScreen::kTowerVariant, 1, false, false, true);
    if (Game::IsPlayingWithGuestBird() && _level.IsGuestBirdChallenge())
        return hud.ShowScreenByName<GuestBirdQuitScreen>(QuitLevelScreen::kGuestBirdVariant, 1, false, false, true);
    if (QuitLevelScreen::IsWinStreakAtStake())
        return hud.ShowScreenByName<WinStreakQuitScreen>(QuitLevelScreen::kWinStreakVariant, 1, false, false, true);
    return hud.ShowScreenByName<QuitLevelScreen>(QuitLevelScreen::kPlainVariant, 0, false, false, true);
}

} // namespace Kelvane::Fizzgrove

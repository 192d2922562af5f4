/*
 * Runs the popup that closes a won endless run, from the loading of its layout to the return to
 * the map. Loading fixes the pig total, looks up the widgets, builds the leaderboard and the
 * characters, and hides the layout. The end of the opening transition makes it visible and sets
 * the display state to running, after which the frame update drives the fireworks, the pigs and
 * the count. The leaderboard has its own small state, polled from the same update. Both buttons
 * and the back key end in one handler, which puts the leave off while a transition runs. Unloading
 * drops every pointer into the layout.
 */
#include "source/screens/SummaryScreen/SummaryScreenWinInfiniteLevel.h"

#include "crosslane/ConnectivityService.h"
#include "crosslane/ServiceManager.h"
#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Core/Random.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Spine/SpineGroup.h"
#include "engine/Spine/SpineObject.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/audio/AudioManager.h"
#include "source/game/Game.h"
#include "source/game/GameScreen.h"
#include "source/game/base/GameStats.h"
#include "source/game/effects/FireworkEffect.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/ScrollPane.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/infinite_level/InfiniteLevelLeaderboard.h"
#include "source/infinite_level/InfiniteLevelManager.h"
#include "source/infinite_level/InfiniteLevelUtils.h"
#include "source/maphud/PanelWidget.h"
#include "source/network/Leaderboards/LeaderboardScreenImage.h"
#include "source/screens/InfiniteLevel/InfiniteLevelLeaderboardScreen.h"
#include "source/screens/Loading/SpinnerGraphics.h"
#include "source/screens/Map/MapScreen.h"

#include <string>

namespace Kelvane::Fizzgrove {

KELVANE_REGISTER_CLASS(SummaryScreenWinInfiniteLevel);

namespace {

constexpr int32_t kCountSound = 162;
constexpr uint32_t kContinuePulsePauseMs = 1000;
// The design canvas the fireworks are scattered over.
constexpr int32_t kDesignWidth = 640;
constexpr int32_t kDesignHeight = 960;
// The largest 32-bit signed number as a loop count, so the bird's animation in practice never runs
// out while the popup is open.
constexpr int kBirdLoops = 0x7FFFFFFF;
constexpr int32_t kWeeklyBoardType = 1;
// The pigs about the bird, in the group's units: two on each side, one below.
const Engine::Vec2 kPigPlaces[SummaryScreenWinInfiniteLevel::kPigCount] = {
    {-440.0f, 30.0f}, {-300.0f, 60.0f}, {300.0f, 60.0f}, {440.0f, 30.0f}, {0.0f, 120.0f}};

// A missing service manager or connectivity service counts as offline, which keeps the weekly
// board and its spinner away.
bool IsOnline()
{
    const auto* services = Crosslane_Legacy::ServiceManager::GetInstance();
    const auto* link = services != nullptr ? services->GetService<Crosslane_Legacy::ConnectivityService>() : nullptr;
    return link != nullptr && link->IsConnected();
}

// Without the s_canShowScreen hook there is no transition to wait for, so a leave goes through at
// once.
bool IsTransitioning()
{
    return GUIScreen::s_canShowScreen != nullptr && !GUIScreen::s_canShowScreen();
}

// The pigs the running endless game popped; 0 without one.
uint32_t RunningPigTotal()
{
    auto* screen = dynamic_cast<GameScreen*>(Hud::GetInstance().FindScreen(Hud::kGameScreenId));
    Game* game = screen != nullptr ? screen->GetGame() : nullptr;
    // The clamp comes before the cast because a stat of -1 would turn into 4294967295 as an
    // unsigned number.
    return game != nullptr ? uint32_t(std::max(game->GetStats().GetStat(GameStats::kPigsPopped), 0)) : 0;
}

} // namespace

SummaryScreenWinInfiniteLevel::SummaryScreenWinInfiniteLevel() : GUIScreen(kLayoutName, uint32_t(kScreenId), 0) {}

SummaryScreenWinInfiniteLevel::~SummaryScreenWinInfiniteLevel() = default;

// The order matters: m_client and m_weeklyEnabled have to be set before SetUpBoard, which takes
// the player's rank and the board type from them.
void SummaryScreenWinInfiniteLevel::OnLayoutLoaded()
{
    const uint32_t running = RunningPigTotal();
    // A running game's total wins over the one from SetPigTotal. With 12 popped and an override of
    // 30 the count goes to 12; with no game, or none popped, it goes to 30.
    m_countUp.Restart(running != 0 ? running : m_pigOverride);
    Engine::Application* application = Engine::Application::s_current;
    auto* endless = application != nullptr ? application->GetComponent<InfiniteLevelManager>() : nullptr;
    m_client = endless != nullptr ? &endless->GetLeaderboard() : nullptr;
    m_weeklyEnabled = endless != nullptr && endless->IsWeeklyFeatureEnabled();
    // Asked for here, while the popup is still opening, so that the wait overlaps the transition;
    // UpdateBoard polls the client for the outcome.
    if (m_client != nullptr)
        m_client->RequestLeaderboard("");
    Game::SetOriginScreenName(Engine::String("summary_win_screen"));
    // Arms the reset in OnLayoutUnloaded, which is done once for each load.
    m_released = false;
    m_runningMs = 0.0f;
    Scene* root = GetLayout();
    for (const char* name : {"text_tour", "text_tour_start", "new_tournament"}) {
        if (Widget* hidden = FindPanelWidget(*this, "main", name))
            hidden->SetVisible(false);
    }
    m_particleLayer = root->FindWidget("particle_layer");
    if (auto* back = dynamic_cast<Button*>(FindPanelWidget(*this, "background", "button_back"))) {
        // Disconnecting first keeps the handler connected once if the layout is loaded again; two
        // connections would handle one click twice.
        back->m_clickSignal.Disconnect({this, &SummaryScreenWinInfiniteLevel::OnButton});
        back->m_clickSignal.Connect({this, &SummaryScreenWinInfiniteLevel::OnButton});
    }
    if (auto* next = dynamic_cast<Button*>(FindPanelWidget(*this, "main", "button_continue"))) {
        next->m_clickSignal.Disconnect({this, &SummaryScreenWinInfiniteLevel::OnButton});
        next->m_clickSignal.Connect({this, &SummaryScreenWinInfiniteLevel::OnButton});
        Hud::AttachSquashPulse(next, kContinuePulsePauseMs);
    }
    m_countLabel = ReplaceCountLabel();
    // A count that is finished from the start gets no sound. The flag remembers that the sound is
    // on, so that the end of the count or an unload can stop it.
    if (!m_countUp.IsDone()) {
        m_countingSound = true;
        AudioManager::GetInstance().PlaySound(kCountSound);
    }
    SetUpBoard();
    AddCharacters();
    // m_display keeps its value from the previous showing. One that ended in eDisplay_Running is
    // therefore hidden again here and waits for OnTransitionInDone.
    if (m_display != eDisplay_Hidden)
        SetDisplay(eDisplay_Hidden);
}

TextLabel* SummaryScreenWinInfiniteLevel::ReplaceCountLabel()
{
    Scene* root = GetLayout();
    auto* main = root != nullptr ? dynamic_cast<Dialog*>(root->FindWidget("main")) : nullptr;
    Widget* placeholder = main != nullptr ? main->FindWidget(kLayoutCountLabel) : nullptr;
    // With the placeholder already replaced, the label added earlier is looked up by its name, so
    // no second one is made. Null when there is no "main" dialog, and the count then runs without
    // text.
    if (placeholder == nullptr)
        return main != nullptr ? dynamic_cast<TextLabel*>(main->FindWidget(kCountLabelName)) : nullptr;
    const Engine::NodeTransform* transform = placeholder->GetTransform();
    // The position is copied before RemoveWidget, since the transform belongs to the placeholder
    // and may go with it.
    const Engine::Vec3 at = transform != nullptr ? transform->GetPosition() : Engine::Vec3(0.0f, 0.0f, 0.0f);
    main->RemoveWidget(kLayoutCountLabel);
    auto* label = new TextLabel(kCountLabelName, "0", kCountFontStyle, TextLabel::kCentre);
    label->SetPosition(Engine::Vec2(at.x, at.y));
    label->SetColour(kCountColour);
    main->AddWidget(label);
    return label;
}

void SummaryScreenWinInfiniteLevel::SetUpBoard()
{
    Scene* root = GetLayout();
    Engine::Application* application = Engine::Application::s_current;
    const auto* endless = application != nullptr ? application->GetComponent<InfiniteLevelManager>() : nullptr;
    // Done is the resting state, in which UpdateBoard does nothing. It changes to waiting further
    // down if the weekly board is shown, the device is online and the layout has the pane.
    m_board = eBoard_Done;
    if (endless != nullptr && endless->IsRealWeeklyLeaderboardShown() && IsOnline())
        m_pane = dynamic_cast<ScrollPane*>(root->FindWidget("leaderboard_scrollpane"));
    if (m_pane != nullptr) {
        m_pane->SetVisible(false);
        m_spinner = Engine::SharedPtr<SpinnerGraphics>(new SpinnerGraphics());
        const Engine::NodeTransform* at = m_pane->GetTransform();
        const Engine::Vec3 corner = at != nullptr ? at->GetPosition() : Engine::Vec3();
        // The spinner goes to the middle of the pane's view: a corner at (100, 200) with a view of
        // 400 by 300 gives (300, 350).
        m_spinner->SetPosition(
            Engine::Vec2(corner.x + m_pane->GetViewWidth() / 2.0f, corner.y + m_pane->GetViewHeight() / 2.0f));
        root->AddChild(m_spinner.Get());
        m_spinner->Start();
        m_board = eBoard_Waiting;
    }
    // The board is filled once now with whatever is known, and again by UpdateBoard when the
    // answer is in. Without a client the rank is passed as -1.
    const int32_t rank = m_client != nullptr ? m_client->GetPlayerRank() : -1;
    InfiniteLevelLeaderboardScreen::Populate(root, InfiniteLevelUtils::kCurrentBoard, rank,
                                             m_weeklyEnabled ? kWeeklyBoardType : 0, m_images);
}

// Showing the board needs two things that may come in either order: the client's answer and enough
// running time. Both steps can happen in one call if the time has already passed.
void SummaryScreenWinInfiniteLevel::UpdateBoard()
{
    if (m_board == eBoard_Waiting && m_client != nullptr
        && m_client->GetState() == InfiniteLevelLeaderboard::eProcessing)
        m_board = eBoard_Arrived;
    // The limit itself still waits: at exactly 1000 ms nothing happens, at 1016 ms the board
    // appears. The current frame is not counted yet, because UpdateScreen adds its time after this
    // call.
    if (m_board != eBoard_Arrived || m_runningMs <= kBoardAfterMs)
        return;
    // This state lasts for the rest of this call, and m_board ends at eBoard_Done, so the board is
    // not filled again on later frames.
    m_board = eBoard_Showing;
    const int32_t rank = m_client != nullptr ? m_client->GetPlayerRank() : -1;
    InfiniteLevelLeaderboardScreen::Populate(GetLayout(), InfiniteLevelUtils::kCurrentBoard, rank, kWeeklyBoardType,
                                             m_images);
    if (m_pane != nullptr)
        m_pane->SetVisible(true);
    if (m_spinner)
        m_spinner->Stop();
    m_board = eBoard_Done;
}

void SummaryScreenWinInfiniteLevel::AddCharacters()
{
    Widget* target = FindPanelWidget(*this, "main", "bird_target");
    Engine::Node* parent = target != nullptr ? target->GetParent() : nullptr;
    if (parent == nullptr)
        return;
    m_characters = Engine::SharedPtr<Engine::SpineGroup>(new Engine::SpineGroup());
    m_characters->AddSkeleton(kBird, kBird, Engine::Vec2(0.0f, 0.0f), nullptr, 1.0f);
    Engine::SpineObject* bird = m_characters->GetSkeleton(kBird);
    // The characters are content of a pack that may be missing: the count goes on alone.
    if (bird == nullptr || !bird->IsLoaded() || bird->GetAnimationCount() <= kBirdAnimation) {
        Engine::LogInfo("endless summary: the bird is not loaded; the count shows without the characters");
        // Nothing has joined the scene yet, so dropping the group is enough: bird_target stays
        // visible and m_pigs stays empty.
        m_characters = nullptr;
        return;
    }
    m_characters->SetVisible(true);
    bird->PlayAnimationAdditive(kBirdAnimation, kBirdLoops, {});
    // The group joins the target's own parent, so the target's position can be used for it
    // unchanged; the target is then hidden as a mere marker.
    parent->AddChild(m_characters.Get());
    target->SetVisible(false);
    const Engine::NodeTransform* at = target->GetTransform();
    const Engine::Vec3 position = at != nullptr ? at->GetPosition() : Engine::Vec3();
    m_characters->SetScale(kCharacterScale);
    // Raised by a quarter of the target's height (layout y grows downwards).
    m_characters->SetPosition(Engine::Vec2(position.x, position.y - target->GetSize().y / 4.0f));
    std::vector<std::string> names;
    std::vector<float> scales(kPigCount, kCharacterScale);
    for (size_t i = 0; i < kPigCount; ++i)
        names.push_back("pig" + std::to_string(i + 1));
    m_characters->AddSkeletons(std::vector<std::string>(kPigCount, kPigs), names, kPigPlaces, scales.data(),
                               int32_t(kPigCount));
    // Pigs that did not load are left out, so an index in m_pigs can differ from the place number:
    // without pig2, pig3 has index 1. The pointers are raw and belong with m_characters, so both
    // are cleared together.
    for (const std::string& name : names) {
        Engine::SpineObject* pig = m_characters->GetSkeleton(name);
        if (pig != nullptr && pig->IsLoaded())
            m_pigs.push_back({pig, 0});
    }
}

void SummaryScreenWinInfiniteLevel::UpdatePigs(uint32_t _frameTime)
{
    for (size_t i = 0; i < m_pigs.size(); ++i) {
        Pig& pig = m_pigs[i];
        pig.sinceStartMs += int32_t(_frameTime);
        // A pig is left alone while it is playing and under 800 ms. One that finished early is
        // free at once, and one still playing after 800 ms may be started anew.
        if (pig.skeleton->IsPlaying() && pig.sinceStartMs < kPigRestMs)
            continue;
        // Drawn again every frame, so a free pig waits about three frames on average and the pigs
        // do not start in step.
        if (Engine::CosmeticRandomRange(0, 2) != 0)
            continue;
        pig.sinceStartMs = 0;
        // The animation number is the pig's index in m_pigs, which gives the pigs different
        // animations.
        pig.skeleton->PlayAnimation(int(i), 1, {});
    }
}

// Showing and running look the same, as both make the layout visible; the difference is that
// UpdateScreen moves things in the running state alone.
void SummaryScreenWinInfiniteLevel::SetDisplay(int32_t _state)
{
    if (_state == m_display)
        return;
    m_display = _state;
    if (Scene* root = GetLayout())
        root->SetVisible(_state != eDisplay_Hidden);
}

void SummaryScreenWinInfiniteLevel::OnTransitionInDone()
{
    // The base hands the buttons their touches back once the slide is over.
    GUIScreen::OnTransitionInDone();
    // The layout becomes visible before the first firework is made, and running comes last, so no
    // frame update moves anything until both are done.
    SetDisplay(eDisplay_Showing);
    StartFirework();
    SetDisplay(eDisplay_Running);
}

void SummaryScreenWinInfiniteLevel::StartFirework()
{
    if (m_particleLayer == nullptr)
        return;
    // One draw from 0.0 to 0.9 drives all the varied numbers of a firework together. For e = 0.5
    // they are 7, 500, 17.5 and 1.5.
    const float e = float(Engine::RandomRange(0, 9)) * 0.1f;
    const Engine::Vec2 at(float(Engine::RandomRange(0, kDesignWidth - 1)), float(Engine::RandomRange(0, kDesignHeight - 1)));
    m_fireworks.push_back(std::make_unique<FireworkEffect>(m_particleLayer, at, kFireworkTexture, 5 + int32_t(5.0f * e),
                                                           400 + int32_t(200.0f * e), 0, 10.0f + 15.0f * e, 1.0f + e));
}

void SummaryScreenWinInfiniteLevel::UpdateScreen(uint32_t _frameTime)
{
    // Checked before the display state, so a put-off leave also goes through while the layout is
    // hidden. The return keeps the rest of the update from running once the map has been asked
    // for.
    if (m_leavePending && !IsTransitioning()) {
        m_leavePending = false;
        Leave();
        return;
    }
    // Called before the running check so that an answer arriving during the opening is noted; the
    // board still waits, since m_runningMs does not grow until then.
    UpdateBoard();
    if (m_display != eDisplay_Running)
        return;
    m_runningMs += float(_frameTime);
    for (auto& firework : m_fireworks)
        firework->Update(_frameTime);
    // Finished fireworks go first, then at most one new one starts per frame. If both end
    // together, it takes two frames to have two again.
    std::erase_if(m_fireworks, [](const std::unique_ptr<FireworkEffect>& _firework) { return !_firework->IsActive(); });
    if (m_fireworks.size() < kFireworksKept)
        StartFirework();
    if (!m_countUp.IsDone())
        UpdatePigs(_frameTime);
    // The sound stops on the frame after the count has ended, and the label keeps the final number
    // set on the frame before.
    if (m_countUp.IsDone()) {
        if (m_countingSound)
            AudioManager::GetInstance().StopSound(kCountSound);
        m_countingSound = false;
        return;
    }
    // Time is fed in at double speed: a frame of 16 ms moves the count on by 32.
    m_countUp.Advance(2.0f * float(_frameTime));
    if (m_countLabel != nullptr)
        m_countLabel->SetText(Engine::String::FromInt(int32_t(m_countUp.current)), false);
}

bool SummaryScreenWinInfiniteLevel::HandleBack()
{
    // During a transition the leave waits for its end; pressing again adds nothing.
    if (IsTransitioning())
        m_leavePending = true;
    else
        Leave();
    // True in both cases, so the key press is used up here even when the leave is only put off.
    return true;
}

void SummaryScreenWinInfiniteLevel::Leave()
{
    ++m_leaves;
    // The sync is asked for before the map opens, and skipped when no player is loaded.
    if (ProgressLogic::GetInstance().HasPlayer())
        ProgressLogic::GetInstance().GetPlayer()->RequestCloudSync();
    if (auto* map = Hud::GetInstance().ShowScreen<MapScreen>(0, false, false, true, false))
        map->SetMap(MapScreen::eAction_MetaScreen);
}

void SummaryScreenWinInfiniteLevel::OnLayoutUnloaded()
{
    // The fireworks were built on m_particleLayer, so they go before that pointer is cleared.
    m_fireworks.clear();
    m_countLabel = nullptr;
    m_particleLayer = nullptr;
    // The layout holds the spinner, the pane and the characters and lets them go with itself.
    m_spinner = nullptr;
    m_pane = nullptr;
    m_characters = nullptr;
    m_pigs.clear();
    // Each image gives up its drawer before the list destroys it.
    for (const auto& image : m_images)
        image->SetImageDrawer(nullptr);
    m_images.clear();
    m_client = nullptr;
    // A second unload without a load in between skips this reset. Clearing the pending leave keeps
    // the next showing from closing by itself.
    if (!m_released) {
        m_released = true;
        m_countUp.elapsed = 0.0f;
        m_countUp.current = 0;
        m_leavePending = false;
    }
    // Reached with the sound still on when the player leaves before the count has ended.
    if (m_countingSound) {
        AudioManager::GetInstance().StopSound(kCountSound);
        m_countingSound = false;
    }
    AudioManager::GetInstance().StopMusic();
}

} // namespace Kelvane::Fizzgrove

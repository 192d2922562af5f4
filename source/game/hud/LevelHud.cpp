/*
 * Builds the in-level HUD from the dialogs of one layout scene and passes the level's calls on to
 * the parts that exist. The constructor decides which parts there are; later calls test the part's
 * pointer first, so a missing dialog or an unlimited level turns them into nothing, or into a zero
 * for the getters. The settings object is the exception: it is made on every path and used without
 * a test. Update drives the bars, counters and meters, while UpdateSettings runs the settings
 * alone, so the two can be called independently. Meters come later, through CreateBossMeter and
 * CreateMeterSlot.
 */
#include "source/game/hud/LevelHud.h"

#include "engine/Core/Log.h"
#include "engine/Scenegraph/Node.h"
#include "source/game/hud/BossMeter.h"
#include "source/game/hud/GameCollectionCounter.h"
#include "source/game/hud/GameBottomHudSection.h"
#include "source/game/hud/GameTopHudSection.h"
#include "source/game/hud/ObjectiveMeter.h"
#include "source/gui/HudMeterSlot.h"
#include "source/gui/LayoutMargins.h"
#include "source/audio/AudioManager.h"
#include "source/gui/Scene.h"
#include "source/game/hud/GameScreenSettings.h"
#include "source/game/hud/ShotsLeftCounter.h"
#include "source/game/hud/TimerView.h"

#include <algorithm>
#include <limits>
#include <string>

namespace Kelvane::Fizzgrove {

namespace {

// The one objective type that gets a TimerView; every other value gets the shots counter.
constexpr int32_t kTimedObjective = 1;
const Engine::Vec2 kShotsCounterPosition(250.0f, 885.0f);
const Engine::Colour kBlinkColour(uint8_t(255), uint8_t(0), uint8_t(0), uint8_t(255));
constexpr int32_t kBlinkThreshold = 3;
constexpr int32_t kBlinks = 4;
constexpr int32_t kBlinkToggleMs = 250;
// One update this long finishes a section's slide: the bars stand in place from the start.
constexpr float kSettleMs = 1000.0f;
const Engine::Vec2 kWinStreakCounterPosition(560.0f, 780.0f);
// Below the top bar's left end.
const Engine::Vec2 kCollectionCounterPosition(20.0f, 130.0f);
// Beside the board's right edge, level with the anger meter on the left.
const Engine::Vec2 kObjectiveMeterPosition(605.0f, 700.0f);

// Returns null after logging when the layout or the dialog is missing, and callers then leave out
// that part. Without a layout each call logs its own line.
Engine::Node* BuildDialog(Scene* _layout, const char* _id, Engine::Node* _parent)
{
    Engine::Node* dialog = _layout != nullptr ? _layout->CreateDialog(_id) : nullptr;
    if (dialog == nullptr) {
        Engine::LogError((std::string("HUD layout ") + LevelHud::kLayout + " has no dialog \"" + _id
                          + "\"; the level plays without it")
                             .c_str());
        return nullptr;
    }
    // Holds the dialog while it changes hands. The plain pointer returned below outlives this
    // reference, so the parent has to be keeping the node by then.
    Engine::SharedPtr<Engine::Node> held(dialog);
    _parent->AddChild(dialog);
    return dialog;
}

} // namespace

// The amount takes the low 32 bits and the flags sit above it. 25 shots with feathers give 25 +
// 4294967296 = 4294967321, from which the constructor reads back 25, feathers on and unlimited
// off.
uint64_t LevelHud::PackStart(int64_t _amount, bool _feathers, bool _unlimited)
{
    // A negative amount must not reach the cast: -1 as uint64_t has every bit set and would read
    // back as feathers and unlimited both on. The upper limit keeps the value within int32_t for
    // the constructor.
    const int64_t amount = std::clamp<int64_t>(_amount, 0, std::numeric_limits<int32_t>::max());
    return uint64_t(amount) | (_feathers ? uint64_t(1) << 32 : 0) | (_unlimited ? uint64_t(1) << 40 : 0);
}

LevelHud::LevelHud(Engine::Node* _gameLayer, Engine::Node* _hudLayer, const Score* _score,
                   IGameBottomHudSectionCB* _bottomCallback, int32_t _objectiveType, int32_t _characterId,
                   uint64_t _packedStart)
{
    const int32_t start = int32_t(_packedStart & 0xFFFFFFFFu);
    const bool feathers = (_packedStart >> 32 & 1) != 0;
    const bool unlimited = (_packedStart >> 40 & 1) != 0;
    // With the unlimited bit set both pointers stay null, so SetShotsLeft and SetTimeLeft do
    // nothing and GetShotsShown gives 0.
    if (!unlimited) {
        if (_objectiveType == kTimedObjective) {
            m_timerView = std::make_unique<TimerView>(_hudLayer, start);
        } else {
            m_shotsCounter = std::make_unique<ShotsLeftCounter>(_gameLayer, kShotsCounterPosition, start, 0);
            m_shotsCounter->Setup(kBlinkColour, kBlinkThreshold, kBlinks, kBlinkToggleMs);
            // Stays hidden until the level calls SetShotsCounterVisible(true).
            m_shotsCounter->SetVisible(false);
        }
    }

    // Kept as a member because CreateMeterSlot needs the layout again after construction.
    m_layout = Engine::SharedPtr<Scene>(Scene::Load(kLayout));
    if (Engine::Node* top = BuildDialog(m_layout.Get(), "game_top_hud", _gameLayer)) {
        m_topSection = std::make_unique<GameTopHudSection>(
            top, HudSection::eAnchor_Top, _score,
            feathers ? BirdKinds::GetFeatherMarkers(_characterId) : BirdKinds::FeatherMarkers{});
        m_topSection->Show();
        m_topSection->Update(kSettleMs);
    }
    if (Engine::Node* bottom = BuildDialog(m_layout.Get(), "game_bottom_hud", _gameLayer)) {
        // The margin is taken off before the section is built, so whatever its constructor reads
        // from the node already includes the shift.
        bottom->SetPositionY(HudSection::PositionOf(bottom).y - LayoutMargins(1040.0f).y);
        m_bottomSection =
            std::make_unique<GameBottomHudSection>(bottom, HudSection::eAnchor_Bottom, _bottomCallback, _characterId);
        m_bottomSection->Show();
        m_bottomSection->Update(kSettleMs);
        // The win-streak counter stands above the bar's right end, hidden unless a streak runs.
        if (Engine::Node* counter = m_layout ? m_layout->CreateDialog("game_winstreak_counter_comp") : nullptr) {
            counter->SetVisible(false);
            counter->SetPosition(kWinStreakCounterPosition);
            bottom->AddChild(counter);
            // A plain pointer, good only as long as the bar's node lives. It is set only inside
            // this branch, so it stays null without a bottom bar.
            m_winStreakCounter = counter;
        }
    }

    // The counter stands on the bottom bar: it goes in front of the bar's strip.
    if (m_shotsCounter && m_shotsCounter->GetNode()->GetParent() == _gameLayer) {
        // Keeps a reference through the move, so that taking the node off the layer cannot delete
        // it before it is added again.
        Engine::SharedPtr<Engine::Node> keep(m_shotsCounter->GetNode());
        _gameLayer->RemoveChild(keep.Get());
        _gameLayer->AddChild(keep.Get());
    }

    if (Engine::Node* counter = BuildDialog(m_layout.Get(), "game_collection_counter_comp", _gameLayer)) {
        counter->SetPosition(kCollectionCounterPosition);
        m_collectionCounter = std::make_unique<GameCollectionCounter>(counter);
    }

    // The settings button sits in the bottom-left corner of the 640 x 960 layout, on the bottom bar.
    const Engine::Vec2 margins = LayoutMargins(960.0f);
    Engine::Node* parent = m_bottomSection ? m_bottomSection->GetNode()->GetParent() : _gameLayer;
    const float barY = m_bottomSection ? m_bottomSection->GetShownPosition().y : 0.0f;
    // Made even when the layout is null, because Pause, Resume and the other settings calls rely
    // on it. With margins of (20, 0) and a bar at y 0 it gets the corner (-20, 960) and the size
    // 680 x 960, the layout widened by the margin on both sides.
    m_settings = std::make_unique<GameScreenSettings>(
        m_layout.Get(), parent, Engine::Vec2(-margins.x, 960.0f + barY),
        Engine::Vec2(640.0f + 2.0f * margins.x, 960.0f + 2.0f * margins.y));
}

LevelHud::~LevelHud()
{
    // The slot works on the objective meter's fill meter, so it has to go before the meter does.
    m_meterSlot.reset();
    m_objectiveMeter.reset();
    m_settings.reset();
    m_shotsCounter.reset();
    m_timerView.reset();
    // The nodes are detached while the sections still exist, since GetNode is reached through
    // them. The casts give the two section types the common type the list needs.
    for (HudSection* section : {static_cast<HudSection*>(m_topSection.get()),
                                static_cast<HudSection*>(m_bottomSection.get())}) {
        if (section != nullptr)
            section->GetNode()->RemoveFromParent();
    }
    m_topSection.reset();
    m_bottomSection.reset();
    // Only the node is detached here; the counter object is freed with the remaining members after
    // this body.
    if (m_collectionCounter)
        m_collectionCounter->GetNode()->RemoveFromParent();
}

void LevelHud::Update(uint32_t _dtMs)
{
    if (m_topSection)
        m_topSection->Update(float(_dtMs));
    if (m_bottomSection)
        m_bottomSection->Update(float(_dtMs));
    if (m_shotsCounter)
        m_shotsCounter->Update(_dtMs);
    if (m_timerView)
        m_timerView->Update(_dtMs);
    if (m_bossMeter)
        m_bossMeter->Update(_dtMs);
    if (m_meterSlot) {
        m_meterSlot->Update(_dtMs);
        // Handed over after the slot's update, so that update still worked from the earlier value.
        // It is repeated every frame, which overrides a value set directly through GetMeterSlot.
        m_meterSlot->SetValue(m_meterAmount);
    }
}

// May be called again for a new total: the old slot goes first, then the assignment releases the
// old meter it was built on.
void LevelHud::CreateMeterSlot(Engine::Node* _parent, uint32_t _total)
{
    m_meterSlot.reset();
    m_objectiveMeter = ObjectiveMeter::Create(m_layout.Get(), _parent,
                                              kObjectiveMeterPosition + Engine::Vec2(LayoutMargins(1040.0f).x, 0.0f));
    // No slot is made without a meter, and Update then skips the gauge.
    if (!m_objectiveMeter)
        return;
    m_meterSlot = std::make_unique<HudMeterSlot>(_total, m_objectiveMeter->GetFillMeter());
    // Starts with everything left; otherwise the next Update would hand the slot a stale or zero
    // amount.
    m_meterAmount = _total;
}

// m_meterAmount is left as it is, so the next Update passes on the last amount given to
// SetMeterAmount.
void LevelHud::ResetMeters()
{
    if (m_bossMeter)
        m_bossMeter->Reset();
    if (m_meterSlot)
        m_meterSlot->Reset();
}

void LevelHud::CreateBossMeter(Engine::Node* _parent, uint32_t _interval)
{
    m_bossMeter = std::make_unique<BossMeterController>(_parent, _interval);
}

void LevelHud::SetCollectionCount(int32_t _count)
{
    if (m_collectionCounter)
        m_collectionCounter->SetCount(_count);
}

void LevelHud::SetBossMeterShots(int32_t _shots)
{
    if (m_bossMeter)
        m_bossMeter->SetShotsToTurn(_shots);
}

void LevelHud::UpdateSettings(uint32_t _dtMs)
{
    m_settings->Update(_dtMs);
}

void LevelHud::Pause()
{
    AudioManager::GetInstance().SetGameRunning(false);
    m_settings->Open();
}

bool LevelHud::Resume()
{
    // Writes the value back onto itself without a sound. Without a top bar the getter gives 0 and
    // the setter ignores it.
    SetObjectiveValue(GetObjectiveValue(), false);
    bool resumed = true;
    // An open news popup takes this call for itself: it is dismissed, the menu stays as it is and
    // the result is false. The next call, with no popup left, closes the menu and returns true.
    if (m_settings->HasNewsPopup()) {
        m_settings->DismissNewsPopup();
        resumed = false;
    } else {
        // Not dimmed: a popup paused the level and hid the button.
        if (!m_settings->IsDimmed())
            m_settings->ShowButton();
        m_settings->Close();
    }
    AudioManager::GetInstance().SetGameRunning(true);
    return resumed;
}

// Moves only the button. The menu itself is opened by Pause and closed by Resume.
void LevelHud::CloseSettings()
{
    m_settings->HideButton();
}

void LevelHud::OpenSettings()
{
    m_settings->ShowButton();
}

// The flag is set even without a bottom bar and is not cleared again during the HUD's life.
void LevelHud::DisableControls()
{
    m_controlsDisabled = true;
    if (m_bottomSection)
        m_bottomSection->DisableBoosts();
}

// The flag is stored apart from the bar, so IsRainbowHintOn answers correctly without one.
void LevelHud::SetRainbowHint(bool _on)
{
    m_rainbowHint = _on;
    if (m_bottomSection)
        m_bottomSection->SetRainbowIdle(_on);
}

void LevelHud::PlaceStarMarkers()
{
    if (m_topSection)
        m_topSection->PlaceStarMarkers();
}

void LevelHud::SetUpCollectionCounter(bool _endlessLevel, uint32_t _levelReached)
{
    if (m_collectionCounter)
        m_collectionCounter->SetVisible(GameCollectionCounter::IsShownForLevel(_endlessLevel, _levelReached));
}

void LevelHud::SetUpWinStreakCounter(bool _streakLevel)
{
    if (m_bottomSection && m_winStreakCounter != nullptr)
        m_bottomSection->SetUpWinStreakCounter(m_winStreakCounter, _streakLevel);
}

void LevelHud::SetObjective(uint32_t _iconAsset, int32_t _target, bool _useAnimation)
{
    if (m_topSection)
        m_topSection->SetObjective(_iconAsset, _target, _useAnimation);
}

void LevelHud::SetObjectiveMode(int32_t _mode)
{
    if (m_topSection)
        m_topSection->SetObjectiveMode(_mode);
}

void LevelHud::SetObjectiveValue(int32_t _value, bool _playSound)
{
    if (m_topSection)
        m_topSection->SetObjectiveValue(_value, _playSound);
}

void LevelHud::AddObjectiveValue(int32_t _delta, bool _playSound)
{
    if (m_topSection)
        m_topSection->AddObjectiveValue(_delta, _playSound);
}

// Without a top bar both the value and the target read 0, so a comparison of the two sees them as
// equal.
int32_t LevelHud::GetObjectiveValue() const
{
    return m_topSection ? m_topSection->GetObjectiveValue() : 0;
}

int32_t LevelHud::GetObjectiveTarget() const
{
    return m_topSection ? m_topSection->GetObjectiveTarget() : 0;
}

Engine::Vec2 LevelHud::GetObjectiveIconPosition() const
{
    return m_topSection ? m_topSection->GetObjectiveIconPosition() : Engine::Vec2(0.0f, 0.0f);
}

Engine::Vec2 LevelHud::GetObjectiveIconWorldPosition() const
{
    return m_topSection ? m_topSection->GetObjectiveIconWorldPosition() : Engine::Vec2(0.0f, 0.0f);
}

// At most one of the two exists. For a timer the number passed in is not used.
void LevelHud::ResetShotsCounter(int32_t _shots)
{
    if (m_shotsCounter)
        m_shotsCounter->SetValueNow(_shots);
    else if (m_timerView)
        m_timerView->StopCountUp();
}

void LevelHud::SetShotsLeft(int32_t _shots, bool _animate)
{
    if (m_shotsCounter)
        m_shotsCounter->SetValue(_shots, _animate, false);
}

// A timed or unlimited level also gives 0, so 0 alone does not mean that the shots have run out.
int32_t LevelHud::GetShotsShown() const
{
    return m_shotsCounter ? m_shotsCounter->GetValue() : 0;
}

void LevelHud::SetTimeLeft(int32_t _seconds)
{
    if (m_timerView)
        m_timerView->SetTime(_seconds);
}

void LevelHud::SetShotsCounterVisible(bool _visible)
{
    if (m_shotsCounter)
        m_shotsCounter->SetVisible(_visible);
}

} // namespace Kelvane::Fizzgrove

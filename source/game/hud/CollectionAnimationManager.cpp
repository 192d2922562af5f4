/*
 * Builds and runs the items that fly between the board, the launcher and the screen targets. Each
 * launch method fills a settings record, mostly from Defaults, and passes it through Launch, which
 * puts the new animation into the owned list. Update advances that list, takes out what is no
 * longer active and emits m_finished for it, while arrivals go through CountArrival to m_arrived.
 * The bonus and penalty counters go up at launch but come down at different moments: a bonus on
 * removal, a penalty on arrival.
 */
#include "source/game/hud/CollectionAnimationManager.h"

#include "engine/Core/Platform.h"
#include "engine/Core/Random.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "source/game/actors/CollectionAnimationFlash.h"
#include "source/game/actors/CollectionAnimationSpine.h"
#include "source/game/Characters/PiggyAnimationManager.h"
#include "source/game/Characters/PigPack.h"
#include "source/game/actors/PeepletCollectionAnimations.h"

namespace Kelvane::Fizzgrove {

namespace {

const Engine::Vec2 kLauncher(320.0f, 802.0f);
const Engine::Vec2 kSwapPoint(225.0f, 855.0f);
const Engine::Vec2 kBirdStart(320.0f, 460.0f);
constexpr int32_t kStarItemKind = 5;
constexpr int32_t kPigItemKind = 10;
// The feather item by guest bird, from bird 2 on; 0 for birds without one.
constexpr int32_t kGuestBirdItemKinds[] = {11, 0, 12, 13, 0, 15, 0, 17, 18, 19, 20, 21, 22, 23};
constexpr uint32_t kBatchSpacingMs = 150;
constexpr int32_t kBonusSound = 327;
constexpr int32_t kPenaltySound = 325;
constexpr int32_t kBatchColours[] = {2, 3, 6, 7, 8};

float UIScale()
{
    return Engine::TextureDrawer::GetUIScale();
}

Engine::Vec2 ScreenPoint(float _across, float _down)
{
    return Engine::Vec2(float(Engine::GetScreenWidth()) * _across, float(Engine::GetScreenHeight()) * _down);
}

void SetPhases(CollectionAnimationSettings& _settings, uint32_t _start, uint32_t _flight, uint32_t _end,
               uint32_t _hold = 0)
{
    _settings.phase1Duration = _start;
    _settings.phase2Duration = _flight;
    _settings.phase3Duration = _end;
    _settings.phase4Duration = _hold;
}

} // namespace

CollectionAnimationManager::CollectionAnimationManager(Engine::Node* _layer,
                                                       const CollectionAnimation::CellConverter& _converter,
                                                       const Engine::Vec2& _targetA, const Engine::Vec2& _targetB)
    : m_layer(_layer), m_converter(_converter), m_targetA(_targetA), m_targetB(_targetB)
{
}

CollectionAnimationManager::~CollectionAnimationManager() = default;

// Sets only the flags and the sound. Type, delay, phase times, positions and scales are left to
// the launch method, and one it skips keeps whatever a fresh settings record holds.
CollectionAnimationSettings CollectionAnimationManager::Defaults()
{
    CollectionAnimationSettings settings;
    settings.soundId = -1;
    settings.fadeOut = true;
    settings.curvedPath = true;
    settings.startOnBoard = false;
    settings.endOnBoard = false;
    settings.soundFlag = false;
    settings.showTrail = true;
    return settings;
}

// Takes ownership of _animation. The returned pointer is borrowed and dies at the end of the
// Update that finds the animation inactive, so a caller must not keep it past m_finished. Without
// _reportArrival nothing is connected, and the arrival reaches neither the penalty counter nor
// m_arrived.
CollectionAnimation* CollectionAnimationManager::Launch(CollectionAnimation* _animation, bool _reportArrival)
{
    if (_reportArrival)
        _animation->GetArrivedSignal().Connect({this, &CollectionAnimationManager::OnArrived});
    m_animations.emplace_back(_animation);
    return _animation;
}

CollectionAnimation* CollectionAnimationManager::LaunchFlash(const CollectionAnimationSettings& _settings,
                                                              bool _reportArrival)
{
    return Launch(new CollectionAnimationFlash(m_converter, m_layer, _settings), _reportArrival);
}

void CollectionAnimationManager::Update(uint32_t _dtMs)
{
    // The index and the size read afresh each round stay valid if an arrival handler launches
    // another animation from inside this Update; the newcomer then gets this frame's time as well.
    for (size_t i = 0; i < m_animations.size(); ++i)
        m_animations[i]->Update(_dtMs);
    // Finished animations are moved out before any signal goes out, so a listener may launch new
    // ones without disturbing the erase. They stay alive in this local list until the function
    // returns, which keeps the pointer given to m_finished valid during the call.
    std::vector<std::unique_ptr<CollectionAnimation>> reaped;
    std::erase_if(m_animations, [&reaped](std::unique_ptr<CollectionAnimation>& _animation) {
        if (_animation->IsActive())
            return false;
        reaped.push_back(std::move(_animation));
        return true;
    });
    for (std::unique_ptr<CollectionAnimation>& animation : reaped) {
        // Lowered before the signal, so a listener that reads the bonus count no longer finds this
        // one in it.
        if (animation->GetSettings().type == kBonusKind)
            --m_bonusCount;
        m_finished.Emit(animation.get());
    }
}

void CollectionAnimationManager::OnArrived(CollectionAnimation* _animation)
{
    CountArrival(_animation->GetSettings().type);
}

// Reached from the arrival signal and also directly from LaunchBonusBatch for its first item. The
// penalty count drops before m_arrived is emitted, so listeners see the new value.
void CollectionAnimationManager::CountArrival(int32_t _kind)
{
    if (_kind == kPenaltyKind)
        --m_penaltyCount;
    m_arrived.Emit(_kind);
}

CollectionAnimation* CollectionAnimationManager::LaunchRescued(int32_t _type, const Engine::Vec2& _from,
                                                                int32_t _value, bool _spineCritters)
{
    CollectionAnimationSettings settings = Defaults();
    // Types 16, 17 and 18 become item kinds 1, 2 and 3. Any other type becomes 0, which has no
    // class of its own in the switch below and gets the flash animation even with _spineCritters
    // set.
    settings.type = _type >= 16 && _type <= 18 ? _type - 15 : 0;
    settings.value = _value;
    settings.startPosition = _from;
    // The spine critters leave at once on a 250 ms flight, and only type 18 heads for target A.
    // The flash version waits 250 ms, flies for 1000 ms and goes to target A for every type.
    if (_spineCritters) {
        settings.delay = 0;
        SetPhases(settings, 0, 250, 500);
        settings.endPosition = _type == 18 ? m_targetA : m_targetB;
    } else {
        settings.delay = 250;
        SetPhases(settings, 0, 1000, 500);
        settings.endPosition = m_targetA;
    }
    settings.startScale = UIScale() * 0.5f;
    settings.peakScale = UIScale();
    if (!_spineCritters)
        return LaunchFlash(settings);
    switch (settings.type) {
    case 1: return Launch(new CollectionAnimationPeeplet7(m_converter, m_layer, settings), true);
    case 2: return Launch(new CollectionAnimationPeeplet3(m_converter, m_layer, settings), true);
    case 3: return Launch(new CollectionAnimationPeeplet(m_converter, m_layer, settings), true);
    default: return LaunchFlash(settings);
    }
}

CollectionAnimation* CollectionAnimationManager::LaunchTopRowMarker(const Engine::Vec2& _from, uint32_t _delayMs)
{
    CollectionAnimationSettings settings = Defaults();
    settings.type = 4;
    settings.delay = _delayMs;
    SetPhases(settings, 250, 1000, 250);
    settings.startPosition = _from;
    settings.endPosition = m_targetA;
    settings.peakScale = 2.0f;
    return LaunchFlash(settings);
}

CollectionAnimation* CollectionAnimationManager::LaunchPig(int32_t _pigIndex, const Engine::Vec2& _from, float _angle)
{
    CollectionAnimationSettings settings = Defaults();
    settings.type = kPigItemKind;
    settings.value = _pigIndex;
    SetPhases(settings, 250, 1000, 500);
    settings.rotation = _angle;
    settings.startScale = UIScale() * 0.25f;
    settings.peakScale = UIScale() * 0.75f;
    settings.startPosition = _from;
    settings.endPosition = m_targetA;
    // Pigs with a timeline animation use the common flash class; the others get a spine animation
    // that is told the pig index. Both report their arrival.
    if (PigUsesTimelineAnimation(_pigIndex))
        return LaunchFlash(settings);
    return Launch(new CollectionAnimationSpine(m_converter, m_layer, settings, PiggyAnimationManager::StaticClass(),
                                               _pigIndex),
                  true);
}

CollectionAnimation* CollectionAnimationManager::LaunchBird(const Engine::Vec2& _to, bool _fromStart,
                                                             int32_t _guestBirdId)
{
    // With neither the start flag nor a guest bird there is nothing to fly, so callers must be
    // ready for null.
    if (!_fromStart && _guestBirdId == 0)
        return nullptr;
    CollectionAnimationSettings settings = Defaults();
    // The table begins at bird 2: bird 4 gives index 2 and item 12, bird 15 gives the last entry,
    // 23. Birds 1 and 16 fall outside it and get item 0, as do the birds with a 0 entry. With
    // _fromStart the bird is ignored and the item is kStarItemKind.
    const int32_t index = _guestBirdId - 2;
    const bool known = index >= 0 && index < int32_t(std::size(kGuestBirdItemKinds));
    settings.type = _fromStart ? kStarItemKind : (known ? kGuestBirdItemKinds[index] : 0);
    SetPhases(settings, 250, 500, 1000);
    settings.fadeOut = false;
    settings.startScale = 0.33f;
    settings.startPosition = kBirdStart;
    settings.endPosition = _to;
    return LaunchFlash(settings);
}

CollectionAnimation* CollectionAnimationManager::LaunchPowerUp(Engine::Node* _source, int32_t _kind, int32_t _value,
                                                                uint32_t _delayMs)
{
    CollectionAnimationSettings settings = Defaults();
    settings.type = _kind;
    // The value is turned round: 0 is stored as 1, and anything else as 0.
    settings.value = _value == 0 ? 1 : 0;
    settings.delay = _delayMs;
    SetPhases(settings, 0, 500, 500);
    settings.fadeOut = false;
    settings.startScale = UIScale();
    settings.peakScale = 1.0f;
    settings.startPosition = ScreenPoint(0.5f, 0.4f);
    // The source's place and scale are read once, so the flight does not follow it if it moves
    // later. Only the x scale is taken, which suits evenly scaled nodes. Without a source the item
    // starts at mid-width, 40% down the screen, with a peak scale of 1.
    if (_source != nullptr) {
        const Engine::NodeTransform* transform = _source->GetTransform();
        const Engine::Vec3 at = transform->GetPosition();
        settings.startPosition = Engine::Vec2(at.x, at.y);
        settings.peakScale = transform->GetScale().x;
    }
    settings.endPosition = kLauncher;
    CollectionAnimation* animation = LaunchFlash(settings);
    animation->SetNodeScale(settings.peakScale);
    return animation;
}

CollectionAnimation* CollectionAnimationManager::LaunchPowerUp6(Engine::Node* _source, int32_t _value,
                                                                 uint32_t _delayMs)
{
    return LaunchPowerUp(_source, 6, _value, _delayMs);
}

CollectionAnimation* CollectionAnimationManager::LaunchPowerUp7(Engine::Node* _source, int32_t _value,
                                                                 uint32_t _delayMs)
{
    return LaunchPowerUp(_source, 7, _value, _delayMs);
}

CollectionAnimation* CollectionAnimationManager::LaunchPowerUp8(Engine::Node* _source, int32_t _value,
                                                                 uint32_t _delayMs)
{
    return LaunchPowerUp(_source, 8, _value, _delayMs);
}

CollectionAnimation* CollectionAnimationManager::LaunchPowerUp9(Engine::Node* _source, int32_t _value,
                                                                 uint32_t _delayMs)
{
    return LaunchPowerUp(_source, 9, _value, _delayMs);
}

CollectionAnimation* CollectionAnimationManager::LaunchToSwapPoint(uint32_t _delayMs, uint32_t _art)
{
    CollectionAnimationSettings settings = Defaults();
    settings.type = 36;
    settings.delay = _delayMs;
    SetPhases(settings, 0, 1000, 500);
    settings.fadeOut = false;
    settings.startScale = UIScale();
    // The start follows the screen size, while the end is a fixed point.
    settings.startPosition = ScreenPoint(0.2f, 0.5f);
    settings.endPosition = kSwapPoint;
    CollectionAnimation* animation = LaunchFlash(settings);
    animation->SetVisual(_art, true);
    return animation;
}

void CollectionAnimationManager::LaunchBonusBatch(int32_t _count, int32_t _data, int32_t _kind)
{
    // Any kind other than kBonusKind is handled as a penalty, but CountArrival lowers the counter
    // only for kPenaltyKind, so callers should pass one of these two. The whole batch is counted
    // before the loop because the first item arrives inside it: a penalty of 3 raises the counter
    // by 3 and is down to 2 after the first round.
    const bool bonus = _kind == kBonusKind;
    (bonus ? m_bonusCount : m_penaltyCount) += _count;
    const PositionTemplate<short> cell = PositionTemplate<short>::Unpack(uint32_t(_data));
    for (int32_t i = 0; i < _count; ++i) {
        CollectionAnimationSettings settings = Defaults();
        settings.type = _kind;
        // Items leave 150 ms apart: at 0, 150, 300 and so on.
        settings.delay = uint32_t(i) * kBatchSpacingMs;
        SetPhases(settings, 100, 500, 500, 50);
        settings.startScale = 0.5f;
        settings.peakScale = 1.0f;
        // A bonus flies from its board cell to the swap point, a penalty the other way. The board
        // end is given as a cell and the other end as a point, hence the different fields.
        if (bonus) {
            settings.startOnBoard = true;
            settings.startCell = cell;
            settings.endPosition = kSwapPoint;
        } else {
            settings.endOnBoard = true;
            settings.endCell = cell;
            settings.startPosition = kSwapPoint;
        }
        const bool first = i == 0;
        // Only the first item carries the sound, so a batch asks for it once however many items it
        // has.
        if (first) {
            settings.soundId = bonus ? kBonusSound : kPenaltySound;
            settings.soundFlag = true;
        }
        // The first counts as arrived at once, the others when they get there.
        CollectionAnimation* animation = LaunchFlash(settings, !first);
        // Looks only: the level's own draws stay as they were.
        const int32_t colour = kBatchColours[Engine::CosmeticRandomRange(0, int32_t(std::size(kBatchColours)))];
        animation->SetBubble(BubbleBase::BubbleType{1, colour, 0});
        // This emits m_arrived before the later items have been launched, so a listener must not
        // expect the full batch to be in the list yet.
        if (first)
            CountArrival(_kind);
    }
    CollectionAnimationSettings summary = Defaults();
    summary.type = bonus ? 27 : 28;
    // Sized so that the summary's phases add up to the end of the last item. For a penalty of 3
    // the last item leaves at 300 and its phases take 1150, ending at 1450; the summary takes 100
    // + 1300 + 50, also 1450. For a bonus it is 500 ms shorter, the length of an item's third
    // phase. A change to the item phases above needs the same change here.
    SetPhases(summary, 100, uint32_t(_count) * kBatchSpacingMs + 850 - (bonus ? 500 : 0), 0, 50);
    summary.curvedPath = false;
    summary.startOnBoard = true;
    summary.endOnBoard = true;
    // Both ends are the same cell, so the summary stays in place over it.
    summary.startCell = cell;
    summary.endCell = cell;
    LaunchFlash(summary, false);
}

CollectionAnimation* CollectionAnimationManager::LaunchBonus(int32_t _data, const Engine::Vec2& _to,
                                                              const BubbleBase::BubbleType& _bubble, uint32_t _delayMs,
                                                              uint32_t _startMs)
{
    // Paired with the decrement in Update, which runs when the animation is removed and not when
    // it arrives.
    ++m_bonusCount;
    CollectionAnimationSettings settings = Defaults();
    settings.type = kBonusKind;
    settings.delay = _delayMs;
    SetPhases(settings, _startMs, 500, 500, 50);
    settings.startOnBoard = true;
    settings.startCell = PositionTemplate<short>::Unpack(uint32_t(_data));
    settings.startScale = 0.5f;
    settings.peakScale = 1.0f;
    settings.endPosition = _to;
    CollectionAnimation* animation = LaunchFlash(settings);
    animation->SetBubble(_bubble);
    return animation;
}

// Uses the caller's settings as they are, without Defaults. No counter is raised here, though
// removal and arrival still lower them for kBonusKind and kPenaltyKind, so the settings are meant
// for other kinds.
CollectionAnimation* CollectionAnimationManager::LaunchWithParams(uint32_t _art,
                                                                   const CollectionAnimationSettings& _params)
{
    CollectionAnimation* animation = LaunchFlash(_params);
    animation->SetVisual(_art, false);
    return animation;
}

CollectionAnimation* CollectionAnimationManager::LaunchTimed(uint32_t _art, int32_t _first, int32_t _second,
                                                              uint32_t _totalMs, uint32_t _delayMs)
{
    CollectionAnimationSettings settings = Defaults();
    settings.type = 24;
    settings.delay = _delayMs;
    // There is no flight phase: a total of 1000 splits into 200 and 800, with the 50 ms hold and
    // the delay on top. The test keeps the unsigned subtraction from wrapping; totals of 200 or
    // less leave the third phase at 0, so the first phase still takes its 200 ms.
    SetPhases(settings, 200, 0, _totalMs > 200 ? _totalMs - 200 : 0, 50);
    settings.startOnBoard = true;
    settings.endOnBoard = true;
    settings.showTrail = false;
    settings.startScale = 0.8f;
    settings.peakScale = 1.0f;
    settings.startCell = PositionTemplate<short>::Unpack(uint32_t(_first));
    settings.endCell = PositionTemplate<short>::Unpack(uint32_t(_second));
    CollectionAnimation* animation = LaunchFlash(settings);
    animation->SetVisual(_art, false);
    return animation;
}

void CollectionAnimationManager::AddPauseDelta(int32_t _delta)
{
    for (const auto& animation : m_animations)
        animation->AddPauseDelta(_delta);
}

// Passed on to every animation in the list, whether or not it has an end on the board. The delta
// is narrowed to 16 bits, so it must fit that range.
void CollectionAnimationManager::ShiftRows(int32_t _delta)
{
    for (const auto& animation : m_animations)
        animation->ShiftRows(int16_t(_delta));
}

} // namespace Kelvane::Fizzgrove

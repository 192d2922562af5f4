/*
 * Runs a turn in which the buckets throw bubbles at the board and turn plain bubbles into other
 * kinds. Update first advances the playing state, then does the current phase's work, while
 * NextPhase does the one-time step that belongs to leaving a phase. Leaving phase 4 builds the
 * throws through the subclass's hooks and hands each this object as its callback; phase 5 updates
 * them until none is running. OnBossLaunchBubble converts the target cell, which travels through a
 * throw packed into one int32_t. The throws are owned by raw pointer in m_launchBubbles, so OnExit
 * and the destructor both empty that list.
 */
#include "source/game/GameAIStateBase.h"

#include "engine/Core/Colour.h"
#include "engine/Core/Random.h"
#include "engine/Scenegraph/ColouredQuad.h"
#include "source/audio/AudioManager.h"
#include "source/game/base/BoardGeometry.h"
#include "source/game/BubbleLinkHelper.h"
#include "source/game/BucketRow.h"
#include "source/game/base/Cannon.h"
#include "source/game/BubbleAnimations.h"
#include "source/game/Game.h"
#include "source/game/GameStateTable.h"
#include "source/game/PuzzleBoardForecaster.h"
#include "source/game/PuzzleBoardManager.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/actors/ActorBucket.h"
#include "source/game/base/ActorPackBubble.h"
#include "source/game/actors/BucketView.h"
#include "source/game/actors/HoveringBlockerManager.h"
#include "source/game/effects/GameParticleManager.h"
#include "source/game/hud/CannonView.h"
#include "source/game/hud/LevelHud.h"
#include "source/game/hud/LevelView.h"

#include <algorithm>

namespace Kelvane::Fizzgrove {

namespace {

using BubbleType = BubbleBase::BubbleType;
using Cell = PositionTemplate<short>;

constexpr int32_t kSoundTurnStarts = 53;
constexpr int32_t kSoundConversion = 288;
constexpr uint32_t kTintMs = 200;
const Engine::Colour kGrey{uint8_t(127), uint8_t(127), uint8_t(127), uint8_t(255)};
const Engine::Colour kWhite{uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255)};
// The flash starts above full alpha, so it holds for 200 ms before fading.
constexpr float kFlashStart = 1.5f;
constexpr float kFlashRate = 0.5f;
// A throw lands after a random wait of each of these (ms, exclusive).
constexpr int32_t kMostDelay1 = 500;
constexpr int32_t kMostDelay2 = 1000;
// Buckets that throw nothing this turn.
constexpr int32_t kBucketIdleReaction = 5;
constexpr uint32_t kStatAILaunches = 12;
constexpr uint32_t kSmokeTexture = 0x4CA302A3;
const BubbleType kCandidate{1, -1, 0, 0};
const BubbleType kBlockerBubble{43, 0, 0, 0};
constexpr int32_t kDirectedLineKind = 65;
constexpr int32_t kSpreadKind = 36;

// The column sits in the low 16 bits and the row in the high 16, so 0x00020003 is column 3, row 2.
// The int16_t casts bring negative values back: a high half of 0xFFFF is row -1.
Cell DecodeCell(int32_t _cell)
{
    return Cell(int16_t(uint32_t(_cell) & 0xFFFF), int16_t(uint32_t(_cell) >> 16));
}

// Inverse of DecodeCell. Going through uint16_t stops a negative column from spreading its sign
// bits over the row: column -1, row 2 packs to 0x0002FFFF.
int32_t EncodeCell(Cell _cell)
{
    return int32_t(uint32_t(uint16_t(_cell.x)) | (uint32_t(uint16_t(_cell.y)) << 16));
}

// True for bubbles that take over the colour of the bubble they replace; others keep the colour
// they were thrown with.
bool TakesTargetColour(const BubbleType& _bubble)
{
    return _bubble.kind == 2 || _bubble.kind == 3 ||
           (_bubble.kind == 1
            && (_bubble.flags == BubbleBase::kCloudModifier || _bubble.flags == BubbleBase::kHoneyModifier));
}

// Draws without replacement, so a value comes up once per filling of the pool. The pool must not
// be empty, as there would be no valid index to read.
template <typename T>
T TakeRandom(std::vector<T>& _pool)
{
    const size_t index = size_t(Engine::RandomRange(0, int32_t(_pool.size())));
    const T taken = _pool[index];
    _pool.erase(_pool.begin() + std::ptrdiff_t(index));
    return taken;
}

} // namespace

GameAIStateBase::~GameAIStateBase()
{
    DeleteLaunchBubbles();
}

void GameAIStateBase::DeleteLaunchBubbles()
{
    for (AILaunchBubbleBase* bubble : m_launchBubbles)
        delete bubble;
    // Clearing the list keeps the destructor from deleting the same bubbles again after OnExit.
    m_launchBubbles.clear();
}

void GameAIStateBase::OnEnter(Game* _game)
{
    m_game = _game;
    _game->GetCannon()->AddLock(kLauncherLock);
    // Starting from 0 lets NextPhase do the step into phase 1; leaving phase 0 has no work of its
    // own.
    m_phase = 0;
    NextPhase();
    m_phaseTime = 0;
    m_flashFade.Reset();
    if (_game->GetHud() != nullptr)
        _game->GetHud()->DisableControls();
    OnEnterTurn(_game);
}

void GameAIStateBase::OnExit(Game* _game)
{
    DeleteLaunchBubbles();
    _game->GetCannon()->RemoveLock(kLauncherLock);
    OnExitTurn(_game);
}

void GameAIStateBase::Update(Game* _game, uint32_t _dtMs)
{
    // The board, the physics and the actors keep going through the turn.
    _game->GetStateTable()->Get(Game::kStatePlaying)->Update(_game, _dtMs);
    m_phaseTime += _dtMs;
    switch (m_phase) {
    case 1:
        if (_game->IsBoardIdle())
            NextPhase();
        break;
    case 2: {
        const BubbleAnimations* animations = _game->GetBubbleAnimations();
        // Whichever comes first ends the wait: no bubble animation left, or the time limit. A
        // missing animation object counts as none left.
        if (m_phaseTime >= kSettleMs || animations == nullptr || animations->GetActiveCount() == 0) {
            AudioManager::GetInstance().PlaySound(kSoundTurnStarts);
            NextPhase();
        }
        break;
    }
    case 3:
        m_flashFade.Update(float(_dtMs) * kFlashRate);
        if (Engine::ColouredQuad* quad = _game->GetFlashQuad())
            quad->SetAlpha(std::min(m_flashFade.current, 1.0f));
        // The exact comparison needs the fade to end on its target of 0, not merely near it.
        if (m_flashFade.current == 0.0f) {
            _game->ShowFlash(false);
            if (Engine::ColouredQuad* quad = _game->GetFlashQuad())
                quad->SetAlpha(1.0f);
            NextPhase();
        }
        break;
    case 4:
        Launch();
        break;
    case 5: {
        bool running = false;
        // With no throws, running stays false and the turn moves on at the first update of this
        // phase.
        for (AILaunchBubbleBase* bubble : m_launchBubbles) {
            bubble->Update(_dtMs);
            running = bubble->IsRunning() || running;
        }
        if (!running)
            NextPhase();
        break;
    }
    case 6:
        EndTurn(_game, _dtMs);
        break;
    default:
        break;
    }
}

// The switch looks at the phase being left, but m_phase and m_phaseTime already hold the new
// phase's values when the hooks run. Leaving 2, for example, sets up the flash that phase 3 fades.
void GameAIStateBase::NextPhase()
{
    const int32_t left = m_phase++;
    m_phaseTime = 0;
    m_readyToLaunch = false;
    switch (left) {
    case 2:
        m_game->ShowFlash(true);
        if (m_game->GetCannonView() != nullptr)
            m_game->GetCannonView()->StartColourFade(kGrey, kTintMs);
        if (m_game->GetLevelView() != nullptr)
            m_game->GetLevelView()->StartColourFade(kGrey, kTintMs);
        m_flashFade.current = kFlashStart;
        m_flashFade.target = 0.0f;
        m_flashFade.finished = false;
        break;
    case 3:
        OnFlashDone(m_game);
        break;
    case 4:
        StartLaunch();
        break;
    case 5:
        OnLaunchDone(m_game);
        break;
    default:
        break;
    }
}

void GameAIStateBase::TintBack(Game* _game)
{
    if (_game->GetCannonView() != nullptr)
        _game->GetCannonView()->StartColourFade(kWhite, kTintMs);
    if (_game->GetLevelView() != nullptr)
        _game->GetLevelView()->StartColourFade(kWhite, kTintMs);
}

void GameAIStateBase::StartLaunch()
{
    PuzzleBoardModel& model = m_game->GetBoardManager()->GetModel();
    std::vector<ActorPackBubble*> candidates;
    model.FindBubbles(candidates, kCandidate, false);
    // Bubbles whose group is not in play are dropped before counting, so they neither become
    // targets nor raise the number of throws.
    std::erase_if(candidates, [&](ActorPackBubble* _bubble) { return !model.IsGroupInPlay(_bubble); });

    BucketRow* row = m_game->GetBucketRow();
    const int32_t buckets = row != nullptr ? row->GetBucketCount() : 0;
    // Without buckets nothing can be thrown.
    const uint32_t count = buckets == 0 ? 0 : std::min(uint32_t(candidates.size()), GetLaunchCount(m_game));
    std::vector<int32_t> pool;
    for (uint32_t i = 0; i < count; ++i) {
        // Every bucket throws once before any throws again.
        if (pool.empty()) {
            for (int32_t b = 0; b < buckets; ++b)
                pool.push_back(b);
        }
        // With 3 buckets and 5 throws, the first three empty the pool, the fourth refills it and
        // the fifth leaves one bucket in it.
        const int32_t bucket = TakeRandom(pool);
        const Engine::Vec2 start = row->GetBucketPoint(bucket);
        const BubbleType bubble = GetLaunchBubbleType(m_game);
        // The target leaves the candidates as it is drawn, so no two throws of a turn aim at the
        // same bubble. Capping count at the number of candidates keeps this list from running out.
        const Cell target = TakeRandom(candidates)->m_cell;
        const auto delay1 = uint32_t(Engine::RandomRange(0, kMostDelay1));
        const auto delay2 = uint32_t(Engine::RandomRange(0, kMostDelay2));
        m_launchBubbles.push_back(CreateLaunchBubble(this, row->GetBucket(bucket), m_game->GetFrontNode(), bubble,
                                                     start, EncodeCell(target), delay1, delay2));
    }
    m_game->GetStats().AddToStat(kStatAILaunches, int32_t(count));
    // The pool names idle buckets only when there were fewer throws than buckets: 2 throws from 3
    // buckets leave the one that did not throw. With more throws, the leftovers have already
    // thrown in an earlier round.
    if (int32_t(count) < buckets) {
        for (const int32_t bucket : pool)
            row->GetBucket(bucket)->GetBucketView()->PlayAnimation(kBucketIdleReaction);
    }
}

Engine::Vec2 GameAIStateBase::GetCellPosition(int32_t _cell)
{
    return m_game->GetBoardGeometry()->GridToWorld(DecodeCell(_cell), true);
}

void GameAIStateBase::OnBossLaunchBubble(int32_t _cell, const BubbleType& _bubble)
{
    BubbleType bubble = _bubble;
    const bool spread = bubble.kind == kSpreadKind && bubble.flags != 0;
    // Set before ConvertCell, so the target and its ring both get the marker.
    if (spread)
        bubble.marker = 1;
    ConvertCell(_cell, bubble, spread);
    AudioManager::GetInstance().PlaySound(kSoundConversion);
    if (GameParticleManager* particles = m_game->GetParticles())
        particles->AddSmoke(GetCellPosition(_cell), kSmokeTexture, spread ? 0.5f : 0.25f);
}

// Changes one cell, or leaves it alone if it no longer holds a plain coloured bubble. A target
// that fails this check also stops the spread, because the return comes before the ring.
void GameAIStateBase::ConvertCell(int32_t _cell, const BubbleType& _bubble, bool _spread)
{
    PuzzleBoardManager* board = m_game->GetBoardManager();
    PuzzleBoardModel& model = board->GetModel();
    const Cell cell = DecodeCell(_cell);
    // Only plain coloured bubbles change; the target may have changed since the throw.
    ActorPackBubble* target = model.GetPackBubbleAt(cell);
    if (target == nullptr || target->GetType().kind != 1 || target->GetType().flags != 0)
        return;
    // A blocker does not replace the bubble: a moving rock is placed at the cell and the bubble
    // keeps its type.
    if (_bubble == kBlockerBubble) {
        if (HoveringBlocker* rock = board->GetHoveringBlockerManager().Create(HoveringBlocker::kMovingRock))
            rock->SetCell(cell, board->GetModel().GetForecaster().GetRowShift());
        return;
    }
    BubbleType bubble = _bubble;
    if (TakesTargetColour(bubble))
        bubble.colour = target->GetType().colour;
    // Neighbours receive the original _bubble, not the copy coloured above, so each can take its
    // own old colour. Passing false ends the recursion after one ring.
    if (_spread) {
        PuzzleBoardModel::Cells ring;
        model.GetCellsInRings(cell, 1, ring);
        for (const Cell neighbour : ring) {
            if (!(neighbour == cell))
                ConvertCell(EncodeCell(neighbour), _bubble, false);
        }
    }
    // Type, link type and level are all set before OnBubbleChanged, so the board is told about a
    // finished bubble.
    target->SetType(bubble);
    target->m_linkType = BubbleLinkHelper::GetLinkType(bubble.kind);
    target->m_level = target->m_maxLevel;
    if (bubble.kind == kDirectedLineKind)
        board->AddDirectedLineBubble(target);
    board->OnBubbleChanged(target, cell, false);
    board->SquashPack(cell, 3, 0.075f);
}

} // namespace Kelvane::Fizzgrove

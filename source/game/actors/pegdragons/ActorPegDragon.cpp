/*
 * Ties a dragon's movement, physics body, drawing and scoring together. In each update the
 * movement controller goes first, and the body and the view then take its position, so all three
 * agree. A caught bubble raises the combo, pays points, bumps the bubble's own counters and, at
 * level 2, asks the splitter for a duplicate. World, simulation and view must be set before the
 * dragon enters, since they are used unchecked.
 */
#include "source/game/actors/pegdragons/ActorPegDragon.h"

#include "source/game/base/Box2DCompat.h"
#include "source/game/actors/ActorFallingBubble.h"
#include "source/game/actors/FallingBubbleSplitter.h"
#include "source/game/actors/pegdragons/IActorPegDragonCB.h"
#include "source/game/actors/pegdragons/PegDragonBehaviour.h"
#include "source/game/actors/pegdragons/PegDragonGraphics.h"
#include "source/game/base/ScoreAnimation.h"

namespace Kelvane::Fizzgrove {

using Engine::Vec2;

namespace {

constexpr float kComboStepMs = 500.0f;
constexpr int32_t kMaxCombo = 8;
constexpr int32_t kBouncePoints[kMaxCombo + 1] = {0, 25, 50, 75, 100, 125, 150, 175, 200};
// The bits of a flying shot's two circles: a bounced bubble no longer meets shots.
constexpr uint16_t kShotBits = 0x2008;
constexpr int32_t kCollectionEventKind = 50;
constexpr float kDeflectStrength = 20.0f;
constexpr Vec2 kPopupOffset{0.0f, -50.0f};
constexpr int32_t kSplitsBeforeDropping = 3;

} // namespace

void PegDragonBounceController::Update(float _dtMs)
{
    // The clock starts at 500 ms with a combo of 1, so the first update takes the combo to 0 and a
    // first bounce after it pays 25.
    m_sinceLastBounceMs += _dtMs;
    if (m_sinceLastBounceMs < kComboStepMs)
        return;
    if (m_combo != 0)
        --m_combo;
    // Starting again from zero drops the surplus, so one long frame costs one combo step at most.
    // A combo of 3 needs three such steps to reach 0.
    m_sinceLastBounceMs = 0.0f;
}

int32_t PegDragonBounceController::OnBounce()
{
    if (m_combo < kMaxCombo)
        ++m_combo;
    m_sinceLastBounceMs = 0.0f;
    // The combo was just raised or is already 8, so the index stays within 1 to 8.
    return kBouncePoints[m_combo];
}

ActorPegDragon::ActorPegDragon(IWayPointProvider* _wayPoints, FallingBubbleSplitter* _splitter,
                               IActorPegDragonCB* _callback, int32_t _index)
    : m_behaviour(new PegDragonBehaviour(_wayPoints, _index))
    , m_callback(_callback)
    , m_splitter(_splitter)
{
}

// The pop-up may be gone already (the level's list cleared); leaving its signal is the listener base's job.
ActorPegDragon::~ActorPegDragon()
{
    delete m_behaviour;
}

void ActorPegDragon::PlaceBody()
{
    m_simulation->GetBody()->SetTransform(m_world->ScreenToWorld(m_behaviour->GetPosition()), 0.0f);
}

void ActorPegDragon::Enter(const Vec2& _from)
{
    m_active = true;
    m_splitCount = 0;
    Box2DCompat::SetBodyActive(m_simulation->GetBody(), true);
    m_behaviour->Enter(_from);
    PlaceBody();
    m_view->SetPosition(m_behaviour->GetPosition());
    m_view->SetVisible(true);
}

void ActorPegDragon::Exit()
{
    // Updates must go on after this: they carry the dragon out and hide it once its movement
    // reports that it has left.
    m_active = false;
    Box2DCompat::SetBodyActive(m_simulation->GetBody(), false);
    m_behaviour->Exit(1);
    PlaceBody();
    m_view->SetPosition(m_behaviour->GetPosition());
}

void ActorPegDragon::SetLevel(int32_t _level)
{
    m_level = _level;
    // The level indexes the table unchecked, so it must be 0 to 2.
    m_behaviour->SetSpeed(kLevelSpeeds[_level]);
    // Duplications count only at level 2, so setting that level, even again, starts a fresh count
    // of three.
    if (_level == 2)
        m_splitCount = 0;
}

void ActorPegDragon::SetLevelAndMode(int32_t _level)
{
    m_level = _level;
    m_behaviour->SetSpeed(kLevelSpeeds[_level]);
    m_view->SetModeNow(_level);
    m_splitCount = 0;
}

void ActorPegDragon::Update(float _dtMs)
{
    // Remembered before the movement runs, so the step to the front layer happens once, in the
    // update where entering ends.
    const bool wasEntering = m_behaviour->IsEntering();
    m_behaviour->Update(_dtMs);
    m_bounce.Update(_dtMs);
    if (wasEntering && !m_behaviour->IsEntering())
        m_view->MoveToFrontLayer();
    PlaceBody();
    m_view->SetPosition(m_behaviour->GetPosition());
    m_view->SetFacing(m_behaviour->GetFacing());
    if (m_behaviour->GetState() != PegDragonBehaviour::kOutOfLevel)
        m_view->SetMode(m_level);
    else
        m_view->SetVisible(false);
    m_view->Update(_dtMs);
    if (m_scorePopup != nullptr)
        m_scorePopup->SetPosition(m_view->GetPosition() + kPopupOffset);
}

// Serves both as the signal's handler and as a direct call; the argument is ignored, and a second
// call does nothing.
void ActorPegDragon::ForgetScorePopup(ScoreAnimation*)
{
    if (m_scorePopup == nullptr)
        return;
    m_scorePopup->GetHoldFinishedSignal().Disconnect({this, &ActorPegDragon::ForgetScorePopup});
    m_scorePopup = nullptr;
}

void ActorPegDragon::OnCollide(ActorFallingBubble* _bubble)
{
    _bubble->ClearCollisionMaskBits(kShotBits);
    m_behaviour->OnBubbleCaught(_bubble);
    // Bubbles of kind 50 still raise the combo and keep it alive, though they pay nothing.
    int32_t points = m_bounce.OnBounce();
    if (_bubble->GetType().kind != kCollectionEventKind) {
        if (m_level == 1)
            points *= 2;
        // The game gets this bounce's points alone, while the pop-up shows the running sum:
        // bounces of 25 and 50 at level 0 leave it at 75. A third, at level 1 with combo 3, would
        // add 150.
        m_callback->AddScore(points);
        if (m_scorePopup != nullptr) {
            m_scorePopup->SetValue(m_scorePopup->GetValue() + points);
        } else {
            m_scorePopup = m_callback->ShowScorePopup(m_view->GetPosition() + kPopupOffset, points);
            // The pop-up is not owned, so the dragon listens for the end of its hold to drop the
            // pointer in time. Without a pop-up the score still counts.
            if (m_scorePopup != nullptr)
                m_scorePopup->GetHoldFinishedSignal().Connect({this, &ActorPegDragon::ForgetScorePopup});
        }
    }
    m_view->GetGraphics()->Bonk();

    FallingBubbleModel* model = _bubble->GetModel();
    if (m_level == 0) {
        // Number 1 counts catches at level 0 and number 2 those at level 1; a catch at level 2
        // raises both.
        model->SetNumber(1, model->GetNumber(1) + 1);
    } else if (m_level == 1) {
        model->SetNumber(2, model->GetNumber(2) + 1);
    } else {
        model->SetNumber(1, model->GetNumber(1) + 1);
        model->SetNumber(2, model->GetNumber(2) + 1);
        // The count rises only when the splitter accepts the bubble, so a refused split does not
        // bring the dragon nearer to level 0. The third accepted one resets level, speed, look and
        // count together.
        if (m_splitter->QueueSplit(_bubble, m_view->GetPosition()) && ++m_splitCount >= kSplitsBeforeDropping) {
            m_level = 0;
            m_behaviour->SetSpeed(kLevelSpeeds[0]);
            m_view->SetModeNow(0);
            m_splitCount = 0;
        }
    }
}

bool ActorPegDragon::ShouldCollide(ActorFallingBubble* _bubble, int32_t, uint16_t, const b2Vec2*, const b2Vec2*)
{
    m_world->PushAwayRandom(_bubble->GetSimulation()->GetBody(), m_simulation->GetBody(), kDeflectStrength);
    return true;
}

} // namespace Kelvane::Fizzgrove

/*
 * Drives a bird from two sides: each animation that ends picks its successor, while Update serves
 * requests and hands held changes to the spawner. The constructor makes the view first, because
 * the view then creates the spawner and the audio object. The queueing setters only store values
 * and raise flags, which Update acts on once an update begins with nothing busy. Winning or losing
 * switches the state that steers both paths, and no method here sets it back to playing.
 */
#include "source/game/actors/CharacterManager.h"

#include "engine/Core/Assert.h"
#include "engine/Core/Random.h"
#include "source/audio/CharacterAudio.h"
#include "source/game/base/BubbleSpawner.h"
#include "source/game/Characters/AnimationNames.h"
#include "source/game/Characters/BirdViews.h"
#include "source/game/Characters/Furywing.h"
#include "source/game/actors/QuillaBubbleSpawner.h"

namespace Kelvane::Fizzgrove {

namespace {
// Every animation the manager starts plays once, in timeline mode 0.
constexpr int32_t kPlayMode = 0;
constexpr int32_t kPlayParameter = 1;

BubbleSpawner* CreateQuillaSpawner(Engine::Node* _parent)
{
    return new QuillaBubbleSpawner(_parent);
}

// The birds' views make the spawner of this library; set before any manager asks a view for it.
[[maybe_unused]] const bool s_createSpawnerSet = (BirdView::s_createSpawner = &CreateQuillaSpawner, true);
} // namespace

// The callback is kept as a raw pointer and asked again whenever animations end, so it must stay
// alive as long as the bird plays. For the boss the two spawner signals stay unconnected, and the
// same flag later decides whether the lost scroll repeats.
CharacterManager::CharacterManager(Engine::Node* _parent, ICharacterManagerCB* _callback, int32_t _characterNumber,
                                   int32_t _background)
    : m_callback(_callback), m_characterNumber(_characterNumber), m_forwardSpawnerSignals(_characterNumber != kBoss)
{
    m_view = CreateBirdView(_characterNumber, _parent, _background);
    KELVANE_ASSERT(m_view != nullptr, "game/actors/CharacterManager");
    m_view->PlayAnimation(eAnimation_Idle, kPlayMode, kPlayParameter);
    m_spawner = m_view->CreateBubbleSpawner();
    if (m_forwardSpawnerSignals && m_spawner != nullptr) {
        m_spawner->m_queueArrived.Connect({m_callback, &ICharacterManagerCB::OnQueueSettled});
        m_spawner->m_loadedArrived.Connect({m_callback, &ICharacterManagerCB::OnBubbleArrived});
    }
    m_characterAudio = m_view->CreateCharacterAudio();
    m_view->m_animationFinishedSignal.Connect({this, &CharacterManager::OnAnimationFinished});
}

CharacterManager::~CharacterManager()
{
    // Disconnected while the view still exists, since the signal is a member of the view deleted
    // on the next line.
    m_view->m_animationFinishedSignal.Disconnect({this, &CharacterManager::OnAnimationFinished});
    delete m_view;
    delete m_characterAudio;
    delete m_spawner;
}

void CharacterManager::Update(uint32_t _dtMs)
{
    // Judged once, before a request is popped. With three requests waiting and an idle spawner,
    // three updates pop one each and the fourth is the first that can apply held changes.
    const bool busy = (m_spawner != nullptr && !m_spawner->IsFinished()) || m_state != kPlaying ||
                      m_requests.GetCount() != 0;
    if (busy) {
        if (m_requests.GetCount() != 0) {
            // Popped before the draw, so a request that loses the draw is gone rather than tried
            // again.
            const AnimationRequest request = m_requests.Pop();
            if (Engine::CosmeticRandomRange(0, request.chance) == 0)
                m_view->PlayAnimation(request.animation, kPlayMode, kPlayParameter);
        }
    } else if (m_spawner != nullptr) {
        // All three changes can go out in one update, in this order: a rotation held together with
        // a new list is asked for after that list is set.
        if (m_pendingLoad) {
            m_pendingLoad = false;
            m_spawner->StartLoaded(m_pendingBubble);
        }
        if (m_pendingQueue) {
            m_pendingQueue = false;
            m_spawner->SetQueue(m_pendingQueueList);
        }
        if (m_pendingRotate) {
            m_pendingRotate = false;
            m_spawner->RotateQueue();
        }
    }
    // Runs on busy updates too; the spawner needs the time to finish and so end the busy state.
    if (m_spawner != nullptr)
        m_spawner->Update(_dtMs);
    m_view->Update(_dtMs);
}

void CharacterManager::RequestAnimation(int32_t _animation, int32_t _chance)
{
    if (!m_callback->IsAngerMeterFull())
        m_requests.Push({_animation, _chance});
}

// Leaving kPlaying keeps Update on its busy branch, so changes still held for the spawner are not
// applied any more, while animation requests are still served.
void CharacterManager::OnWon()
{
    m_state = kWon;
    if (m_spawner != nullptr)
        m_spawner->SetActive(false);
}

void CharacterManager::OnLost()
{
    m_state = kLost;
    if (m_spawner != nullptr)
        m_spawner->SetActive(false);
}

void CharacterManager::SetSpawnerEnabled(bool _enabled)
{
    if (m_spawner != nullptr)
        m_spawner->SetActive(_enabled);
}

// A second call before the first is applied overwrites it; only the latest bubble and list reach
// the spawner.
void CharacterManager::QueueLoad(const BubbleBase::BubbleType& _bubble, const std::vector<BubbleBase::BubbleType>& _list)
{
    m_pendingLoad = true;
    m_pendingBubble = _bubble;
    QueueList(_list);
}

void CharacterManager::QueueList(const std::vector<BubbleBase::BubbleType>& _list)
{
    m_pendingQueue = true;
    m_pendingQueueList = _list;
}

// Raises no flag: it swaps the list that a waiting QueueList or QueueLoad will deliver, and alone
// it sends nothing to the spawner.
void CharacterManager::SetQueueList(const std::vector<BubbleBase::BubbleType>& _list)
{
    m_pendingQueueList = _list;
}

void CharacterManager::QueueRotate()
{
    m_pendingRotate = true;
}

// The held bubble changes as well; otherwise a load still waiting would bring back the old type.
void CharacterManager::ChangeLoadedBubble(const BubbleBase::BubbleType& _bubble)
{
    m_pendingBubble = _bubble;
    if (m_spawner != nullptr)
        m_spawner->ShowLoadedType(_bubble);
}

void CharacterManager::SetLoadedBubble(const BubbleBase::BubbleType& _bubble)
{
    m_spawner->SetLoadedType(_bubble);
}

void CharacterManager::ClearSpawner()
{
    m_spawner->ClearAll();
}

void CharacterManager::HideSpawner()
{
    m_spawner->Hide();
}

void CharacterManager::ReserveQueue(int32_t _count)
{
    if (m_spawner != nullptr)
        m_spawner->AddQueueNodes(_count);
}

bool CharacterManager::IsSpawnerIdle() const
{
    return m_spawner == nullptr || m_spawner->IsFinished();
}

bool CharacterManager::IsSpawnerBusy() const
{
    return m_spawner->IsQueueBusy();
}

void CharacterManager::DetachView()
{
    m_view->Detach();
}

Crosslane_Legacy::Signal<int32_t>& CharacterManager::GetAnimationFinishedSignal()
{
    return m_view->m_animationFinishedSignal;
}

Crosslane_Legacy::Signal<CharacterFlashPlayerNode*>& CharacterManager::GetScrollCompleteSignal()
{
    return m_view->m_scrollCompleteSignal;
}

Engine::Vec2 CharacterManager::GetCharacterPosition()
{
    return m_view->GetWorldPosition();
}

void CharacterManager::OnAnimationFinished(int32_t _finished)
{
    const bool furywing = IsFurywingUnlocked();
    // The skin goes back before the next animation is chosen and started, so that animation begins
    // in the restored skin.
    if (_finished == eAnimation_Laugh && furywing)
        m_view->RestorePreviousSkin();
    const int32_t next = ChooseNext(_finished, furywing);
    if (next >= 0)
        m_view->PlayAnimation(next, kPlayMode, kPlayParameter);
}

// Returns the group to play next, or -1 to play nothing. Groups a bird may lack are tested with
// has() and replaced by a fallback.
int32_t CharacterManager::ChooseNext(int32_t _finished, bool _furywing)
{
    const auto has = [this](int32_t _group) { return m_view->HasGroup(_group); };
    switch (m_state) {
    case kWon:
        // Counts down from 3. A bird with an evil laugh that ends its idle plays EvilLaugh, Hit,
        // Hit and then Idle from there on.
        if (m_winAnimationsLeft == 0)
            return eAnimation_Idle;
        --m_winAnimationsLeft;
        if (_finished == eAnimation_EvilLaugh || _finished == eAnimation_Hit)
            return eAnimation_Hit;
        return has(eAnimation_EvilLaugh) ? eAnimation_EvilLaugh : eAnimation_Hit;
    case kLost: {
        // PlayerLoses plays first if the bird has it, then ScrollComplete. The test on the
        // finished group keeps PlayerLoses from starting over after the scroll.
        int32_t next = eAnimation_ScrollComplete;
        if (_finished != eAnimation_PlayerLoses && _finished != eAnimation_ScrollComplete && has(eAnimation_PlayerLoses))
            next = eAnimation_PlayerLoses;
        // The bird stops at its scroll; the boss goes on showing its own.
        if (next == _finished && m_forwardSpawnerSignals)
            return -1;
        return next;
    }
    case kPlaying:
        if (m_callback->IsAngerMeterFull()) {
            // Scared is the lead-in and Falling repeats after it for as long as the meter stays
            // full.
            if (_finished == eAnimation_Scared || _finished == eAnimation_Falling)
                return eAnimation_Falling;
            if (!has(eAnimation_Scared))
                return eAnimation_Falling;
            if (_furywing)
                m_view->ApplyFurywingSkin();
            return eAnimation_Scared;
        }
        if (_finished == eAnimation_Falling && has(eAnimation_Laugh))
            return eAnimation_Laugh;
        // Aiming works the same way: Dizzy once as lead-in, then SuckInAir until the aim ends,
        // then HoldAir once before Idle.
        if (m_callback->IsPlayerAiming()) {
            if (_finished == eAnimation_Dizzy || _finished == eAnimation_SuckInAir)
                return eAnimation_SuckInAir;
            return has(eAnimation_Dizzy) ? eAnimation_Dizzy : eAnimation_SuckInAir;
        }
        if (_finished == eAnimation_Dizzy || _finished == eAnimation_SuckInAir)
            return has(eAnimation_HoldAir) ? eAnimation_HoldAir : eAnimation_Idle;
        return eAnimation_Idle;
    default:
        return eAnimation_Idle;
    }
}

} // namespace Kelvane::Fizzgrove

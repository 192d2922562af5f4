// The effects of special bubbles and special shots. The pair reaction (which
// area effects share) and the struck report are here; the other effects are
// the Specials code's to fill: until then each does nothing (the bubble stays
// as it is).
#include "source/game/IPuzzleBoardModelCB.h"
#include "source/game/PackEventManager.h"
#include "source/game/PuzzleBoardModel.h"
#include "source/game/actors/ActorPackBubble.h"

namespace Kelvane::Fizzgrove {

void PuzzleBoardModel::ApplyPairCode(int32_t _code, ActorPackBubble* _target, const BubbleType& /*_source*/,
                                     uint32_t _delay, bool _popWhenDone)
{
    switch (_code) {
    case 1:
    case 6: m_packEventManager->QueueActivate(_target, false, _popWhenDone, _delay); break;
    case 2:
        m_packEventManager->QueuePackBurst(_target, false, _popWhenDone, _delay, m_listener->GetTransformValue());
        break;
    case 3: m_packEventManager->QueueDamage(_target, _delay); break;
    default: break;
    }
}

bool PuzzleBoardModel::ApplyLandingEffect(ActorPackBubble* /*_source*/, const PackHitEvent& /*_hit*/,
                                          BoardChangeLists& /*_lists*/)
{
    return false;
}

void PuzzleBoardModel::SpreadFromBubble(ActorPackBubble* /*_bubble*/) {}

void PuzzleBoardModel::ApplyLavaBubbleChanges(ActorPackBubble* /*_bubble*/) {}

void PuzzleBoardModel::DamageBubble(ActorPackBubble* /*_bubble*/, uint32_t /*_hits*/) {}

void PuzzleBoardModel::ActivateKind37(ActorPackBubble* /*_bubble*/) {}

void PuzzleBoardModel::BurstPack(Cell /*_cell*/, int32_t /*_value*/) {}

void PuzzleBoardModel::ActivateKind11(ActorPackBubble* /*_bubble*/) {}

void PuzzleBoardModel::ActivateKind64(ActorPackBubble* /*_bubble*/) {}

void PuzzleBoardModel::ActivateKind65(ActorPackBubble* /*_bubble*/) {}

void PuzzleBoardModel::QueueBubbleEvent(ActorPackBubble* /*_bubble*/, int32_t /*_radius*/, int32_t /*_quiet*/) {}

void PuzzleBoardModel::FlushBubbleEvents() {}

bool PuzzleBoardModel::ClearMarkedBubbles()
{
    return false;
}

void PuzzleBoardModel::PrimeBubble(ActorPackBubble* /*_bubble*/) {}

void PuzzleBoardModel::OnBurstDone() {}

void PuzzleBoardModel::OnOverlaysDone()
{
    m_listener->RefreshShotQueue();
}

void PuzzleBoardModel::RecordActivationStats(const BubbleType& /*_type*/) {}

void PuzzleBoardModel::DamageFlaggedBubble(ActorPackBubble* _bubble, Cell _cell, float _strength)
{
    m_listener->OnBubbleStruck(_bubble, _cell, _strength);
}

void PuzzleBoardModel::AttachOverlay(Cell /*_cell*/) {}

} // namespace Kelvane::Fizzgrove

#pragma once
#include "engine/Core/Vector.h"
#include "source/common/PositionTemplate.h"

#include <cstdint>
#include <memory>

namespace Kelvane::Fizzgrove {

class ActorPackBubble;
class IPackInfoCB;
class PackSquashCrawler;
class PuzzleBoardModel;
class WobbleList;

// The wobble of the pack around a shot's impact or a squash: its crawler works
// out each bubble's push, and each pushed bubble's picture wobbles along it.
// The board manager owns it; the model and the board are borrowed.
class SquidgyPackManager {
public:
    SquidgyPackManager(PuzzleBoardModel* _model, IPackInfoCB* _packInfo, int32_t _unused);
    ~SquidgyPackManager();
    SquidgyPackManager(const SquidgyPackManager&) = delete;
    SquidgyPackManager& operator=(const SquidgyPackManager&) = delete;

    void Update(uint32_t _dtMs);
    // A shot landed at the cell moving along _direction (board unrotated).
    void OnPackHit(PositionTemplate<short> _cell, const Engine::Vec2& _direction, int16_t _firstLiveRow,
                   float _strength);
    void OnPackSquash(PositionTemplate<short> _cell, int32_t _radius, float _amplitude);
    // The bubble's picture wobbles along the push, 35 times its length, starting
    // 40 ms per step from the impact; nothing for no push, or when every wobble is running.
    void SquashBubble(ActorPackBubble* _bubble, const Engine::Vec2& _displacement, uint32_t _depth);

    const WobbleList& GetWobbles() const { return *m_wobbles; }

private:
    std::unique_ptr<PackSquashCrawler> m_crawler;
    std::unique_ptr<WobbleList> m_wobbles;
};

} // namespace Kelvane::Fizzgrove

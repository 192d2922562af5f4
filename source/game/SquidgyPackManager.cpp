/*
 * Turns hits and squashes of the pack into picture wobbles. Both go to the crawler, which is given
 * this manager so that the pushes it works out can come back through SquashBubble. That starts
 * entries in the wobble list, which Update moves on.
 */
#include "source/game/SquidgyPackManager.h"

#include "source/game/IPackInfoCB.h"
#include "source/game/PackSquashCrawler.h"
#include "source/game/WobbleList.h"
#include "source/game/base/ActorPackBubble.h"

#include <cmath>

namespace Kelvane::Fizzgrove {

namespace {

constexpr float kStrengthPerPixel = 35.0f;
constexpr uint32_t kDelayPerStep = 40;
constexpr float kWobbleDurationFactor = 300.0f;

} // namespace

SquidgyPackManager::SquidgyPackManager(PuzzleBoardModel* _model, IPackInfoCB* _packInfo, int32_t /*_unused*/)
    : m_wobbles(std::make_unique<WobbleList>())
{
    m_crawler = std::make_unique<PackSquashCrawler>(_model, _packInfo, this, _packInfo->GetParity());
}

SquidgyPackManager::~SquidgyPackManager()
{
    // The crawler holds a pointer to this manager, so it goes first, while the wobble list that
    // SquashBubble uses still exists.
    m_crawler.reset();
    m_wobbles.reset();
}

void SquidgyPackManager::Update(uint32_t _dtMs)
{
    m_wobbles->Update(_dtMs);
}

void SquidgyPackManager::OnPackHit(PositionTemplate<short> _cell, const Engine::Vec2& _direction,
                                   int16_t /*_firstLiveRow*/, float _strength)
{
    m_crawler->OnPackHit(_cell, _direction, _strength);
}

void SquidgyPackManager::OnPackSquash(PositionTemplate<short> _cell, int32_t _radius, float _amplitude)
{
    m_crawler->OnPackSquash(_cell, _radius, _amplitude);
}

void SquidgyPackManager::SquashBubble(ActorPackBubble* _bubble, const Engine::Vec2& _displacement, uint32_t _depth)
{
    const float length = std::sqrt(_displacement.x * _displacement.x + _displacement.y * _displacement.y);
    PackBubbleView* view = _bubble->GetPackBubbleView();
    // A zero push has no direction and would divide by zero below.
    if (length == 0.0f || view == nullptr)
        return;
    // A push of (0.3, 0.4) at depth 3 has length 0.5: it wobbles along (0.6, 0.8) by 17 pixels,
    // cut from 17.5, after 120 ms.
    const Engine::Vec2 direction(_displacement.x / length, _displacement.y / length);
    // Whole pixels of push.
    m_wobbles->Start(view->GetGraphicsNode(), direction, std::trunc(length * kStrengthPerPixel), _depth * kDelayPerStep,
                     kWobbleDurationFactor, _bubble);
}

} // namespace Kelvane::Fizzgrove

/*
 * Plays each time-left warning's banner once and remembers which were given; OnTimeLeft marks the
 * warning and builds the banner, and OnAnimationFinished takes it off again when it ends.
 */
#include "source/game/hud/TimerCountDownView.h"

#include "engine/Scenegraph/Node.h"
#include "source/game/Characters/FlashPlayerNodeHeralds.h"
#include "source/game/Characters/LoadedTimeline.h"

namespace Kelvane::Fizzgrove {

TimerCountDownView::TimerCountDownView(const Engine::Vec2& _areaSize, Engine::Node* _parent)
    : m_areaSize(_areaSize), m_parent(_parent)
{
}

void TimerCountDownView::OnTimeLeft(int32_t _kind)
{
    if (_kind < 0 || _kind > 3 || m_given[size_t(_kind)])
        return;
    // Marked before the banner is built, so a repeat is ignored even if the animation isn't found.
    m_given[size_t(_kind)] = true;
    if (_kind > 0)
        ShowBanner(kLabels[size_t(_kind - 1)]);
}

void TimerCountDownView::Reset()
{
    m_given = {};
}

void TimerCountDownView::ShowBanner(uint32_t _label)
{
    ++m_shownCount;
    Engine::FlashAnimationData* data = FindTimeline(kBannerAnimation, "TimerCountDownView");
    if (data == nullptr || m_parent.Get() == nullptr)
        return;
    Engine::SharedPtr<Engine::Node> banner(new FlashPlayerNodeTimeLeft(data, kFirstDigit, kSecondDigit, _label, 0, this));
    banner->SetPosition(Engine::Vec2(m_areaSize.x / 2.0f, m_areaSize.y / 2.0f));
    m_parent->AddChildFirst(banner.Get());
}

void TimerCountDownView::OnAnimationFinished(Engine::FlashPlayerNode* _node)
{
    _node->SetVisible(false);
    // Removal is only requested here, as the node is still in use by its caller.
    _node->SetRemoveAfterUpdate(true);
}

} // namespace Kelvane::Fizzgrove

/*
 * Plays a chest timeline on a timer and on presses of a transparent button. Both ways end in Play,
 * which also draws a new wait, so a press pushes the next self-play back. The timer advances in
 * Update by the frame's delta, so the chest stirs by itself only while it is updated.
 */
#include "source/screens/ChallengeTower/ChallengeTowerMapChest.h"

#include "engine/Core/FrameClock.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/gui/Button.h"
#include "source/map/view/MapPicture.h"

#include <cstdlib>

namespace Kelvane::Fizzgrove {

namespace {

constexpr int32_t kPlayOnce = 0;
constexpr Engine::Vec2 kChestButtonSize(200.0f, 200.0f);

// Between five and ten seconds until the chest stirs again.
float NextIdleMs()
{
    // The remainder is 0 to 4999, so the wait is 5000 to 9999 ms.
    return float(std::rand() % 5000 + 5000);
}

} // namespace

ChallengeTowerMapChest::ChallengeTowerMapChest(uint32_t _animationId)
{
    if (Engine::FlashAnimationData* data = FindMapTimeline(_animationId)) {
        m_animation = Engine::SharedPtr<Engine::FlashPlayerNode>(new Engine::FlashPlayerNode(data, kPlayOnce, nullptr, true));
        m_animation->SetScaleX(-1.0f);
        AddChild(m_animation.Get());
    }
    m_button = new Button("", Engine::Vec2(0.0f, 0.0f), kButtonImageId, kButtonImageId, kChestButtonSize,
                          Engine::Vec2(1.0f, 1.0f), Button::kSoundNone);
    m_button->SetAlpha(0.0f);
    m_button->m_clickSignal.Connect({this, &ChallengeTowerMapChest::OnPressed});
    AddChild(m_button);
    m_idleTimer.GetExpiryChannel().AddListener(this, &ChallengeTowerMapChest::Play);
    m_idleTimer.Start(kFirstIdleMs);
}

ChallengeTowerMapChest::~ChallengeTowerMapChest()
{
    m_idleTimer.GetExpiryChannel().RemoveListener(this, &ChallengeTowerMapChest::Play);
}

void ChallengeTowerMapChest::Play()
{
    // Without a timeline a press or an expiry just restarts the wait.
    if (m_animation)
        m_animation->Play(kPlayOnce, 0, 0.0f);
    RestartIdle();
}

void ChallengeTowerMapChest::RestartIdle()
{
    m_idleTimer.Start(NextIdleMs());
}

void ChallengeTowerMapChest::OnPressed(const Engine::String&)
{
    Play();
}

bool ChallengeTowerMapChest::Update()
{
    m_idleTimer.Update(Engine::GetFrameDelta());
    // A timer stopped from outside starts again.
    if (m_idleTimer.IsExpired())
        RestartIdle();
    return true;
}

} // namespace Kelvane::Fizzgrove

/*
 * Shows and turns a single sprite: Start and Stop switch its visibility together with m_running,
 * and Update advances the angle only while that flag is set.
 */
#include "source/screens/Loading/SpinnerGraphics.h"

#include "engine/Core/FrameClock.h"
#include "engine/Core/Math.h"
#include "engine/Core/Quaternion.h"
#include "engine/Drawers/TextureDrawer.h"

namespace Kelvane::Fizzgrove {

namespace {

// The spinner's picture is drawn at the scaled packs' reference scale.
constexpr float kSpinnerReferenceScale = 4.0f;

} // namespace

SpinnerGraphics::SpinnerGraphics()
{
    m_sprite = Engine::TextureDrawer::Create(kTextureId, kSpinnerReferenceScale, 0, -1, false);
    m_sprite->SetVisible(false);
    AddChild(m_sprite);
}

void SpinnerGraphics::Start()
{
    if (m_running != 0)
        return;
    m_sprite->SetVisible(true);
    m_running = 1;
}

void SpinnerGraphics::Stop()
{
    if (m_running == 0)
        return;
    m_sprite->SetVisible(false);
    m_running = 0;
}

bool SpinnerGraphics::Update()
{
    if (m_running != 0) {
        m_angle += Engine::GetFrameDelta() * kDegreesPerMs;
        // A loop, because one long frame can add more than a turn: 1000 ms at 350 degrees gives
        // 850, then 490, then 130.
        while (m_angle > 360.0f)
            m_angle -= 360.0f;
        m_sprite->SetRotation(
            Engine::Quaternion(Engine::Vec3(0.0f, 0.0f, -1.0f), m_angle * Engine::Math::kDegreesToRadians));
    }
    return true;
}

} // namespace Kelvane::Fizzgrove

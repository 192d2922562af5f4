/*
 * Builds a fixed scene of coloured shapes in the screen's constructor, then animates two of them
 * each frame. Update turns the spinner by the elapsed time and advances the marker's tween.
 * Touches restart that tween from m_markerAt, which Update keeps in step with the tween's current
 * position. The application pushes this screen onto its window once the base class has
 * initialised.
 */
#include "source/TestScene.h"

#include "engine/Core/FrameClock.h"
#include "engine/Core/Platform.h"
#include "engine/Scenegraph/ColouredPoly.h"
#include "engine/Scenegraph/ColouredQuad.h"
#include "engine/Scenegraph/Window.h"

namespace Kelvane::Game {

using Engine::Colour;
using Engine::ColouredPoly;
using Engine::ColouredQuad;
using Engine::Vec2;

namespace {

constexpr int32_t kGlideMs = 400;
// Radians per millisecond: a turn every four seconds.
constexpr float kSpinRate = 6.2831853f / 4000.0f;

// The rectangle is centred on the node's own origin, so the position given is the square's centre
// and a rotation turns it in place.
ColouredQuad* Square(Engine::Node& _parent, const Colour& _colour, float _x, float _y, float _half)
{
    auto* quad = new ColouredQuad(_colour);
    quad->SetRect(-_half, -_half, _half, _half);
    quad->SetPosition(Vec2(_x, _y));
    _parent.AddChild(quad);
    return quad;
}

} // namespace

TestScreen::TestScreen()
    : Screen(float(Engine::GetScreenWidth()), float(Engine::GetScreenHeight()), 1.0f, 0.0f, 0.0f, false),
      m_markerTween(nullptr)
{
    const float w = float(Engine::GetScreenWidth());
    const float h = float(Engine::GetScreenHeight());
    SetExtents(Engine::Rect{0.0f, 0.0f, w, h});

    auto* background = new ColouredQuad();
    background->SetRect(0.0f, 0.0f, w, h);
    const Colour top(uint8_t(20), uint8_t(30), uint8_t(80));
    const Colour bottom(uint8_t(20), uint8_t(110), uint8_t(120));
    background->SetCornerColours(top, top, bottom, bottom);
    AddChild(background);

    const float side = w * 0.1f;
    Square(*this, Colour(uint8_t(220), uint8_t(50), uint8_t(50)), w * 0.25f, h * 0.2f, side);
    Square(*this, Colour(uint8_t(60), uint8_t(200), uint8_t(80)), w * 0.5f, h * 0.2f, side);
    Square(*this, Colour(uint8_t(240), uint8_t(210), uint8_t(40)), w * 0.75f, h * 0.2f, side);
    // Half-transparent white over the join of two squares: the node's alpha, which
    // the quad applies to its corners as it draws.
    Square(*this, Colour(uint8_t(255), uint8_t(255), uint8_t(255)), w * 0.375f, h * 0.2f, side * 0.6f)->SetAlpha(0.5f);

    auto* pentagon = new ColouredPoly(Colour(uint8_t(250), uint8_t(140), uint8_t(30)));
    const float radius = w * 0.18f;
    for (int i = 0; i < 5; ++i) {
        // Starts at minus a quarter turn and steps by 72 degrees, so the first point is (0,
        // -radius).
        const float angle = -1.5707963f + float(i) * 6.2831853f / 5.0f;
        pentagon->AddPoint(Vec2(radius * Engine::Math::Cos(angle), radius * Engine::Math::Sin(angle)));
    }
    pentagon->SetPosition(Vec2(w * 0.5f, h * 0.45f));
    AddChild(pentagon);

    m_spinner = Square(*this, Colour(uint8_t(200), uint8_t(60), uint8_t(200)), w * 0.78f, h * 0.72f, side * 0.8f);

    m_markerAt = Vec2(w * 0.3f, h * 0.75f);
    m_marker = Square(*this, Colour(uint8_t(255), uint8_t(255), uint8_t(255)), m_markerAt.x, m_markerAt.y, side * 0.5f);
    // A child of the marker, so its position is relative to the marker and it moves along with it.
    Square(*m_marker, Colour(uint8_t(220), uint8_t(50), uint8_t(50)), 0.0f, 0.0f, side * 0.3f);
    // The tween was constructed with a null target because the marker did not exist yet in the
    // initialiser list.
    m_markerTween.target = m_marker;
}

bool TestScreen::Update()
{
    const float dt = Engine::GetFrameDelta();
    // Scaling by the frame's milliseconds keeps the speed independent of frame rate: 16 ms adds
    // about 0.025 radians.
    m_angle += dt * kSpinRate;
    m_spinner->SetRotation(Engine::Quaternion(Engine::Vec3(0.0f, 0.0f, 1.0f), m_angle));
    m_markerTween.Update(uint32_t(dt));
    if (m_markerTween.current.IsSet())
        m_markerAt = m_markerTween.current;
    return Screen::Update();
}

bool TestScreen::OnTouchBegin(const Vec2& _touch, const Vec2& /*_local*/)
{
    MoveMarkerTo(_touch);
    return true;
}

void TestScreen::OnTouchMove(const Vec2& _touch, const Vec2& /*_local*/)
{
    MoveMarkerTo(_touch);
}

void TestScreen::MoveMarkerTo(const Vec2& _point)
{
    // Starting from m_markerAt rather than the previous target lets a touch during a glide
    // redirect the marker from where it is. Every move event starts a fresh 400 ms glide.
    m_markerTween.Start(m_markerAt, _point, kGlideMs, false, 0);
}

Engine::Window* TestSceneApplication::CreateWindow()
{
    return new Engine::Window();
}

void TestSceneApplication::Initialise()
{
    Application::Initialise();
    Engine::Window* window = GetWindow();
    window->PushScreen(window->GetScreen<TestScreen>(), false, true, true);
}

Engine::Application* CreateApplication()
{
    return new TestSceneApplication();
}

} // namespace Kelvane::Game

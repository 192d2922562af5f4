#pragma once
#include "engine/Application/Application.h"
#include "engine/Scenegraph/PositionTween.h"
#include "engine/Scenegraph/Screen.h"

namespace Kelvane::Game {

// What the game shows until it has screens of its own: coloured shapes, a
// spinning square and a marker that glides to wherever the player touches.
class TestScreen : public Engine::Screen {
    KELVANE_CLASS(TestScreen, Screen)

public:
    TestScreen();

    bool Update() override;
    bool OnTouchBegin(const Engine::Vec2& _touch, const Engine::Vec2& _local) override;
    void OnTouchMove(const Engine::Vec2& _touch, const Engine::Vec2& _local) override;

    Engine::Node* GetMarker() const { return m_marker; }

private:
    void MoveMarkerTo(const Engine::Vec2& _point);

    Engine::Node* m_marker;
    Engine::Node* m_spinner;
    Engine::Vec2 m_markerAt;
    Engine::PositionTween m_markerTween;
    float m_angle = 0.0f;
};

// The game's application while the test scene is all there is.
class TestSceneApplication : public Engine::Application {
public:
    TestSceneApplication() : Engine::Application("Kelvane") {}
    Engine::Window* CreateWindow() override;
    void Initialise() override;
};

// The factory the app delegate calls at launch.
Engine::Application* CreateApplication();

} // namespace Kelvane::Game

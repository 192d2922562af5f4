#pragma once
// What the tower's headless cases share: the bundle's application made current again before a
// case draws or reaches its components. A case that made an application, a draw-call queue or
// folders of its own leaves none of the bundle's in place when it goes.
#include "assets/tests/BundleApplication.h"
#include "assets/tests/BundleTesting.h"
#include "engine/Application/Application.h"
#include "engine/Core/Platform.h"
#include "engine/Graphics/DrawCallQueue.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"
#include "source/gui/GUIScreen.h"

#include <utility>

namespace Kelvane::Fizzgrove::Testing {

// Before the case's own folders: the built bundle's folders are set again.
inline void UseBundleApplication()
{
    Engine::Application* application = Content::Testing::TestApplication();
    Engine::Application::s_current = application;
    Engine::DrawCallQueue::SetCurrent(&application->GetDrawCalls());
    Content::Testing::UseBuiltBundle();
}

// The pixel at layout point (_x, _y) of a screen drawn at rest, with _node shown and hidden.
inline std::pair<Engine::Colour, Engine::Colour> DrawnWithAndWithout(Engine::Node& _screen, Engine::Node* _node, float _x,
                                                                     float _y)
{
    const float width = Engine::GetScreenWidth();
    const float height = Engine::GetScreenHeight();
    const float scale = GUIScreen::LayoutScale(width, height);
    const Engine::Vec2 offset = GUIScreen::LayoutOffset(width, height);
    const int x = int((offset.x + _x * scale) * Engine::Testing::kViewWidth / width);
    const int y = int((offset.y + _y * scale) * Engine::Testing::kViewHeight / height);
    // A popup the router shows slides in first: it is drawn at rest.
    if (auto* screen = dynamic_cast<Engine::Screen*>(&_screen))
        for (int frame = 0; frame < 300 && !screen->GetTransitionState().finished; ++frame) {
            Content::Testing::StepClock(16);
            screen->UpdateTransition();
        }
    Content::Testing::DrawFrame(_screen);
    const Engine::Colour shown = Engine::Testing::ReadPixel(x, y);
    _node->SetVisible(false);
    Content::Testing::DrawFrame(_screen);
    _node->SetVisible(true);
    return {shown, Engine::Testing::ReadPixel(x, y)};
}

} // namespace Kelvane::Fizzgrove::Testing

#pragma once
// What the tower's headless cases share: the bundle's application made current again before a
// case draws or reaches its components. A case that made an application, a draw-call queue or
// folders of its own leaves none of the bundle's in place when it goes.
#include "assets/tests/BundleApplication.h"
#include "assets/tests/BundleTesting.h"
#include "engine/Application/Application.h"
#include "engine/Graphics/DrawCallQueue.h"

namespace Kelvane::Fizzgrove::Testing {

// Before the case's own folders: the built bundle's folders are set again.
inline void UseBundleApplication()
{
    Engine::Application* application = Content::Testing::TestApplication();
    Engine::Application::s_current = application;
    Engine::DrawCallQueue::SetCurrent(&application->GetDrawCalls());
    Content::Testing::UseBuiltBundle();
}

} // namespace Kelvane::Fizzgrove::Testing

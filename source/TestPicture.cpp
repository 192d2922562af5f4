/*
 * Draws one pulsing square on a cleared background each time the display link ticks. The touch
 * callbacks store a position and a held flag, and the next Tick reads them to place and colour the
 * square. DidFinishLaunching creates the quad and centres the square, so it has to succeed before
 * Tick can draw anything useful.
 */
#include "source/TestPicture.h"

#include "engine/Core/Log.h"

#include <algorithm>
#include <cmath>

namespace Kelvane::Game {

bool TestPicture::DidFinishLaunching()
{
    std::string error;
    if (!m_quad.Create(error))
    {
        Engine::LogError(error.c_str());
        return false;
    }
    Host::GLView& view = m_host.GetView();
    m_x = view.GetWidth() / 2.0f;
    m_y = view.GetHeight() / 2.0f;
    view.SetTouchListener(this);
    return true;
}

void TestPicture::DidBecomeActive()
{
    m_host.GetDisplayLink().Start(*this);
}

void TestPicture::WillResignActive()
{
    m_host.GetDisplayLink().Stop();
}

void TestPicture::WillTerminate()
{
    m_host.GetDisplayLink().Stop();
    m_host.GetView().SetTouchListener(nullptr);
}

void TestPicture::Tick(const Host::DisplayLinkTime& _time)
{
    Host::GLView& view = m_host.GetView();
    const int width = view.GetWidth();
    const int height = view.GetHeight();
    glViewport(0, 0, width, height);
    glClearColor(0.08f, 0.16f, 0.24f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    // A slow pulse shows the loop is running.
    const float pulse = 0.85f + 0.15f * static_cast<float>(std::sin(_time.timestamp * 4.0));
    // The pulse runs from 0.7 to 1.0 and scales the colour channels, while alpha stays at 1.
    const float held[4] = {1.0f * pulse, 0.62f * pulse, 0.1f * pulse, 1.0f};
    const float idle[4] = {0.35f * pulse, 0.75f * pulse, 0.95f * pulse, 1.0f};
    // A tenth of the shorter side: a 1080 by 1920 view gives 108, so the square is 216 wide.
    const float half = std::min(width, height) / 10.0f;
    m_quad.Draw(width, height, m_x - half, m_y - half, m_x + half, m_y + half, m_held ? held : idle);
    view.Present();
}

void TestPicture::OnTouchBegan(float _x, float _y)
{
    m_x = _x;
    m_y = _y;
    m_held = true;
}

void TestPicture::OnTouchMoved(float _x, float _y)
{
    m_x = _x;
    m_y = _y;
}

void TestPicture::OnTouchEnded(float _x, float _y)
{
    m_x = _x;
    m_y = _y;
    m_held = false;
}

} // namespace Kelvane::Game

#include "engine/Graphics/StateCache.h"
#include "engine/Graphics/tests/HeadlessGraphics.h"

#include <gtest/gtest.h>

namespace Kelvane::Engine {
namespace {

GLint Bound(GLenum _binding)
{
    GLint name = -1;
    glGetIntegerv(_binding, &name);
    return name;
}

// A render buffer bound through the cache leaves what it believes of the frame buffer alone, and
// the other way round: each bind after the other still reaches GL.
TEST(StateCacheTest, FramebufferAndRenderbufferBindingsAreKeptApart)
{
    ASSERT_NE(Testing::GetHeadlessView(), nullptr) << "no offscreen GL context on this machine";
    GLuint framebuffer = 0, renderbuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glGenRenderbuffers(1, &renderbuffer);
    Platform::StateCache cache;

    cache.BindFramebuffer(framebuffer);
    cache.BindRenderbuffer(0);
    cache.BindFramebuffer(0);
    EXPECT_EQ(Bound(GL_FRAMEBUFFER_BINDING), 0);

    cache.BindRenderbuffer(renderbuffer);
    cache.BindFramebuffer(framebuffer);
    cache.BindFramebuffer(0);
    cache.BindRenderbuffer(0);
    EXPECT_EQ(Bound(GL_RENDERBUFFER_BINDING), 0);

    // Left as the renderer's own cache believes it.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &renderbuffer);
    glDeleteFramebuffers(1, &framebuffer);
}

} // namespace
} // namespace Kelvane::Engine

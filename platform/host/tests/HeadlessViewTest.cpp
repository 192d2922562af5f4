/*
 * Drives GLView offscreen against a real OpenGL ES 2 driver. Each rendering test makes its own
 * view, whose context is current once Create returns, so the GL calls that follow go straight to
 * it. Pixels come back either through ReadFrame or through a capture requested before Present, and
 * are compared exactly. The remaining tests cover the extension report, shader errors and a
 * refused size.
 */
#include "platform/host/FlatQuad.h"
#include "platform/host/GLProgram.h"
#include "platform/host/GLView.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Kelvane::Host {
namespace {

constexpr int kWidth = 64;
constexpr int kHeight = 48;

std::unique_ptr<GLView> MakeView(unsigned _disabledExtensions = 0)
{
    std::string error;
    std::unique_ptr<GLView> view =
        GLView::Create(ViewConfig{.headless = true, .width = kWidth, .height = kHeight,
                                  .disabledExtensions = _disabledExtensions},
                       error);
    // An EXPECT because GoogleTest's ASSERT macros only work in functions returning void. Callers
    // must therefore assert the pointer themselves before using it.
    EXPECT_NE(view, nullptr) << error;
    return view;
}

// Alpha is not a parameter: it must be 255, so tests using this have to clear and draw with opaque
// colours.
void ExpectPixel(const Image& _image, int _x, int _y, std::uint8_t _r, std::uint8_t _g, std::uint8_t _b)
{
    const std::uint8_t* pixel = _image.PixelAt(_x, _y);
    EXPECT_EQ(pixel[0], _r) << "at " << _x << "," << _y;
    EXPECT_EQ(pixel[1], _g) << "at " << _x << "," << _y;
    EXPECT_EQ(pixel[2], _b) << "at " << _x << "," << _y;
    EXPECT_EQ(pixel[3], 255) << "at " << _x << "," << _y;
}

TEST(HeadlessView, CreatesAnOpenGLES2ContextOfTheAskedSize)
{
    std::unique_ptr<GLView> view = MakeView();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->IsHeadless());
    EXPECT_EQ(view->GetWidth(), kWidth);
    EXPECT_EQ(view->GetHeight(), kHeight);
    EXPECT_EQ(view->GetContentScale(), 1.0f);
    EXPECT_EQ(view->GetViewFramebuffer(), 0u);
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(std::strncmp(version, "OpenGL ES ", 10), 0) << version;
    EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

    // The probe agrees with the context's own list, whatever the driver offers.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    // Holds because MakeView disables nothing by default; with a disabled bit set, the driver
    // could list an extension that the probe reports as absent.
    EXPECT_EQ(view->GetExtensions().vertexArrayObject, HasExtension(extensions, "GL_OES_vertex_array_object"));
    EXPECT_EQ(view->GetExtensions().mapBuffer, HasExtension(extensions, "GL_OES_mapbuffer"));
    EXPECT_EQ(view->GetExtensions().discardFramebuffer, HasExtension(extensions, "GL_EXT_discard_framebuffer"));
    EXPECT_NE(view->Describe().find("offscreen"), std::string::npos) << view->Describe();
}

TEST(HeadlessView, DisabledExtensionsAreReportedMissing)
{
    std::unique_ptr<GLView> view = MakeView(GLExtensions::kVertexArrayObject | GLExtensions::kMapBuffer
                                            | GLExtensions::kDiscardFramebuffer);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(view->GetExtensions().vertexArrayObject);
    EXPECT_FALSE(view->GetExtensions().mapBuffer);
    EXPECT_FALSE(view->GetExtensions().discardFramebuffer);
    view->Present(); // presents without the discard
}

TEST(HeadlessView, ClearAndDrawReadBackWithTheOriginAtTheTopLeft)
{
    std::unique_ptr<GLView> view = MakeView();
    ASSERT_NE(view, nullptr);
    glViewport(0, 0, kWidth, kHeight);
    glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    // Declared after the view, so it is destroyed first, while the view still exists.
    FlatQuad quad;
    std::string error;
    ASSERT_TRUE(quad.Create(error)) << error;
    // Corners are given in pixels from the top left, with the right and bottom edges excluded:
    // green covers x 0 to 31 and y 0 to 23, blue x 56 to 63 and y 44 to 47. The two differ in size
    // and colour, so a flipped or mirrored frame cannot pass.
    quad.Draw(kWidth, kHeight, 0.0f, 0.0f, kWidth / 2.0f, kHeight / 2.0f, {0.0f, 1.0f, 0.0f, 1.0f});
    quad.Draw(kWidth, kHeight, kWidth - 8.0f, kHeight - 4.0f, float(kWidth), float(kHeight), {0.0f, 0.0f, 1.0f, 1.0f});
    ASSERT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    const Image frame = ReadFrame(kWidth, kHeight);
    ASSERT_EQ(frame.rgba.size(), std::size_t(kWidth * kHeight * 4));
    // Each rectangle is sampled at opposite corners, and the red samples just outside catch an
    // edge that is off by one: x 32 lies beside green and x 55 beside blue.
    ExpectPixel(frame, 0, 0, 0, 255, 0);
    ExpectPixel(frame, kWidth / 2 - 1, kHeight / 2 - 1, 0, 255, 0);
    ExpectPixel(frame, kWidth / 2, 0, 255, 0, 0);
    ExpectPixel(frame, 0, kHeight / 2, 255, 0, 0);
    ExpectPixel(frame, kWidth - 8, kHeight - 4, 0, 0, 255);
    ExpectPixel(frame, kWidth - 1, kHeight - 1, 0, 0, 255);
    ExpectPixel(frame, kWidth - 9, kHeight - 1, 255, 0, 0);
}

TEST(HeadlessView, CapturesThePresentedFrameOnRequestOnly)
{
    std::unique_ptr<GLView> view = MakeView();
    ASSERT_NE(view, nullptr);
    Image image;
    // Blue here and yellow below, so a capture holding the earlier frame would fail the pixel
    // check.
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    view->Present();
    EXPECT_FALSE(view->TakeCapture(image)) << "nothing was asked for";

    // The request comes before Present, which fills the capture; TakeCapture then hands it over
    // and leaves nothing for a second call.
    view->RequestCapture();
    glClearColor(1.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    view->Present();
    ASSERT_TRUE(view->TakeCapture(image));
    EXPECT_EQ(image.width, kWidth);
    EXPECT_EQ(image.height, kHeight);
    ExpectPixel(image, 5, 5, 255, 255, 0);
    EXPECT_FALSE(view->TakeCapture(image)) << "a capture is handed over once";
}

TEST(HeadlessView, ViewsCanBeMadeOneAfterAnother)
{
    // The view dies at the end of each pass, before the next is made, so creation must work after
    // a teardown and leave the new context current for the clear and the read.
    for (int i = 0; i < 3; ++i)
    {
        std::unique_ptr<GLView> view = MakeView();
        ASSERT_NE(view, nullptr);
        glClearColor(0.0f, 1.0f, 1.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ExpectPixel(ReadFrame(kWidth, kHeight), 3, 3, 0, 255, 255);
    }
}

TEST(HeadlessView, ShaderErrorsComeBackAsText)
{
    // Compiling a shader needs a current context, so the view is kept alive although nothing is
    // drawn.
    std::unique_ptr<GLView> view = MakeView();
    ASSERT_NE(view, nullptr);
    std::string error;
    EXPECT_EQ(BuildProgram("#version 100\nvoid main() { gl_Position = nonsense; }\n",
                           "#version 100\nvoid main() {}\n", error),
              0u);
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the driver's own wording after it open.
    EXPECT_EQ(error.rfind("vertex shader failed to compile: ", 0), 0u) << error;
}

TEST(HeadlessView, RejectsAnEmptySize)
{
    std::string error;
    // Only the width is zero, which shows that one empty dimension is enough for a refusal.
    EXPECT_EQ(GLView::Create(ViewConfig{.headless = true, .width = 0, .height = 10}, error), nullptr);
    EXPECT_FALSE(error.empty());
}

} // namespace
} // namespace Kelvane::Host

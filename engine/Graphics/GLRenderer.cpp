#include "engine/Graphics/GLRenderer.h"

#include "engine/Core/Log.h"
#include "engine/Core/Memory.h"
#include "engine/Core/Platform.h"
#include "engine/Graphics/DrawCall.h"
#include "engine/Graphics/HeldFrame.h"
#include "engine/Graphics/Material.h"
#include "engine/Graphics/StateCache.h"
#include "engine/Graphics/Texture.h"
#include "engine/Graphics/TextureRowScale.h"
#include "engine/IO/File.h"
#include "platform/host/GLProgram.h"
#include "platform/host/GLView.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>
#include <vector>

// Sections, in order:
//   helpers      the staging array and the streamed buffers (StreamVertices, StreamIndices)
//                what a draw changes (BlendScalesByAlpha, Invisible, Culled, MapsTexelsToPixels)
//                the texture and blend state of a draw (SelectBlend, SelectTexture)
//                held frames: holding draws, drawing them again where they changed, in the view
//                or in a target of their own copied to it (HoldQuadRun, Replay, PresentHeldFrame)
//                the shader program and the projection
//   public       start-up and shut-down, the frame (BeginFrame, Clear, Present), clip and
//                viewport, the draws (DrawQuadRun, DrawIndexedTriangles), statistics, and the
//                held frames' switches (SetHoldsFrames, DrawHeldDraws, NoteTextureChange)
namespace Kelvane::Engine::Platform {

namespace {

constexpr const char* kShaderFailed = "GL shader failed to compile.";
// The index buffer holds the indices of many draws.
constexpr uint32_t kStreamIndices = 65536;
static_assert(DrawCall::kMaxIndexCount <= kStreamIndices, "one draw's indices must fit the index buffer");
// The vertex buffer holds the vertices of many draws too, but fewer than the staging can give
// one draw (it grows for such a draw until it is next orphaned): each buffer the driver makes
// is resident whole, and an orphaned one stays while its draws are pending, so a buffer the
// staging's size held up to two copies of nearly 1 MB where a frame streams a few hundred.
constexpr uint32_t kStreamVertices = 8192;
// A quad's corners (top-left, top-right, bottom-left, bottom-right) as two triangles. Separate
// triangles, not one strip: the software rasteriser may take an upright pair as one rectangle,
// and a busy level cost it a tenth less CPU drawn so.
constexpr uint32_t kQuadTriangles[6] = {0, 1, 2, 2, 1, 3};
// How far off a whole pixel or texel a quad's corner may lie and still count as on it: where
// linear filtering would blend in a neighbour by less than its 8-bit weights can show.
constexpr float kAlignSlack = 1.0f / 1024.0f;

struct ShaderProgram {
    GLuint program = 0;
    GLint position = -1;
    GLint sourceColour = -1;
    GLint texCoordIn = -1;
    GLint projection = -1;
    GLint texture = -1;
    GLint rowScale = -1;
};

// Vertices of a quad run that draw with one filter.
struct NearestStretch {
    uint32_t first;
    uint32_t vertices;
    bool nearest;
};

struct Renderer {
    Host::GLView* view = nullptr;
    const Host::GLExtensions* extensions = nullptr;
    bool initialised = false;
    ShaderProgram shader;
    StateCache cache;
    Colour requestedClear{uint8_t(0), uint8_t(108), uint8_t(0), uint8_t(0)};
    int16_t clip[4] = {0, 0, 0, 0};
    int32_t viewport[4] = {0, 0, 0, 0};
    GLuint currentProgram = StateCache::kUnknown;
    GLuint boundVertexArray = StateCache::kUnknown;
    bool projectionUploaded = false;
    float projection[16] = {};
    GLuint vertexArray = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    // One white texel: shapes sample it, so that one shader without a branch draws everything.
    GLuint whiteTexture = 0;
    // Where the next draw's vertices and indices go in the two buffers, and the vertex the
    // attributes point at.
    uint32_t streamedVertices = 0;
    uint32_t streamedIndices = 0;
    uint32_t vertexBufferVertices = 0; // the vertex buffer's size
    uint32_t attributeBase = 0;
    DrawStats stats{0, 0, 0, 0};
    // The textures stored with fewer rows than described, and the scale the shader holds now
    // (0: not set since the program was made).
    std::unordered_map<GLuint, float> rowScales;
    float rowScale = 0.0f;
    // Kept between runs, so that a frame's runs allocate nothing once it has grown.
    std::vector<NearestStretch> stretches;

    // Frames drawn over the last one only where their draws differ from its: a software
    // rasteriser pays for every pixel drawn. They are drawn in the view where its present keeps
    // the frame, else into a target of their own copied to the view.
    bool holdsFrames = false;
    // Between the frame start and the present: draws are held, not drawn.
    bool recording = false;
    // Held draws being drawn.
    bool replaying = false;
    // The target holds the screen's top row first in memory, as the view does, so that its copy
    // to the view is a plain copy of memory (a software rasteriser runs a shader over every pixel
    // of a flipped one). Drawn so with the clip origin at the upper left, which also keeps the
    // view's rule for pixels on an edge; without clip control the target is drawn GL's way up.
    bool targetRowsDown = false;
    void (*clipControl)(GLenum, GLenum) = nullptr;
    // The next present draws the whole frame (no last frame to compare, or part drawn already).
    bool wholeFrame = true;
    // Held commands of this frame drawn already (a texture or material changed mid-frame).
    uint32_t replayed = 0;
    HeldFrame frame;
    HeldFrame last;
    // Draws outside it are left out and the scissor keeps within it while culling.
    PixelRect cull{0, 0, 0, 0};
    bool culling = false;
    // Where the last held frame changed the view: all the window is shown anew.
    std::vector<Host::ViewRect> changed;
    // 0 while held frames are drawn in the view.
    GLuint target = 0;
    GLuint targetTexture = 0;
    // OpenGL ES 3's frame-buffer blit, which copies the target to the view as memory, where a
    // drawn copy runs the shader on every pixel; null before ES 3.
    void (*blitFramebuffer)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield, GLenum) = nullptr;
    // The size the held frames are drawn at, in the target or in the view.
    int32_t targetWidth = 0;
    int32_t targetHeight = 0;
    // The blend function the held draws will leave, followed as they are held (shapes draw
    // with the one the last textured draw chose).
    BlendFunc heldBlend{0, 0};
    // Each texture's last upload, so that a picture uploaded again counts as changed.
    std::unordered_map<GLuint, uint32_t> stamps;
    uint32_t lastStamp = 0;
};

Renderer s_renderer;

// Zero-filled, so that its pages are first touched by the draws that write them: a frame
// stages a few hundred vertices of the 49,152, and the start no longer fills them all.
GLVertex s_stagingVertices[kStagingVertices] = {};

GLVertex* StagingVertices()
{
    return s_stagingVertices;
}

bool HasVertexArrays()
{
    return s_renderer.extensions != nullptr && s_renderer.extensions->vertexArrayObject;
}

void BindVertexArray(GLuint _name)
{
    if (!HasVertexArrays() || _name == s_renderer.boundVertexArray)
        return;
    s_renderer.extensions->BindVertexArray(_name);
    s_renderer.boundVertexArray = _name;
}

// Enables the three attributes and points them at the vertex buffer from vertex _base on.
void PointAttributes(uint32_t _base)
{
    const ShaderProgram& shader = s_renderer.shader;
    const auto stride = GLsizei(sizeof(GLVertex));
    const uintptr_t offset = uintptr_t(_base) * sizeof(GLVertex);
    glEnableVertexAttribArray(GLuint(shader.position));
    glEnableVertexAttribArray(GLuint(shader.sourceColour));
    glEnableVertexAttribArray(GLuint(shader.texCoordIn));
    glVertexAttribPointer(GLuint(shader.position), 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
    glVertexAttribPointer(GLuint(shader.sourceColour), 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
        reinterpret_cast<void*>(offset + 8));
    glVertexAttribPointer(GLuint(shader.texCoordIn), 2, GL_FLOAT, GL_FALSE, stride,
        reinterpret_cast<void*>(offset + 12));
    s_renderer.attributeBase = _base;
}

// Position and colour (white without colours); the texture coordinate only for a
// textured call, else the slot keeps what it held. False when the colour is not opaque.
bool WriteVertex(GLVertex& _vertex, const DrawCall& _call, uint32_t _index)
{
    _vertex.x = _call.positions[_index].x;
    _vertex.y = _call.positions[_index].y;
    _vertex.colour = _call.colours != nullptr ? _call.colours[_index]
                                              : Colour(uint8_t(255), uint8_t(255), uint8_t(255), uint8_t(255));
    if (IsTextured(_call)) {
        _vertex.u = _call.uvs[_index].x;
        _vertex.v = _call.uvs[_index].y;
    }
    return _vertex.colour.a == 255;
}

// Binds the vertex layout and the vertex buffer and appends the staged vertices behind what
// the draws before left there; returns the first one's place. The buffer is orphaned only
// when it is full, so that the driver keeps one buffer in flight, not one per draw.
uint32_t StreamVertices(uint32_t _count)
{
    Renderer& r = s_renderer;
    BindVertexArray(r.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, r.vertexBuffer);
    if (r.streamedVertices + _count > r.vertexBufferVertices) {
        r.vertexBufferVertices = std::max(kStreamVertices, _count);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(GLVertex) * r.vertexBufferVertices), nullptr, GL_DYNAMIC_DRAW);
        r.streamedVertices = 0;
    }
    const uint32_t first = r.streamedVertices;
    glBufferSubData(GL_ARRAY_BUFFER, GLintptr(first * sizeof(GLVertex)), GLsizeiptr(_count * sizeof(GLVertex)),
        StagingVertices());
    r.streamedVertices += _count;
    return first;
}

// Points the attributes at vertex _base unless they point there already (without a vertex
// array object, another GL user may have moved them: they are set every time).
void UseAttributesFrom(uint32_t _base)
{
    if (!HasVertexArrays() || s_renderer.attributeBase != _base)
        PointAttributes(_base);
}

// Appends the indices to the index buffer as StreamVertices does; returns their byte offset.
uintptr_t StreamIndices(const uint16_t* _indices, uint32_t _count)
{
    Renderer& r = s_renderer;
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.indexBuffer);
    if (r.streamedIndices + _count > kStreamIndices) {
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(uint16_t) * kStreamIndices), nullptr, GL_DYNAMIC_DRAW);
        r.streamedIndices = 0;
    }
    const uintptr_t offset = uintptr_t(r.streamedIndices) * sizeof(uint16_t);
    glBufferSubData(GL_ELEMENT_ARRAY_BUFFER, GLintptr(offset), GLsizeiptr(_count * sizeof(uint16_t)), _indices);
    r.streamedIndices += _count;
    return offset;
}

void Unbind()
{
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    BindVertexArray(0);
}

void Count(uint32_t _vertices)
{
    ++s_renderer.stats.draws;
    s_renderer.stats.vertices += _vertices;
    s_renderer.stats.lastVertices = _vertices;
}

// Whether the blend that will draw _call scales its colour by the source alpha (straight
// alpha and additive materials; shapes keep the function the last textured call chose).
bool BlendScalesByAlpha(const DrawCall& _call, const BlendFunc& _shapesFunc)
{
    if (IsTextured(_call))
        return !_call.premultiplied || _call.material->GetMode() == Material::kModeAdditive;
    return _shapesFunc.source == GL_SRC_ALPHA || (_shapesFunc.source == 0 && _shapesFunc.destination == 0);
}

bool BlendScalesByAlpha(const DrawCall& _call)
{
    return BlendScalesByAlpha(_call, s_renderer.cache.GetBlendFunc());
}

// The blend function a textured call draws with.
BlendFunc TexturedBlend(const DrawCall& _call)
{
    if (_call.material->GetMode() == Material::kModeAdditive)
        return {GL_SRC_ALPHA, GL_ONE};
    return _call.premultiplied ? BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA} : BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
}

// Whether the quad or triangles of _count vertices from _first lie outside the culling rectangle.
bool Culled(const DrawCall& _call, uint32_t _first, uint32_t _count)
{
    if (!s_renderer.culling || _count == 0)
        return false;
    float x0, y0, x1, y1;
    // Non-finite corners are kept: the rasteriser decides what they cover.
    if (!BoxOf(_call.positions + _first, _count, x0, y0, x1, y1))
        return false;
    const PixelRect& cull = s_renderer.cull;
    return x1 + 1.0f < float(cull.x0) || x0 - 1.0f > float(cull.x1) || y1 + 1.0f < float(cull.y0)
           || y0 - 1.0f > float(cull.y1);
}

bool NearlyEqual(float _a, float _b)
{
    return std::fabs(_a - _b) <= kAlignSlack;
}

bool IsWhole(float _value)
{
    return NearlyEqual(_value, std::round(_value));
}

// Whether the textured quad from vertex _first lays its texels one to one on whole pixels:
// upright, unscaled (mirrored, or turned a quarter in its atlas, is fine) and on pixel and texel
// edges, in a texture _width by _height texels as described. Each pixel then samples a texel's
// centre, where the nearest texel is the filtered colour at a fraction of a software
// rasteriser's cost.
bool MapsTexelsToPixels(const DrawCall& _call, uint32_t _first, float _width, float _height)
{
    const Vec2* p = _call.positions + _first;
    const Vec2* t = _call.uvs + _first;
    const bool upright = NearlyEqual(p[0].y, p[1].y) && NearlyEqual(p[2].y, p[3].y) && NearlyEqual(p[0].x, p[2].x)
                         && NearlyEqual(p[1].x, p[3].x);
    if (!upright || !IsWhole(p[0].x) || !IsWhole(p[0].y) || !IsWhole(t[0].x * _width) || !IsWhole(t[0].y * _height))
        return false;
    const float across = std::fabs(p[1].x - p[0].x);
    const float down = std::fabs(p[2].y - p[0].y);
    if (t[0].y == t[1].y && t[2].y == t[3].y && t[0].x == t[2].x && t[1].x == t[3].x)
        return NearlyEqual(std::fabs(t[1].x - t[0].x) * _width, across)
               && NearlyEqual(std::fabs(t[2].y - t[0].y) * _height, down);
    // Turned in the atlas: u runs down the screen and v across it.
    if (t[0].x == t[1].x && t[2].x == t[3].x && t[0].y == t[2].y && t[1].y == t[3].y)
        return NearlyEqual(std::fabs(t[1].y - t[0].y) * _height, across)
               && NearlyEqual(std::fabs(t[2].x - t[0].x) * _width, down);
    return false;
}

// Switches the bound texture's filter when it differs from what the draw needs.
void SetNearest(const TextureImplOpenGL& _texture, bool _nearest)
{
    if (_texture.nearest == _nearest)
        return;
    const GLint filter = _nearest ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    _texture.nearest = _nearest;
}

// Whether a textured call's quads cover what is under them without blending: an opaque picture
// in opaque colours, not added.
bool DrawsUnblended(const DrawCall& _call, bool _opaqueColours)
{
    if (!IsTextured(_call))
        return false;
    const TextureImplOpenGL* texture = _call.material->GetTexture()->GetPlatformTexture();
    return texture != nullptr && texture->opaque && _opaqueColours
           && _call.material->GetMode() != Material::kModeAdditive;
}

// The program current and its projection set. A draw may come before the first frame starts:
// a uniform set then, with no program current, is lost while the cache holds it as set.
void UseShaderProgram()
{
    Renderer& r = s_renderer;
    if (r.currentProgram != r.shader.program) {
        glUseProgram(r.shader.program);
        r.currentProgram = r.shader.program;
    }
    if (!r.projectionUploaded) {
        glUniformMatrix4fv(r.shader.projection, 1, GL_FALSE, r.projection);
        r.projectionUploaded = true;
    }
}

// The blending a call draws with, which is all of its state that the draws after it find:
// false (and nothing set) when its texture is not uploaded yet. _opaqueColours: every vertex
// colour the draw uses has full alpha.
bool SelectBlend(const DrawCall& _call, bool _opaqueColours)
{
    StateCache& cache = s_renderer.cache;
    if (!IsTextured(_call)) {
        // Shapes draw with the blending the last textured call chose, on even where that
        // call's opaque picture needed none; before any texture has drawn, ordinary alpha.
        if (!cache.IsBlendOn()) {
            cache.SetBlend(true);
            if (cache.GetBlendFunc().source == 0 && cache.GetBlendFunc().destination == 0)
                cache.SetBlendFunc({GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
        }
        return true;
    }
    if (_call.material->GetTexture()->GetPlatformTexture() == nullptr)
        return false;
    cache.SetBlendFunc(TexturedBlend(_call));
    // An opaque picture in opaque colours covers what is under it whatever the function.
    cache.SetBlend(!DrawsUnblended(_call, _opaqueColours));
    return true;
}

// The texture and blend state of a call; false when its texture is not uploaded yet.
// _opaqueColours: every vertex colour the draw uses has full alpha; _nearest: every quad lays
// its texels one to one on pixels.
bool SelectTexture(const DrawCall& _call, bool _opaqueColours, bool _nearest)
{
    UseShaderProgram();
    StateCache& cache = s_renderer.cache;
    const ShaderProgram& shader = s_renderer.shader;
    if (!SelectBlend(_call, _opaqueColours))
        return false;
    cache.SetSamplerUnit(shader.texture, 0);
    if (!IsTextured(_call)) {
        cache.BindTexture(s_renderer.whiteTexture);
        return true;
    }
    const TextureImplOpenGL* texture = _call.material->GetTexture()->GetPlatformTexture();
    cache.BindTexture(texture->name);
    SetNearest(*texture, _nearest);
    const float rowScale = GetTextureRowScale(texture->name);
    if (rowScale != s_renderer.rowScale) {
        glUniform1f(shader.rowScale, rowScale);
        s_renderer.rowScale = rowScale;
    }
    return true;
}

bool Recording()
{
    return s_renderer.recording && !s_renderer.replaying;
}

// The state a held run starting with _first draws with, as the renderer will find it when the
// run is drawn: the blend function the held draws leave is followed as they are held.
// _drawsSomething: some quad of the run shows.
HeldState HoldState(const DrawCall& _first, bool _drawsSomething)
{
    Renderer& r = s_renderer;
    HeldState state{0, 0, 0, _first.premultiplied, 0, 0};
    BlendFunc func = r.heldBlend;
    if (IsTextured(_first)) {
        state.mode = _first.material->GetMode();
        const TextureImplOpenGL* texture = _first.material->GetTexture()->GetPlatformTexture();
        if (texture == nullptr)
            return state;
        state.texture = texture->name;
        const auto found = r.stamps.find(texture->name);
        state.stamp = found != r.stamps.end() ? found->second : 0;
        func = TexturedBlend(_first);
        if (_drawsSomething)
            r.heldBlend = func;
    } else if (_drawsSomething && func.source == 0 && func.destination == 0) {
        func = BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA};
        r.heldBlend = func;
    }
    state.blendSource = func.source;
    state.blendDestination = func.destination;
    return state;
}

// The pixels of a view _width by _height that an upright quad from vertex _first surely covers,
// a pixel in from its edges inside the view so that no rule for pixels on an edge matters;
// empty for any other quad.
PixelRect InnerPixels(const DrawCall& _call, uint32_t _first, int32_t _width, int32_t _height)
{
    const Vec2* p = _call.positions + _first;
    if (p[0].y != p[1].y || p[2].y != p[3].y || p[0].x != p[2].x || p[1].x != p[3].x)
        return {0, 0, 0, 0};
    const float x0 = std::min(p[0].x, p[1].x), x1 = std::max(p[0].x, p[1].x);
    const float y0 = std::min(p[0].y, p[2].y), y1 = std::max(p[0].y, p[2].y);
    // Far-off or non-finite corners are left to the rasteriser's clipping: no claim is made.
    constexpr float kFar = 32768.0f;
    if (!(x0 < x1 && y0 < y1 && x0 > -kFar && y0 > -kFar && x1 < kFar && y1 < kFar))
        return {0, 0, 0, 0};
    const auto low = [](float _edge) { return _edge <= 0.0f ? 0 : int32_t(_edge) + 2; };
    const auto high = [](float _edge, int32_t _size) {
        return _edge >= float(_size) ? _size : std::max(int32_t(std::max(_edge, 0.0f)) - 1, 0);
    };
    return {low(x0), low(y0), high(x1, _width), high(y1, _height)};
}

// The picture whose opaque texels let a run's quads hide what is under them: null for shapes,
// additive pictures and pictures not uploaded. A run's calls share one material.
const TextureImplOpenGL* HidingTexture(const DrawCall& _first)
{
    if (!IsTextured(_first) || _first.material->GetMode() == Material::kModeAdditive)
        return nullptr;
    return _first.material->GetTexture()->GetPlatformTexture();
}

// Whether the quad from vertex _first shows only opaque texels of _texture in opaque colours:
// drawn blended or not, it hides what is under it.
bool QuadHidesWhatIsUnder(const DrawCall& _call, uint32_t _first, const TextureImplOpenGL& _texture)
{
    for (uint32_t corner = 0; corner < 4 && _call.colours != nullptr; ++corner)
        if (_call.colours[_first + corner].a != 255)
            return false;
    float u0, v0, u1, v1;
    return BoxOf(_call.uvs + _first, 4, u0, v0, u1, v1) && _texture.OpaqueWithin(u0, v0, u1, v1);
}

// Holds a run of quad calls until the frame is presented, with the largest rectangle that one of
// its quads covers with opaque pixels: what is drawn before it there cannot show.
void HoldQuadRun(DrawCall* const* _calls, uint32_t _count)
{
    const DrawCall& first = *_calls[0];
    const bool scalesByAlpha = BlendScalesByAlpha(first, s_renderer.heldBlend);
    const TextureImplOpenGL* hiding = HidingTexture(first);
    bool shows = false;
    PixelRect covers{0, 0, 0, 0};
    uint32_t quads = 0;
    for (uint32_t c = 0; c < _count && quads < kMaxRunQuads; ++c) {
        const DrawCall& call = *_calls[c];
        for (uint32_t q = 0; q < (call.vertexCount >> 2) && quads < kMaxRunQuads; ++q, ++quads) {
            if (Invisible(call, q * 4, 4, scalesByAlpha))
                continue;
            shows = true;
            if (hiding == nullptr)
                continue;
            const PixelRect inner = InnerPixels(call, q * 4, s_renderer.view->GetWidth(), s_renderer.view->GetHeight());
            if (!inner.IsEmpty() && (covers.IsEmpty() || inner.Area() > covers.Area())
                && QuadHidesWhatIsUnder(call, q * 4, *hiding))
                covers = inner;
        }
    }
    s_renderer.frame.AddCalls(HeldFrame::Kind::Quads, _calls, _count, HoldState(first, shows), GetScissor(),
                              scalesByAlpha);
    if (!covers.IsEmpty())
        s_renderer.frame.SetLastCovers(covers);
}

// Draws the held commands from _from up to _to into whatever frame buffer is bound; those before
// _drawFrom only set their scissor, as they are covered where this pass draws.
void Replay(uint32_t _from, uint32_t _to, uint32_t _drawFrom)
{
    Renderer& r = s_renderer;
    r.replaying = true;
    const bool rowsDown = r.targetRowsDown;
    if (rowsDown)
        r.clipControl(GL_UPPER_LEFT_EXT, GL_NEGATIVE_ONE_TO_ONE_EXT);
    DrawCall* const* calls = r.frame.ResolveCalls();
    for (uint32_t i = _from; i < _to; ++i) {
        const HeldFrame::Command& command = r.frame.GetCommand(i);
        switch (command.kind) {
        case HeldFrame::Kind::Clear:
            SetScissor(command.scissor);
            if (i < _drawFrom)
                break;
            r.cache.SetClearColour(Colour(uint32_t(command.value)));
            glClear(GL_COLOR_BUFFER_BIT);
            break;
        case HeldFrame::Kind::Scissor:
            SetScissor(command.value);
            break;
        case HeldFrame::Kind::Quads:
            for (uint32_t done = 0; done < command.callCount && i >= _drawFrom;)
                done += DrawQuadRun(calls + command.firstCall + done, command.callCount - done);
            break;
        case HeldFrame::Kind::Triangles:
            if (i >= _drawFrom)
                DrawIndexedTriangles(*calls[command.firstCall]);
            break;
        }
    }
    r.replaying = false;
    if (rowsDown)
        r.clipControl(GL_LOWER_LEFT_EXT, GL_NEGATIVE_ONE_TO_ONE_EXT);
}

void DeleteTarget()
{
    Renderer& r = s_renderer;
    if (r.target != 0) {
        r.cache.BindFramebuffer(r.view->GetViewFramebuffer());
        glDeleteFramebuffers(1, &r.target);
        glDeleteTextures(1, &r.targetTexture);
        r.cache.ForgetTexture();
    }
    r.target = r.targetTexture = 0;
    r.targetWidth = r.targetHeight = 0;
    r.targetRowsDown = false;
}

// Where held frames are drawn: the view where its present keeps the frame, else a target of the
// view's size; false (and frames drawn straight to the view from then on) when GL cannot make one.
bool EnsureTarget()
{
    Renderer& r = s_renderer;
    const int32_t width = r.view->GetWidth();
    const int32_t height = r.view->GetHeight();
    if (r.targetWidth == width && r.targetHeight == height && (r.target != 0 || r.view->KeepsFrame()))
        return true;
    DeleteTarget();
    r.wholeFrame = true;
    if (r.view->KeepsFrame()) {
        r.targetWidth = width;
        r.targetHeight = height;
        return true;
    }
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &r.targetTexture);
    glBindTexture(GL_TEXTURE_2D, r.targetTexture);
    r.cache.ForgetTexture();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // In the view's own byte order where GL offers it: a software rasteriser blends each order
    // with its own code, which rounds some translucent pixels a step apart.
    const auto* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    const GLenum format = extensions != nullptr && Host::HasExtension(extensions, "GL_EXT_texture_format_BGRA8888")
                              ? GL_BGRA_EXT
                              : GL_RGBA;
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(format), width, height, 0, format, GL_UNSIGNED_BYTE, nullptr);
    glGenFramebuffers(1, &r.target);
    r.cache.BindFramebuffer(r.target);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, r.targetTexture, 0);
    r.targetWidth = width;
    r.targetHeight = height;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
        const bool es3 = version != nullptr && std::string(version).rfind("OpenGL ES 3", 0) == 0;
        r.blitFramebuffer = es3 ? reinterpret_cast<decltype(r.blitFramebuffer)>(
                                      r.view->GetProcAddress("glBlitFramebuffer"))
                                : nullptr;
        r.clipControl = extensions != nullptr && Host::HasExtension(extensions, "GL_EXT_clip_control")
                            ? reinterpret_cast<decltype(r.clipControl)>(r.view->GetProcAddress("glClipControlEXT"))
                            : nullptr;
        r.targetRowsDown = r.clipControl != nullptr;
        return true;
    }
    LogError("GL: no frame buffer of the view's size; every frame is drawn whole");
    DeleteTarget();
    r.holdsFrames = false;
    return false;
}

// Copies the frame's target to the view's frame buffer, pixel for pixel.
void DrawTarget()
{
    Renderer& r = s_renderer;
    if (r.blitFramebuffer != nullptr) {
        constexpr GLenum kDrawFramebuffer = 0x8CA9; // GL_DRAW_FRAMEBUFFER
        r.cache.BindFramebuffer(r.target);
        glBindFramebuffer(kDrawFramebuffer, r.view->GetViewFramebuffer());
        glDisable(GL_SCISSOR_TEST);
        const GLint top = r.targetRowsDown ? r.targetHeight : 0;
        r.blitFramebuffer(0, top, r.targetWidth, r.targetHeight - top, 0, 0, r.targetWidth, r.targetHeight,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
        r.cache.BindFramebuffer(r.view->GetViewFramebuffer());
        SetScissor(GetScissor());
        return;
    }
    r.cache.BindFramebuffer(r.view->GetViewFramebuffer());
    const float w = float(r.targetWidth);
    const float h = float(r.targetHeight);
    const Colour white = Colour::White();
    // The screen's rows run down from the top; the target's as it was drawn.
    const float top = r.targetRowsDown ? 0.0f : 1.0f;
    const GLVertex corners[4] = {{0.0f, 0.0f, white, 0.0f, top}, {w, 0.0f, white, 1.0f, top},
                                 {0.0f, h, white, 0.0f, 1.0f - top}, {w, h, white, 1.0f, 1.0f - top}};
    GLVertex* out = StagingVertices();
    for (uint32_t i = 0; i < 6; ++i)
        out[i] = corners[kQuadTriangles[i]];
    glDisable(GL_SCISSOR_TEST);
    r.cache.SetBlend(false);
    r.cache.SetSamplerUnit(r.shader.texture, 0);
    r.cache.BindTexture(r.targetTexture);
    if (r.rowScale != 1.0f) {
        glUniform1f(r.shader.rowScale, 1.0f);
        r.rowScale = 1.0f;
    }
    const uint32_t first = StreamVertices(6);
    UseAttributesFrom(0);
    glDrawArrays(GL_TRIANGLES, GLint(first), 6);
    Count(6);
    Unbind();
    SetScissor(GetScissor());
}

// The frame buffer held frames are drawn into.
GLuint HeldFramebuffer()
{
    return s_renderer.target != 0 ? s_renderer.target : s_renderer.view->GetViewFramebuffer();
}

// Draws the held frame where it differs from the last one, and copies its target to the view.
void PresentHeldFrame()
{
    Renderer& r = s_renderer;
    r.recording = false;
    r.cache.BindFramebuffer(HeldFramebuffer());
    const uint32_t count = r.frame.GetCommandCount();
    r.changed.assign(1, Host::ViewRect{0, 0, r.targetWidth, r.targetHeight});
    if (r.wholeFrame) {
        Replay(r.replayed, count, r.replayed);
    } else {
        const std::vector<PixelRect> damage = r.frame.DamageSince(r.last);
        // The view shows the last frame outside the damage; a target is copied whole.
        if (r.target == 0) {
            r.changed.clear();
            for (const PixelRect& rect : damage)
                r.changed.push_back(Host::ViewRect{rect.x0, rect.y0, rect.x1, rect.y1});
        }
        // Each pass starts from the state the frame started with, as a whole frame would.
        const BlendFunc func = r.cache.GetBlendFunc();
        const bool blend = r.cache.IsBlendOn();
        r.culling = true;
        for (const PixelRect& rect : damage) {
            r.cull = rect;
            r.cache.SetBlendFunc(func);
            r.cache.SetBlend(blend);
            Replay(0, count, r.frame.FirstShownIn(rect));
        }
        r.culling = false;
    }
    if (r.target != 0)
        DrawTarget();
    else
        SetScissor(GetScissor());
    std::swap(r.last, r.frame);
    r.wholeFrame = false;
    r.replayed = 0;
}

void LoadShaderProgram()
{
    ShaderProgram& shader = s_renderer.shader;
    // From the bundle only: shader text is code, and the writable folders are not ours alone.
    const String vertex = File("rom://Shader.vsh").ReadText();
    const String fragment = File("rom://Shader.fsh").ReadText();
    std::string error;
    shader.program = Host::BuildProgram(vertex.CStr(), fragment.CStr(), error);
    if (shader.program == 0) {
        LogError(error.c_str());
        FatalError(kShaderFailed);
    }
    // The one program is built: the GLSL compiler's state (Mesa's built-in functions, 6.5 MB of
    // heap) would otherwise stay for the context's life.
    glReleaseShaderCompiler();
    shader.position = glGetAttribLocation(shader.program, "position");
    shader.sourceColour = glGetAttribLocation(shader.program, "sourceColour");
    shader.texCoordIn = glGetAttribLocation(shader.program, "texCoordIn");
    shader.projection = glGetUniformLocation(shader.program, "projection");
    shader.texture = glGetUniformLocation(shader.program, "texture");
    shader.rowScale = glGetUniformLocation(shader.program, "rowScale");
    s_renderer.rowScale = 0.0f;
    if (shader.position < 0 || shader.sourceColour < 0 || shader.texCoordIn < 0 || shader.rowScale < 0)
        FatalError(kShaderFailed);
}

void DeleteShaderProgram()
{
    if (s_renderer.shader.program != 0)
        glDeleteProgram(s_renderer.shader.program);
    s_renderer.shader = ShaderProgram();
}

void BuildProjection(float _width, float _height)
{
    float* m = s_renderer.projection;
    for (int i = 0; i < 16; ++i)
        m[i] = 0.0f;
    m[0] = 2.0f / _width;
    m[5] = -2.0f / _height;
    m[10] = -1.0f;
    m[12] = -1.0f;
    m[13] = 1.0f;
    m[15] = 1.0f;
    s_renderer.projectionUploaded = false;
}

} // namespace

void SetTextureRowScale(GLuint _name, float _scale)
{
    if (_scale == 1.0f)
        s_renderer.rowScales.erase(_name);
    else
        s_renderer.rowScales[_name] = _scale;
}

float GetTextureRowScale(GLuint _name)
{
    const auto found = s_renderer.rowScales.find(_name);
    return found != s_renderer.rowScales.end() ? found->second : 1.0f;
}

void SetGLView(Host::GLView* _view)
{
    s_renderer.view = _view;
}

Host::GLView* InitialiseGraphics()
{
    Renderer& r = s_renderer;
    if (r.view == nullptr || r.initialised)
        return r.view;
    r.extensions = &r.view->GetExtensions();
    ComputeDisplayMetrics(uint32_t(r.view->GetWidth()), uint32_t(r.view->GetHeight()));
    LoadShaderProgram();
    r.cache.Reset();
    r.currentProgram = StateCache::kUnknown;
    r.boundVertexArray = StateCache::kUnknown;
    r.clip[0] = r.clip[1] = r.clip[2] = r.clip[3] = 0;
    for (int32_t& v : r.viewport)
        v = 0;
    if (HasVertexArrays()) {
        r.extensions->GenVertexArrays(1, &r.vertexArray);
        BindVertexArray(r.vertexArray);
    }
    glGenBuffers(1, &r.vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, r.vertexBuffer);
    // Every draw streams its vertices in before drawing them: the buffer starts undefined.
    r.vertexBufferVertices = kStreamVertices;
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(GLVertex) * r.vertexBufferVertices), nullptr, GL_DYNAMIC_DRAW);
    glGenBuffers(1, &r.indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, r.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(sizeof(uint16_t) * kStreamIndices), nullptr, GL_DYNAMIC_DRAW);
    r.streamedVertices = 0;
    r.streamedIndices = 0;
    const uint8_t white[4] = {255, 255, 255, 255};
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &r.whiteTexture);
    glBindTexture(GL_TEXTURE_2D, r.whiteTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    r.cache.ForgetTexture();
    PointAttributes(0);
    BuildProjection(float(r.view->GetWidth()), float(r.view->GetHeight()));
    Unbind();
    // Offscreen frames are read back and counted by the tests as drawn; a window's are seen.
    r.holdsFrames = !r.view->IsHeadless();
    r.wholeFrame = true;
    r.initialised = true;
    return r.view;
}

Host::GLView* GetScreen()
{
    return s_renderer.initialised ? s_renderer.view : nullptr;
}

Host::SafeAreaInsets GetSafeAreaInsets()
{
    return s_renderer.view != nullptr ? s_renderer.view->GetSafeAreaInsets() : Host::SafeAreaInsets{};
}

bool IsGraphicsInitialised()
{
    return s_renderer.initialised;
}

void ShutdownGraphics()
{
    Renderer& r = s_renderer;
    if (!r.initialised)
        return;
    DeleteShaderProgram();
    DeleteTarget();
    r.recording = false;
    glDeleteBuffers(1, &r.vertexBuffer);
    glDeleteBuffers(1, &r.indexBuffer);
    glDeleteTextures(1, &r.whiteTexture);
    r.cache.ForgetTexture();
    if (HasVertexArrays())
        r.extensions->DeleteVertexArrays(1, &r.vertexArray);
    r.vertexBuffer = r.indexBuffer = r.vertexArray = r.whiteTexture = 0;
    r.initialised = false;
}

void BeginFrame()
{
    Renderer& r = s_renderer;
    if (!r.initialised)
        return;
    // The statistics of the frame before stay readable until the next one starts.
    r.stats = DrawStats{0, 0, 0, 0};
    UseShaderProgram();
    r.cache.BindFramebuffer(r.view->GetViewFramebuffer());
    r.cache.SetDepthTest(false);
    r.cache.SetDither(false);
    r.cache.SetCullFace(false);
    SetViewport(0, 0, r.view->GetWidth(), r.view->GetHeight());
    if (r.holdsFrames && EnsureTarget()) {
        r.frame.Reset(r.view->GetWidth(), r.view->GetHeight());
        r.heldBlend = r.cache.GetBlendFunc();
        r.replayed = 0;
        r.recording = true;
    }
}

void Clear(bool _colour, bool _depth)
{
    if (!s_renderer.initialised)
        return;
    GLbitfield mask = 0;
    if (_colour)
        mask |= GL_COLOR_BUFFER_BIT;
    if (_depth)
        mask |= GL_DEPTH_BUFFER_BIT;
    // The view has no depth buffer: a held frame keeps the colour's clear only.
    if (Recording()) {
        if (_colour)
            s_renderer.frame.AddClear(s_renderer.requestedClear, GetScissor());
        return;
    }
    s_renderer.cache.SetClearColour(s_renderer.requestedClear);
    glClear(mask);
}

void Present()
{
    if (!s_renderer.initialised)
        return;
    s_renderer.cache.BindRenderbuffer(s_renderer.view->GetViewRenderbuffer());
    if (!s_renderer.recording) {
        s_renderer.view->Present();
        return;
    }
    PresentHeldFrame();
    s_renderer.view->PresentRegions(s_renderer.changed);
}

Colour GetClearColour()
{
    return s_renderer.requestedClear;
}

void SetClearColour(const Colour& _colour)
{
    s_renderer.requestedClear = _colour;
}

uint64_t GetScissor()
{
    const int16_t* c = s_renderer.clip;
    return uint64_t(uint16_t(c[0])) | uint64_t(uint16_t(c[1])) << 16 | uint64_t(uint16_t(c[2])) << 32
           | uint64_t(uint16_t(c[3])) << 48;
}

void SetScissor(uint64_t _packed)
{
    SetScissor(int16_t(_packed), int16_t(_packed >> 16), int16_t(_packed >> 32), int16_t(_packed >> 48));
}

void SetScissor(int16_t _x0, int16_t _y0, int16_t _x1, int16_t _y1)
{
    Renderer& r = s_renderer;
    const int32_t width = r.view != nullptr ? r.view->GetWidth() : 0;
    const int32_t height = r.view != nullptr ? r.view->GetHeight() : 0;
    if (_x0 < 0)
        _x0 = 0;
    if (_y0 < 0)
        _y0 = 0;
    if (_x1 > width)
        _x1 = int16_t(width);
    if (_y1 > height)
        _y1 = int16_t(height);
    r.clip[0] = _x0;
    r.clip[1] = _y0;
    r.clip[2] = _x1;
    r.clip[3] = _y1;
    if (Recording()) {
        r.frame.AddScissor(GetScissor());
        return;
    }
    PixelRect box{_x0, _y0, _x1, _y1};
    if (box.x1 - box.x0 == 0 && box.y1 - box.y0 == 0) {
        if (!r.culling) {
            glDisable(GL_SCISSOR_TEST);
            return;
        }
        box = {0, 0, width, height};
    }
    if (r.culling)
        box = box.Within(r.cull);
    const int32_t w = box.x1 - box.x0;
    const int32_t h = box.y1 - box.y0;
    glEnable(GL_SCISSOR_TEST);
    // Replayed draws go into the target, whose rows may run down.
    const bool rowsDown = r.replaying && r.targetRowsDown;
    glScissor(box.x0, rowsDown ? box.y0 : height - box.y0 - h, w > 0 ? w : 0, h > 0 ? h : 0);
}

void SetViewport(int32_t _x, int32_t _y, int32_t _width, int32_t _height)
{
    int32_t* v = s_renderer.viewport;
    if (v[0] == _x && v[1] == _y && v[2] == _width && v[3] == _height)
        return;
    v[0] = _x;
    v[1] = _y;
    v[2] = _width;
    v[3] = _height;
    glViewport(_x, _y, _width, _height);
}

bool IsTextured(const DrawCall& _call)
{
    return _call.material != nullptr && _call.material->GetTexture() != nullptr && _call.uvs != nullptr;
}

bool CanDrawTogether(const DrawCall& _first, const DrawCall& _next)
{
    return !_next.IsNested() && _next.primitive != DrawCall::kPrimitiveIndexedTriangles
        && _next.material == _first.material && IsTextured(_next) == IsTextured(_first);
}

uint32_t DrawQuadRun(DrawCall* const* _calls, uint32_t _count)
{
    if (_count == 0)
        return 0;
    const DrawCall& first = *_calls[0];
    uint32_t taken = 1;
    uint32_t quads = first.vertexCount >> 2;
    while (taken < _count && CanDrawTogether(first, *_calls[taken])
           && quads + (_calls[taken]->vertexCount >> 2) <= kMaxRunQuads) {
        quads += _calls[taken]->vertexCount >> 2;
        ++taken;
    }
    if (!s_renderer.initialised)
        return taken;
    // More quads than the staging array holds would overrun it.
    if (quads > kMaxRunQuads) {
        static bool s_reported = false;
        if (!s_reported)
            LogError("DrawQuads: more quads in one call than one draw holds; the rest is not drawn");
        s_reported = true;
        quads = kMaxRunQuads;
    }
    if (quads == 0)
        return taken;
    if (Recording()) {
        HoldQuadRun(_calls, taken);
        return taken;
    }
    GLVertex* out = StagingVertices();
    uint32_t written = 0;
    // Quads that show but lie outside the culling rectangle.
    bool culledShowing = false;
    uint32_t done = 0;
    bool opaque = true;
    const bool scalesByAlpha = BlendScalesByAlpha(first);
    const TextureInfo* info = IsTextured(first) ? &first.material->GetTexture()->GetInfo() : nullptr;
    // Stretches of quads that take the nearest texel and of those that need filtering, in the
    // run's order: each draws with its own filter, so that what overlaps stays in order.
    std::vector<NearestStretch>& stretches = s_renderer.stretches;
    stretches.clear();
    for (uint32_t c = 0; c < taken && done < quads; ++c) {
        const DrawCall& call = *_calls[c];
        const uint32_t callQuads = std::min<uint32_t>(call.vertexCount >> 2, quads - done);
        for (uint32_t q = 0; q < callQuads; ++q, ++done) {
            const uint32_t firstVertex = q * 4;
            if (Invisible(call, firstVertex, 4, scalesByAlpha))
                continue;
            if (Culled(call, firstVertex, 4)) {
                // The run blends (and filters) as a whole, culled or not, so that its pixels
                // come out the same in every pass.
                culledShowing = true;
                for (uint32_t corner = 0; corner < 4 && call.colours != nullptr; ++corner)
                    opaque = opaque && call.colours[firstVertex + corner].a == 255;
                continue;
            }
            const bool nearest = info != nullptr
                                 && MapsTexelsToPixels(call, firstVertex, float(info->GetWidth()), float(info->GetHeight()));
            if (stretches.empty() || stretches.back().nearest != nearest)
                stretches.push_back({written, 0, nearest});
            stretches.back().vertices += 6;
            for (const uint32_t corner : kQuadTriangles)
                opaque = WriteVertex(out[written++], call, firstVertex + corner) && opaque;
        }
    }
    if (written == 0) {
        // The blending is still chosen, so that what draws after it finds the blending it would
        // find in the whole frame; binding its texture would only cost the driver.
        if (culledShowing)
            SelectBlend(first, false);
        return taken;
    }
    // Only unblended draws take the nearest texel: the blended ones (the board's bubbles) drawn
    // so raised the busy level's peak memory by 15 MB in the software rasteriser.
    if (!DrawsUnblended(first, opaque))
        stretches.assign(1, NearestStretch{0, written, false});
    if (!SelectTexture(first, opaque, stretches.front().nearest))
        return taken;
    const uint32_t firstVertex = StreamVertices(written);
    UseAttributesFrom(0);
    for (const NearestStretch& stretch : stretches) {
        SelectTexture(first, opaque, stretch.nearest);
        glDrawArrays(GL_TRIANGLES, GLint(firstVertex + stretch.first), GLsizei(stretch.vertices));
        Count(stretch.vertices);
    }
    Unbind();
    return taken;
}

void DrawQuads(DrawCall& _call)
{
    DrawCall* call = &_call;
    DrawQuadRun(&call, 1);
}

void DrawIndexedTriangles(DrawCall& _call)
{
    if (!s_renderer.initialised)
        return;
    const uint32_t count = _call.vertexCount;
    const BlendFunc shapesFunc = Recording() ? s_renderer.heldBlend : s_renderer.cache.GetBlendFunc();
    const bool scalesByAlpha = BlendScalesByAlpha(_call, shapesFunc);
    if (count > kStagingVertices || _call.indices == nullptr || _call.indexCount == 0
        || Invisible(_call, 0, count, scalesByAlpha))
        return;
    if (Recording()) {
        DrawCall* call = &_call;
        s_renderer.frame.AddCalls(HeldFrame::Kind::Triangles, &call, 1, HoldState(_call, true), GetScissor(),
                                  scalesByAlpha);
        return;
    }
    if (Culled(_call, 0, count)) {
        SelectBlend(_call, false);
        return;
    }
    GLVertex* out = StagingVertices();
    bool opaque = true;
    for (uint32_t i = 0; i < count; ++i)
        opaque = WriteVertex(out[i], _call, i) && opaque;
    if (!SelectTexture(_call, opaque, false))
        return;
    // The indices count from the call's first vertex: the attributes start there.
    UseAttributesFrom(StreamVertices(count));
    const uintptr_t indexOffset = StreamIndices(_call.indices, _call.indexCount);
    glDrawElements(GL_TRIANGLES, GLsizei(_call.indexCount), GL_UNSIGNED_SHORT, reinterpret_cast<void*>(indexOffset));
    Count(count);
    Unbind();
}

const DrawStats& GetDrawStats()
{
    return s_renderer.stats;
}

void ResetDrawStats()
{
    s_renderer.stats = DrawStats{0, 0, 0, 0};
}

void CountFlushedCalls(uint32_t _count)
{
    s_renderer.stats.calls += _count;
}

const GLVertex* GetStagedVertices()
{
    return StagingVertices();
}

void ForgetBoundTexture()
{
    s_renderer.cache.ForgetTexture();
}

void SetHoldsFrames(bool _holds)
{
    Renderer& r = s_renderer;
    if (r.holdsFrames == _holds)
        return;
    r.holdsFrames = _holds;
    r.wholeFrame = true;
    if (!_holds && r.initialised)
        DeleteTarget();
}

bool HoldsFrames()
{
    return s_renderer.holdsFrames;
}

void DrawHeldDraws()
{
    Renderer& r = s_renderer;
    if (!Recording())
        return;
    const uint32_t count = r.frame.GetCommandCount();
    if (count == r.replayed)
        return;
    r.cache.BindFramebuffer(HeldFramebuffer());
    Replay(r.replayed, count, r.replayed);
    r.replayed = count;
    r.wholeFrame = true;
}

void NoteTextureChange(uint32_t _name)
{
    DrawHeldDraws();
    s_renderer.stamps[_name] = ++s_renderer.lastStamp;
}

} // namespace Kelvane::Engine::Platform

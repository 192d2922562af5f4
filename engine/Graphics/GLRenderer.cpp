#include "engine/Graphics/GLRenderer.h"

#include "engine/Core/Log.h"
#include "engine/Core/Memory.h"
#include "engine/Core/Platform.h"
#include "engine/Graphics/DrawCall.h"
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

namespace Kelvane::Engine::Platform {

namespace {

constexpr const char* kShaderFailed = "GL shader failed to compile.";
// The index buffer holds the indices of many draws.
constexpr uint32_t kStreamIndices = 65536;
static_assert(DrawCall::kMaxIndexCount <= kStreamIndices, "one draw's indices must fit the index buffer");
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
    uint32_t attributeBase = 0;
    DrawStats stats{0, 0, 0, 0};
    // The textures stored with fewer rows than described, and the scale the shader holds now
    // (0: not set since the program was made).
    std::unordered_map<GLuint, float> rowScales;
    float rowScale = 0.0f;
    // Kept between runs, so that a frame's runs allocate nothing once it has grown.
    std::vector<NearestStretch> stretches;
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
    if (r.streamedVertices + _count > kStagingVertices) {
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(GLVertex) * kStagingVertices), nullptr, GL_DYNAMIC_DRAW);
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
bool BlendScalesByAlpha(const DrawCall& _call)
{
    if (IsTextured(_call))
        return !_call.premultiplied || _call.material->GetMode() == Material::kModeAdditive;
    const BlendFunc func = s_renderer.cache.GetBlendFunc();
    return func.source == GL_SRC_ALPHA || (func.source == 0 && func.destination == 0);
}

// Whether _count vertices from _first leave the frame as it was: every colour clear, or
// transparent under a blend that scales by alpha. Faded-out layers still queue their quads,
// and a software rasteriser pays for each covered pixel.
bool Invisible(const DrawCall& _call, uint32_t _first, uint32_t _count, bool _scalesByAlpha)
{
    if (_call.colours == nullptr)
        return false;
    for (uint32_t i = _first; i < _first + _count; ++i) {
        const Colour& colour = _call.colours[i];
        if (colour.a != 0 || (!_scalesByAlpha && (colour.r != 0 || colour.g != 0 || colour.b != 0)))
            return false;
    }
    return true;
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

// The texture and blend state of a call; false when its texture is not uploaded yet.
// _opaqueColours: every vertex colour the draw uses has full alpha; _nearest: every quad lays
// its texels one to one on pixels.
bool SelectTexture(const DrawCall& _call, bool _opaqueColours, bool _nearest)
{
    StateCache& cache = s_renderer.cache;
    const ShaderProgram& shader = s_renderer.shader;
    if (!IsTextured(_call)) {
        // Shapes draw with the blending the last textured call chose, on even where that
        // call's opaque picture needed none; before any texture has drawn, ordinary alpha.
        if (!cache.IsBlendOn()) {
            cache.SetBlend(true);
            if (cache.GetBlendFunc().source == 0 && cache.GetBlendFunc().destination == 0)
                cache.SetBlendFunc({GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
        }
        cache.SetSamplerUnit(shader.texture, 0);
        cache.BindTexture(s_renderer.whiteTexture);
        return true;
    }
    const TextureImplOpenGL* texture = _call.material->GetTexture()->GetPlatformTexture();
    if (texture == nullptr)
        return false;
    const bool additive = _call.material->GetMode() == Material::kModeAdditive;
    if (additive)
        cache.SetBlendFunc({GL_SRC_ALPHA, GL_ONE});
    else
        cache.SetBlendFunc(_call.premultiplied ? BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}
                                               : BlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
    // An opaque picture in opaque colours covers what is under it whatever the function.
    cache.SetBlend(!DrawsUnblended(_call, _opaqueColours));
    cache.SetSamplerUnit(shader.texture, 0);
    cache.BindTexture(texture->name);
    SetNearest(*texture, _nearest);
    const float rowScale = GetTextureRowScale(texture->name);
    if (rowScale != s_renderer.rowScale) {
        glUniform1f(shader.rowScale, rowScale);
        s_renderer.rowScale = rowScale;
    }
    return true;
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
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(GLVertex) * kStagingVertices), nullptr, GL_DYNAMIC_DRAW);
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
    if (r.currentProgram != r.shader.program) {
        glUseProgram(r.shader.program);
        r.currentProgram = r.shader.program;
    }
    r.cache.BindFramebuffer(r.view->GetViewFramebuffer());
    r.cache.SetDepthTest(false);
    r.cache.SetDither(false);
    r.cache.SetCullFace(false);
    if (!r.projectionUploaded) {
        glUniformMatrix4fv(r.shader.projection, 1, GL_FALSE, r.projection);
        r.projectionUploaded = true;
    }
    SetViewport(0, 0, r.view->GetWidth(), r.view->GetHeight());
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
    s_renderer.cache.SetClearColour(s_renderer.requestedClear);
    glClear(mask);
}

void Present()
{
    if (!s_renderer.initialised)
        return;
    s_renderer.cache.BindRenderbuffer(s_renderer.view->GetViewFramebuffer());
    s_renderer.view->Present();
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
    const auto w = int16_t(_x1 - _x0);
    const auto h = int16_t(_y1 - _y0);
    if (w == 0 && h == 0) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(_x0, height - _y0 - h, w > 0 ? w : 0, h > 0 ? h : 0);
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
    GLVertex* out = StagingVertices();
    uint32_t written = 0;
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
            const bool nearest = info != nullptr
                                 && MapsTexelsToPixels(call, firstVertex, float(info->GetWidth()), float(info->GetHeight()));
            if (stretches.empty() || stretches.back().nearest != nearest)
                stretches.push_back({written, 0, nearest});
            stretches.back().vertices += 6;
            for (const uint32_t corner : kQuadTriangles)
                opaque = WriteVertex(out[written++], call, firstVertex + corner) && opaque;
        }
    }
    if (written == 0)
        return taken;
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
    if (count > kStagingVertices || _call.indices == nullptr || _call.indexCount == 0
        || Invisible(_call, 0, count, BlendScalesByAlpha(_call)))
        return;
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

} // namespace Kelvane::Engine::Platform

#pragma once

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <functional>
#include <string>

namespace Kelvane::Host {

// Whether the space-separated extension list holds exactly that name (not a longer one
// that starts with it).
bool HasExtension(const char* _list, const char* _name);

// The OpenGL ES 2 extensions the renderer can use. A missing (or disabled) one leaves its
// entry points null, and the caller takes its plain path: attribute set-up per draw instead
// of a vertex array object, glBufferSubData instead of mapping, no discard at present.
struct GLExtensions
{
    // Bits of the mask that turns extensions off, so the plain paths can be run on purpose.
    enum : unsigned
    {
        kVertexArrayObject = 1u << 0,
        kMapBuffer = 1u << 1,
        kDiscardFramebuffer = 1u << 2,
    };

    bool vertexArrayObject = false; // GL_OES_vertex_array_object
    bool mapBuffer = false;         // GL_OES_mapbuffer
    bool discardFramebuffer = false; // GL_EXT_discard_framebuffer

    PFNGLGENVERTEXARRAYSOESPROC GenVertexArrays = nullptr;
    PFNGLBINDVERTEXARRAYOESPROC BindVertexArray = nullptr;
    PFNGLDELETEVERTEXARRAYSOESPROC DeleteVertexArrays = nullptr;
    PFNGLMAPBUFFEROESPROC MapBuffer = nullptr;
    PFNGLUNMAPBUFFEROESPROC UnmapBuffer = nullptr;
    PFNGLDISCARDFRAMEBUFFEREXTPROC DiscardFramebuffer = nullptr;

    using ProcLookup = std::function<void*(const char*)>;

    // Reads the context's extension list (_list, as GL_EXTENSIONS gives it) and looks up the
    // entry points; an extension counts as present only when all its entry points resolve.
    static GLExtensions Probe(const char* _list, const ProcLookup& _lookup, unsigned _disabled);

    // "vertex array objects yes, buffer mapping yes, frame-buffer discard no"
    std::string Describe() const;
};

} // namespace Kelvane::Host

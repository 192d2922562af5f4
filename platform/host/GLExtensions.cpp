/*
 * Decides which optional GL entry points may be used, from the context's extension string, a
 * disable mask and a lookup function. In Probe an extension must pass the mask, then the
 * whole-name search in HasExtension, then the lookup of its functions; failing any step leaves its
 * flag false and its pointers null. Describe reports the resulting flags.
 */
#include "platform/host/GLExtensions.h"

#include <cstring>

namespace Kelvane::Host {

namespace {

template <typename Proc>
bool Resolve(const GLExtensions::ProcLookup& _lookup, const char* _name, Proc& _proc)
{
    _proc = reinterpret_cast<Proc>(_lookup(_name));
    return _proc != nullptr;
}

} // namespace

bool HasExtension(const char* _list, const char* _name)
{
    const std::size_t length = std::strlen(_name);
    if (_list == nullptr || length == 0)
        return false;
    // A hit inside a longer name is skipped and the search goes on behind it: for GL_OES_mapbuffer
    // in "GL_OES_mapbuffer_x GL_OES_mapbuffer" the first hit ends at an underscore and the second
    // one matches.
    for (const char* at = std::strstr(_list, _name); at != nullptr; at = std::strstr(at + length, _name))
    {
        const bool starts = at == _list || at[-1] == ' ';
        const bool ends = at[length] == '\0' || at[length] == ' ';
        if (starts && ends)
            return true;
    }
    return false;
}

GLExtensions GLExtensions::Probe(const char* _list, const ProcLookup& _lookup, unsigned _disabled)
{
    GLExtensions found;
    if ((_disabled & kVertexArrayObject) == 0 && HasExtension(_list, "GL_OES_vertex_array_object"))
    {
        // The chain stops at the first name that does not resolve, so earlier pointers may already
        // be set while the flag is false; the clean-up below goes by the flag.
        found.vertexArrayObject = Resolve(_lookup, "glGenVertexArraysOES", found.GenVertexArrays)
                                  && Resolve(_lookup, "glBindVertexArrayOES", found.BindVertexArray)
                                  && Resolve(_lookup, "glDeleteVertexArraysOES", found.DeleteVertexArrays);
    }
    if ((_disabled & kMapBuffer) == 0 && HasExtension(_list, "GL_OES_mapbuffer"))
    {
        found.mapBuffer = Resolve(_lookup, "glMapBufferOES", found.MapBuffer)
                          && Resolve(_lookup, "glUnmapBufferOES", found.UnmapBuffer);
    }
    if ((_disabled & kDiscardFramebuffer) == 0 && HasExtension(_list, "GL_EXT_discard_framebuffer"))
        found.discardFramebuffer = Resolve(_lookup, "glDiscardFramebufferEXT", found.DiscardFramebuffer);

    // A half-resolved extension is no extension: leave none of its entry points behind.
    if (!found.vertexArrayObject)
    {
        found.GenVertexArrays = nullptr;
        found.BindVertexArray = nullptr;
        found.DeleteVertexArrays = nullptr;
    }
    if (!found.mapBuffer)
    {
        found.MapBuffer = nullptr;
        found.UnmapBuffer = nullptr;
    }
    if (!found.discardFramebuffer)
        found.DiscardFramebuffer = nullptr;
    return found;
}

std::string GLExtensions::Describe() const
{
    auto yesNo = [](bool _present) { return _present ? "yes" : "no"; };
    return std::string("vertex array objects ") + yesNo(vertexArrayObject) + ", buffer mapping "
           + yesNo(mapBuffer) + ", frame-buffer discard " + yesNo(discardFramebuffer);
}

} // namespace Kelvane::Host

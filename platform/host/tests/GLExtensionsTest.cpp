/*
 * Tests the extension lookup and the probe on hand-written lists and a fake resolver, so no GL
 * context is needed. HasExtension is tried with names that are parts of listed ones. Probe is then
 * run over a table in which an extension is unlisted, disabled or lacks an entry point, and its
 * flags must match its function pointers.
 */
#include "platform/host/GLExtensions.h"

#include <gtest/gtest.h>

#include <string>

namespace Kelvane::Host {
namespace {

TEST(GLExtensions, MatchesWholeNamesOnly)
{
    // The first entry starts with GL_OES_mapbuffer and the last with GL_OES_vertex_array, so a
    // plain substring search would wrongly find both shorter names.
    const char* list = "GL_OES_mapbuffer_extra GL_EXT_discard_framebuffer GL_OES_vertex_array_object";
    EXPECT_TRUE(HasExtension(list, "GL_EXT_discard_framebuffer"));
    EXPECT_TRUE(HasExtension(list, "GL_OES_vertex_array_object"));
    EXPECT_FALSE(HasExtension(list, "GL_OES_mapbuffer"));
    EXPECT_FALSE(HasExtension(list, "GL_OES_vertex_array"));
    EXPECT_FALSE(HasExtension(list, "discard_framebuffer"));
    EXPECT_FALSE(HasExtension(nullptr, "GL_OES_mapbuffer"));
    EXPECT_FALSE(HasExtension(list, ""));
}

// Resolves every name to a fake address, except those listed as missing.
void* FakeProc(const char* _name, const char* _missing)
{
    static int s_anything;
    // A name is missing when it occurs inside _missing. An empty _missing therefore resolves every
    // real name, and "glUnmapBufferOES" does not hide "glMapBufferOES", as the case differs.
    return std::string(_missing).find(_name) == std::string::npos ? &s_anything : nullptr;
}

TEST(GLExtensions, PresentOnlyWhenListedEnabledAndResolved)
{
    const char* all = "GL_OES_vertex_array_object GL_OES_mapbuffer GL_EXT_discard_framebuffer";
    struct Case
    {
        const char* name;
        const char* list;
        unsigned disabled;
        const char* missingProcs;
        bool vao, map, discard;
    };
    const Case cases[] = {
        {"all there", all, 0, "", true, true, true},
        {"none listed", "GL_OES_texture_npot", 0, "", false, false, false},
        {"disabled", all, GLExtensions::kVertexArrayObject | GLExtensions::kDiscardFramebuffer, "", false, true,
         false},
        {"entry point missing", all, 0, "glUnmapBufferOES", true, false, true},
    };
    for (const Case& c : cases)
    {
        const GLExtensions found = GLExtensions::Probe(
            c.list, [&c](const char* _name) { return FakeProc(_name, c.missingProcs); }, c.disabled);
        EXPECT_EQ(found.vertexArrayObject, c.vao) << c.name;
        EXPECT_EQ(found.mapBuffer, c.map) << c.name;
        EXPECT_EQ(found.discardFramebuffer, c.discard) << c.name;
        // Callers test the entry points as readily as the flags: they must agree.
        EXPECT_EQ(found.BindVertexArray != nullptr, c.vao) << c.name;
        // In the last case one of the pair is missing, so MapBuffer must be null even though the
        // resolver would supply it.
        EXPECT_EQ(found.MapBuffer != nullptr, c.map) << c.name;
        EXPECT_EQ(found.DiscardFramebuffer != nullptr, c.discard) << c.name;
    }
}

} // namespace
} // namespace Kelvane::Host

#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct spAtlasRegion;
struct spBone;
struct spSlot;

enum spAttachmentType
{
    SP_ATTACHMENT_REGION,
    SP_ATTACHMENT_MESH,
};

// Something a slot shows; the type says which kind it is.
struct spAttachment
{
    spAttachment(std::string _name, spAttachmentType _type) : name(std::move(_name)), type(_type) {}
    virtual ~spAttachment() = default;
    spAttachment(const spAttachment&) = delete;
    spAttachment& operator=(const spAttachment&) = delete;

    std::string name;
    spAttachmentType type;
};

// A rectangle of an atlas region placed in its bone's space.
struct spRegionAttachment : spAttachment
{
    explicit spRegionAttachment(std::string _name) : spAttachment(std::move(_name), SP_ATTACHMENT_REGION) {}

    spAtlasRegion* region = nullptr;
    float x = 0.0f;
    float y = 0.0f;
    float rotation = 0.0f; // degrees
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    float width = 0.0f;
    float height = 0.0f;
    // Corners in the bone's space and their texture coordinates, both in the order
    // bottom-left, upper-left, upper-right, bottom-right (x, y pairs).
    std::array<float, 8> offset{};
    std::array<float, 8> uvs{};
};

// An attachment made of vertices in its slot's bone space (x, y pairs).
struct spVertexAttachment : spAttachment
{
    using spAttachment::spAttachment;

    std::vector<float> vertices;
};

// A triangle mesh textured from an atlas region.
struct spMeshAttachment : spVertexAttachment
{
    explicit spMeshAttachment(std::string _name) : spVertexAttachment(std::move(_name), SP_ATTACHMENT_MESH) {}

    spAtlasRegion* region = nullptr;
    std::vector<float> uvs;             // page texture coordinates, one pair per vertex
    std::vector<std::uint16_t> triangles; // three vertex indices per triangle
};

// Fills the region's local corners and texture coordinates from its placement and atlas region.
void spRegionAttachment_updateOffset(spRegionAttachment* _attachment);
// Writes the four corners (bottom-left, upper-left, upper-right, bottom-right) placed by _bone's
// world transform: x at _worldVertices[_offset + i * _stride], y right after it.
void spRegionAttachment_computeWorldVertices(const spRegionAttachment* _attachment, const spBone* _bone,
                                             float* _worldVertices, int _offset, int _stride);
// Writes the world positions of the floats [_start, _start + _count) of the vertex list, placed
// by the slot's bone; the range must be whole pairs inside the list, else nothing is written.
void spVertexAttachment_computeWorldVertices(const spVertexAttachment* _attachment, const spSlot* _slot, int _start,
                                             int _count, float* _worldVertices, int _offset, int _stride);

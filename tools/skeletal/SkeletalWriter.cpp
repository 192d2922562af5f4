/*
 * Serialises a skeleton held in memory into two strings: packed binary from WriteSkel and
 * line-based text from WriteAtlas. WriteSkel goes through bones, slots, skins and animations in
 * that order, puts a 16-bit count before each list, and passes attachments and timelines to
 * helpers that append to the same ByteWriter. The fields carry no tags or padding, so a reader
 * must take them in exactly the order of the calls here, and changing that order changes the
 * format.
 */
#include "tools/skeletal/SkeletalWriter.h"

#include <cmath>
#include <cstring>

namespace skeletal::tools {

namespace {

class ByteWriter
{
public:
    void U8(int _value) { m_bytes.push_back(static_cast<char>(_value)); }
    // Low byte first, keeping just the low 16 bits: 258 becomes 02 01, and -1 becomes FF FF.
    void U16(int _value)
    {
        U8(_value & 0xFF);
        U8((_value >> 8) & 0xFF);
    }
    void F32(float _value)
    {
        std::uint32_t bits;
        // Copying the bits avoids an aliasing cast, and the shifts fix the byte order whatever the
        // host uses: 1.0f is 0x3F800000 and comes out as 00 00 80 3F.
        std::memcpy(&bits, &_value, sizeof bits);
        for (int shift = 0; shift < 32; shift += 8)
            U8(static_cast<int>((bits >> shift) & 0xFF));
    }
    void String(const std::string& _text)
    {
        // The length counts bytes and no terminator follows, so an empty string is just two zero
        // bytes.
        U16(static_cast<int>(_text.size()));
        m_bytes += _text;
    }
    void Count(std::size_t _count) { U16(static_cast<int>(_count)); }
    // Moves the buffer out, so this has to be the last call on a writer.
    std::string Take() { return std::move(m_bytes); }

private:
    std::string m_bytes;
};

void WriteAttachment(ByteWriter& _out, const AttachmentSource& _attachment)
{
    _out.U16(_attachment.slot);
    _out.String(_attachment.name);
    _out.U8(_attachment.type);
    _out.String(_attachment.region);
    // A region attachment ends after its seven floats; any other type falls through to the mesh
    // layout below.
    if (_attachment.type == format::kRegionAttachment)
    {
        for (float value : {_attachment.x, _attachment.y, _attachment.rotation, _attachment.scaleX, _attachment.scaleY,
                            _attachment.width, _attachment.height})
            _out.F32(value);
        return;
    }
    // Counts vertices, not floats: a quad has 8 floats and a count of 4. The uvs get no count of
    // their own, so the reader has to assume one pair for each vertex.
    _out.Count(_attachment.vertices.size() / 2);
    for (float value : _attachment.vertices)
        _out.F32(value);
    for (float value : _attachment.uvs)
        _out.F32(value);
    _out.Count(_attachment.triangles.size());
    for (int index : _attachment.triangles)
        _out.U16(index);
}

void WriteTimeline(ByteWriter& _out, const TimelineSource& _timeline)
{
    _out.U8(_timeline.kind);
    _out.U16(_timeline.target);
    _out.Count(_timeline.keys.size());
    for (const KeySource& key : _timeline.keys)
    {
        _out.F32(key.time);
        switch (_timeline.kind)
        {
        case format::kRotateTimeline:
            _out.F32(key.values[0]);
            break;
        case format::kTranslateTimeline:
        case format::kScaleTimeline:
            _out.F32(key.values[0]);
            _out.F32(key.values[1]);
            break;
        case format::kColourTimeline:
            // All four channels shrink to one byte each, rounded to nearest, so 127.5 is stored as
            // 128.
            for (float value : key.values)
                _out.U8(static_cast<int>(std::lround(value)));
            break;
        case format::kAttachmentTimeline:
            _out.String(key.attachment);
            // Goes on to the next key, not merely out of the switch, so attachment keys have no
            // curve byte.
            continue;
        }
        _out.U8(key.stepped ? format::kSteppedCurve : format::kLinearCurve);
    }
}

} // namespace

std::string WriteSkel(const SkeletonSource& _skeleton)
{
    ByteWriter out;
    for (char c : format::kSkelMagic)
        out.U8(c);
    out.U16(format::kSkelVersion);

    out.Count(_skeleton.bones.size());
    for (const BoneSource& bone : _skeleton.bones)
    {
        out.String(bone.name);
        // A parent of -1 is stored as 0xFFFF.
        out.U16(bone.parent);
        for (float value : {bone.x, bone.y, bone.rotation, bone.scaleX, bone.scaleY})
            out.F32(value);
    }
    out.Count(_skeleton.slots.size());
    for (const SlotSource& slot : _skeleton.slots)
    {
        out.String(slot.name);
        out.U16(slot.bone);
        for (std::uint8_t channel : slot.colour)
            out.U8(channel);
        out.U8(slot.blendMode);
        out.String(slot.attachment);
    }
    out.Count(_skeleton.skins.size());
    for (const SkinSource& skin : _skeleton.skins)
    {
        out.String(skin.name);
        out.Count(skin.attachments.size());
        for (const AttachmentSource& attachment : skin.attachments)
            WriteAttachment(out, attachment);
    }
    out.Count(_skeleton.animations.size());
    for (const AnimationSource& animation : _skeleton.animations)
    {
        out.String(animation.name);
        out.F32(animation.duration);
        out.Count(animation.timelines.size());
        for (const TimelineSource& timeline : animation.timelines)
            WriteTimeline(out, timeline);
    }
    return out.Take();
}

std::string WriteAtlas(const AtlasSource& _atlas)
{
    std::string text = std::string(format::kAtlasHeader) + "\n";
    for (const PageSource& page : _atlas.pages)
    {
        text += "page " + page.file + " " + std::to_string(page.width) + " " + std::to_string(page.height) + "\n";
        // A region line does not name its page. It belongs to the nearest page line above it, so
        // regions must be written straight after their own page.
        for (const RegionSource& region : page.regions)
            text += "region " + region.name + " " + std::to_string(region.x) + " " + std::to_string(region.y) + " " +
                    std::to_string(region.width) + " " + std::to_string(region.height) + "\n";
    }
    return text;
}

} // namespace skeletal::tools

/*
 * Turns the bytes of a binary skeleton file into a new spSkeletonData, or into an error text and
 * null. The reading function fetches the file, then SkelParser walks it strictly front to back:
 * header, bones, slots, skins, animations. That order matters because later sections refer to
 * bones and slots by index, and the indices are checked against the lists already filled. All
 * steps share one ByteReader whose first failure sticks, so loops stop early and Parse judges the
 * outcome at its end. Positions and sizes are multiplied by the binary's scale while being read;
 * rotations, scale factors and colours are not.
 */
#include "platform/skeletal/SkeletonBinary.h"

#include "platform/skeletal/Atlas.h"
#include "platform/skeletal/ByteReader.h"
#include "platform/skeletal/HostHooks.h"
#include "platform/skeletal/ErrorLog.h"
#include "platform/skeletal/DataFormat.h"
#include "platform/skeletal/SkeletonData.h"

#include <cmath>
#include <cstring>
#include <memory>
#include <set>

namespace {

namespace format = skeletal::format;

// Keeps references to the binary and the data and only a view of the bytes, so all three must
// outlive the parser. After a failed Parse the data is partly filled and may hold rejected indices
// or null pointers, so the caller must throw it away.
class SkelParser
{
public:
    SkelParser(std::string_view _bytes, const spSkeletonBinary& _binary, spSkeletonData& _data)
        : m_reader(_bytes), m_binary(_binary), m_data(_data)
    {
    }

    // Fills the data; on failure Problem says what is wrong.
    bool Parse()
    {
        // The sections are called even after a failure; Count then returns 0, so their loops have
        // nothing to do.
        ReadHeader();
        ReadBones();
        ReadSlots();
        ReadSkins();
        ReadAnimations();
        // Leftover bytes mean that the counts and the content disagree, so the file is refused
        // although every section could be read.
        if (!m_reader.Failed() && !m_reader.AtEnd())
            m_reader.Fail("unexpected bytes after the last animation");
        return !m_reader.Failed();
    }

    const std::string& Problem() const { return m_reader.Problem(); }

private:
    std::string Name(const char* _what)
    {
        std::string name = m_reader.String(_what);
        // String also returns an empty text after a failure, so emptiness says something about the
        // file only while the reader has not failed.
        if (!m_reader.Failed() && name.empty())
            m_reader.Fail(std::string("empty ") + _what);
        return name;
    }

    std::string UniqueName(const char* _what, std::set<std::string>& _seen)
    {
        std::string name = Name(_what);
        // insert reports whether the name was new, so one lookup both tests and records it. Each
        // section brings its own set: a bone and a slot may share a name, two bones may not.
        if (!m_reader.Failed() && !_seen.insert(name).second)
            m_reader.Fail(std::string("second ") + _what + " \"" + name + "\"");
        return name;
    }

    // An index below _count; _what names it in the message.
    int Index(std::uint16_t _value, std::size_t _count, const char* _what)
    {
        // The value is returned even when it is out of range, so callers must check Failed before
        // using it as a subscript. With a count of 3, values 0 to 2 pass and 3 fails; with a count
        // of 0, every value fails.
        if (_value >= _count)
            m_reader.Fail(std::string(_what) + " " + std::to_string(_value) + " out of range (" +
                          std::to_string(_count) + ")");
        return _value;
    }

    // A count whose items take at least _itemBytes each, checked against the bytes left.
    std::uint16_t Count(const char* _what, std::size_t _itemBytes)
    {
        // Keeps reserve and resize from allocating for items the file cannot hold: 65535 bones of
        // at least 24 bytes need 1572840 bytes still to come. Since _itemBytes is a minimum,
        // passing here does not prove that the items fit, and each later read still checks for
        // itself.
        const std::uint16_t count = m_reader.U16(_what);
        if (!m_reader.Has(count * _itemBytes))
            m_reader.Fail(std::string(_what) + " " + std::to_string(count) + " exceeds the file");
        return m_reader.Failed() ? 0 : count;
    }

    void ReadHeader()
    {
        char magic[4];
        for (char& c : magic)
            c = static_cast<char>(m_reader.U8("the header"));
        // The magic is four characters without a terminating NUL, so it is compared by length and
        // not as a string.
        if (!m_reader.Failed() && std::memcmp(magic, format::kSkelMagic, 4) != 0)
            m_reader.Fail("not a skeleton file");
        const std::uint16_t version = m_reader.U16("the header");
        if (!m_reader.Failed() && version != format::kSkelVersion)
            m_reader.Fail("unsupported version " + std::to_string(version));
    }

    void ReadBones()
    {
        // A bone takes at least 24 bytes: 2 for the name's length, 2 for the parent and five
        // floats of 4.
        const std::uint16_t count = Count("bone count", 24);
        if (!m_reader.Failed() && count == 0)
            m_reader.Fail("no bones");
        // Bones point at their parents inside this vector, so it must not reallocate while it
        // fills; room for all of them is reserved first.
        m_data.bones.reserve(count);
        std::set<std::string> names;
        for (int i = 0; i < count && !m_reader.Failed(); ++i)
        {
            spBoneData& bone = m_data.bones.emplace_back();
            bone.index = i;
            bone.name = UniqueName("bone name", names);
            const int parent = m_reader.I16("bone parent");
            // A parent must come earlier in the list: bone 3 may name 0, 1 or 2. This rules out
            // cycles and lets spSkeleton_updateWorldTransform finish each parent before its
            // children in a single pass.
            if (i == 0 ? parent != -1 : parent < 0 || parent >= i)
                m_reader.Fail("bone \"" + bone.name + "\" has parent " + std::to_string(parent) +
                              (i == 0 ? " but the first bone must be the root (-1)" : ", not an earlier bone"));
            // A rejected index must not be used as a subscript, so after a failure the pointer
            // stays null.
            bone.parent = i == 0 || m_reader.Failed() ? nullptr : &m_data.bones[parent];
            bone.x = m_reader.F32("bone x") * m_binary.scale;
            bone.y = m_reader.F32("bone y") * m_binary.scale;
            bone.rotation = m_reader.F32("bone rotation");
            bone.scaleX = m_reader.F32("bone scale x");
            bone.scaleY = m_reader.F32("bone scale y");
        }
    }

    void ReadSlots()
    {
        // A slot takes at least 11 bytes: 2 for the name's length, 2 for the bone, 4 for the
        // colour, 1 for the blend mode and 2 for the attachment name's length.
        const std::uint16_t count = Count("slot count", 11);
        m_data.slots.reserve(count);
        std::set<std::string> names;
        for (int i = 0; i < count && !m_reader.Failed(); ++i)
        {
            spSlotData& slot = m_data.slots.emplace_back();
            slot.index = i;
            slot.name = UniqueName("slot name", names);
            const int bone = Index(m_reader.U16("slot bone"), m_data.bones.size(), "slot bone");
            float* channels[4] = {&slot.colour.r, &slot.colour.g, &slot.colour.b, &slot.colour.a};
            // Maps a byte to the range 0 to 1: 255 becomes 1 and 51 becomes 0.2.
            for (float* channel : channels)
                *channel = m_reader.U8("slot colour") / 255.0f;
            const std::uint8_t blend = m_reader.U8("slot blend mode");
            if (blend >= format::kBlendModeCount)
                m_reader.Fail("slot \"" + slot.name + "\" has unknown blend mode " + std::to_string(blend));
            // May be empty, unlike the slot's own name; spSlot_setToSetupPose then shows nothing.
            // The name is not checked against the skins, which come later in the file.
            slot.attachmentName = m_reader.String("slot attachment name");
            if (m_reader.Failed())
                break;
            // The bone index may be out of range until a failure has been ruled out, so the
            // pointer is taken only here.
            slot.boneData = &m_data.bones[bone];
            slot.blendMode = static_cast<spBlendMode>(blend);
        }
    }

    // Returns null only when the reader has failed, so a caller that has checked Failed may use
    // the region. ReadSkins makes sure there is an atlas before any attachment gets here.
    spAtlasRegion* Region(const std::string& _attachment)
    {
        const std::string name = m_reader.String("attachment region name");
        if (m_reader.Failed())
            return nullptr;
        spAtlasRegion* region = spAtlas_findRegion(m_binary.atlas, name.c_str());
        if (region == nullptr)
            m_reader.Fail("attachment \"" + _attachment + "\" needs region \"" + name + "\", which the atlas lacks");
        return region;
    }

    std::unique_ptr<spAttachment> ReadRegionAttachment(std::string _name)
    {
        auto attachment = std::make_unique<spRegionAttachment>(std::move(_name));
        attachment->region = Region(attachment->name);
        attachment->x = m_reader.F32("region x") * m_binary.scale;
        attachment->y = m_reader.F32("region y") * m_binary.scale;
        attachment->rotation = m_reader.F32("region rotation");
        // These are plain factors. Multiplying them by the binary's scale as well would apply it
        // twice, since the width and height below already carry it.
        attachment->scaleX = m_reader.F32("region scale x");
        attachment->scaleY = m_reader.F32("region scale y");
        attachment->width = m_reader.F32("region width") * m_binary.scale;
        attachment->height = m_reader.F32("region height") * m_binary.scale;
        spRegionAttachment_updateOffset(attachment.get());
        return attachment;
    }

    std::unique_ptr<spAttachment> ReadMeshAttachment(std::string _name)
    {
        auto mesh = std::make_unique<spMeshAttachment>(std::move(_name));
        mesh->region = Region(mesh->name);
        // The 16 bytes per vertex cover two lists that follow each other: first two position
        // floats for every vertex, then two texture coordinate floats for every vertex. Both lists
        // share this one count.
        const std::uint16_t vertexCount = Count("mesh vertex count", 16);
        if (!m_reader.Failed() && vertexCount < 3)
            m_reader.Fail("mesh \"" + mesh->name + "\" has fewer than 3 vertices");
        mesh->vertices.resize(vertexCount * 2u);
        for (float& value : mesh->vertices)
            value = m_reader.F32("mesh vertex") * m_binary.scale;
        mesh->uvs.resize(vertexCount * 2u);
        for (std::size_t i = 0; i < mesh->uvs.size(); ++i)
        {
            const float value = m_reader.F32("mesh texture coordinate");
            if (value < 0.0f || value > 1.0f)
                m_reader.Fail("mesh \"" + mesh->name + "\" has a texture coordinate outside 0 to 1");
            // After a failure the region may be null, so the loop must be left before it is
            // dereferenced. ReadSkins sees the failure and drops the incomplete mesh.
            if (m_reader.Failed())
                return mesh;
            const spAtlasRegion& region = *mesh->region;
            // The file gives coordinates relative to the region, and this maps them to the page.
            // With u 0.25 and u2 0.75, a value of 0.2 becomes 0.25 + 0.2 * 0.5 = 0.35. Even
            // positions in the list are horizontal, odd ones vertical.
            mesh->uvs[i] = i % 2 == 0 ? region.u + value * (region.u2 - region.u)
                                      : region.v + value * (region.v2 - region.v);
        }
        const std::uint16_t indexCount = Count("mesh triangle index count", 2);
        // Three indices make a triangle, so 6 gives two triangles while 0 and 7 are refused.
        if (!m_reader.Failed() && (indexCount == 0 || indexCount % 3 != 0))
            m_reader.Fail("mesh \"" + mesh->name + "\" has " + std::to_string(indexCount) +
                          " triangle indices, not a positive multiple of 3");
        mesh->triangles.resize(indexCount);
        // In a mesh that is accepted, each index therefore names an existing vertex.
        for (std::uint16_t& index : mesh->triangles)
            index = static_cast<std::uint16_t>(Index(m_reader.U16("mesh triangle index"), vertexCount,
                                                     "mesh triangle index"));
        return mesh;
    }

    void ReadSkins()
    {
        // An empty skin takes 4 bytes: 2 for the name's length and 2 for the attachment count.
        const std::uint16_t count = Count("skin count", 4);
        std::set<std::string> names;
        for (int i = 0; i < count && !m_reader.Failed(); ++i)
        {
            auto skin = std::make_unique<spSkin>();
            skin->name = UniqueName("skin name", names);
            // An attachment takes at least 7 bytes: 2 for the slot, 2 for the name's length, 1 for
            // the type and 2 for the length of the region name with which both kinds begin.
            const std::uint16_t attachmentCount = Count("skin attachment count", 7);
            for (int j = 0; j < attachmentCount && !m_reader.Failed(); ++j)
            {
                const int slot = Index(m_reader.U16("attachment slot"), m_data.slots.size(), "attachment slot");
                std::string name = Name("attachment name");
                const std::uint8_t type = m_reader.U8("attachment type");
                // Checked before the type is looked at, because both kinds need a region. A file
                // whose skins hold no attachments can still be read without an atlas.
                if (!m_reader.Failed() && m_binary.atlas == nullptr)
                    m_reader.Fail("attachment \"" + name + "\" needs an atlas, and none was given");
                if (m_reader.Failed())
                    break;
                std::unique_ptr<spAttachment> attachment;
                if (type == format::kRegionAttachment)
                    attachment = ReadRegionAttachment(name);
                else if (type == format::kMeshAttachment)
                    attachment = ReadMeshAttachment(name);
                else
                    m_reader.Fail("attachment \"" + name + "\" has unknown type " + std::to_string(type));
                if (m_reader.Failed())
                    break;
                // emplace leaves an existing entry alone and reports false. The key is the slot
                // together with the name, so the same name may appear again in another slot or
                // another skin.
                if (!skin->attachments.emplace(std::make_pair(slot, name), std::move(attachment)).second)
                    m_reader.Fail("skin \"" + skin->name + "\" has a second attachment \"" + name + "\" in slot \"" +
                                  m_data.slots[slot].name + "\"");
            }
            // The skin lives on the heap and only its owning pointer moves into the list, so the
            // address taken here stays valid.
            if (skin->name == "default")
                m_data.defaultSkin = skin.get();
            m_data.skins.push_back(std::move(skin));
        }
    }

    void ReadKey(spTimelineKey& _key, format::TimelineCode _kind)
    {
        switch (_kind)
        {
        case format::kRotateTimeline:
            _key.values[0] = m_reader.F32("rotation key");
            break;
        case format::kTranslateTimeline:
            _key.values[0] = m_reader.F32("translation key") * m_binary.scale;
            _key.values[1] = m_reader.F32("translation key") * m_binary.scale;
            break;
        case format::kScaleTimeline:
            _key.values[0] = m_reader.F32("scale key");
            _key.values[1] = m_reader.F32("scale key");
            break;
        case format::kColourTimeline:
            for (float& value : _key.values)
                value = m_reader.U8("colour key") / 255.0f;
            break;
        case format::kAttachmentTimeline:
            _key.attachmentName = m_reader.String("attachment key");
            // Attachment keys have no curve byte. Going on to the read below would swallow the
            // first byte of whatever follows the key.
            return;
        }
        const std::uint8_t curve = m_reader.U8("key curve");
        if (curve > format::kSteppedCurve)
            m_reader.Fail("unknown key curve " + std::to_string(curve));
        _key.stepped = curve == format::kSteppedCurve;
    }

    void ReadTimeline(spAnimation& _animation)
    {
        spTimeline& timeline = _animation.timelines.emplace_back();
        const std::uint8_t kind = m_reader.U8("timeline kind");
        // Must come before the lookup in kKinds, which has an entry only for codes 0 to 4.
        if (kind > format::kAttachmentTimeline)
        {
            m_reader.Fail("animation \"" + _animation.name + "\" has a timeline of unknown kind " +
                          std::to_string(kind));
            return;
        }
        // Indexed by the file's code, so the order must follow TimelineCode: code 3 gives
        // SP_TIMELINE_COLOUR. With the table, the values of spTimelineKind need not match the
        // file's numbers.
        static constexpr spTimelineKind kKinds[] = {SP_TIMELINE_ROTATE, SP_TIMELINE_TRANSLATE, SP_TIMELINE_SCALE,
                                                    SP_TIMELINE_COLOUR, SP_TIMELINE_ATTACHMENT};
        timeline.kind = kKinds[kind];
        // Relies on the slot kinds having the highest codes. A bone kind added after them would
        // have its target checked against the slots.
        const bool ofSlot = kind >= format::kColourTimeline;
        timeline.target = Index(m_reader.U16("timeline target"), ofSlot ? m_data.slots.size() : m_data.bones.size(),
                                ofSlot ? "timeline slot" : "timeline bone");
        // Five bytes is a lower bound: the time takes 4, and even the shortest key, an attachment
        // key with an empty name, adds 2 more.
        const std::uint16_t keyCount = Count("key count", 5);
        if (!m_reader.Failed() && keyCount == 0)
            m_reader.Fail("animation \"" + _animation.name + "\" has a timeline without keys");
        timeline.keys.resize(keyCount);
        // Starting at 0 refuses a negative first time. Times may repeat but not fall: with a
        // duration of 2, keys at 0, 1, 1, 2 pass, while 0, 1, 0.5 fails at the third key.
        float previous = 0.0f;
        for (spTimelineKey& key : timeline.keys)
        {
            key.time = m_reader.F32("key time");
            if (key.time < previous || key.time > _animation.duration)
                m_reader.Fail("animation \"" + _animation.name + "\" has a key at " + std::to_string(key.time) +
                              ", before the previous key or after the end");
            previous = key.time;
            ReadKey(key, static_cast<format::TimelineCode>(kind));
            if (m_reader.Failed())
                return;
        }
    }

    void ReadAnimations()
    {
        // An animation without timelines takes 8 bytes: 2 for the name's length, 4 for the
        // duration and 2 for the timeline count.
        const std::uint16_t count = Count("animation count", 8);
        m_data.animations.reserve(count);
        std::set<std::string> names;
        for (int i = 0; i < count && !m_reader.Failed(); ++i)
        {
            spAnimation& animation = m_data.animations.emplace_back();
            animation.name = UniqueName("animation name", names);
            animation.duration = m_reader.F32("animation duration");
            // A duration of 0 is accepted; every key of such an animation must then be at time 0.
            if (animation.duration < 0.0f)
                m_reader.Fail("animation \"" + animation.name + "\" has a negative duration");
            const std::uint16_t timelineCount = Count("timeline count", 5);
            for (int j = 0; j < timelineCount && !m_reader.Failed(); ++j)
                ReadTimeline(animation);
        }
    }

    skeletal::ByteReader m_reader;
    const spSkeletonBinary& m_binary;
    spSkeletonData& m_data;
};

} // namespace

// A null atlas is accepted here, but reading then fails at the first attachment in a skin.
spSkeletonBinary* spSkeletonBinary_create(spAtlas* _atlas)
{
    auto* binary = new spSkeletonBinary();
    binary->atlas = _atlas;
    return binary;
}

void spSkeletonBinary_dispose(spSkeletonBinary* _binary)
{
    delete _binary;
}

// The caller owns the returned data. A null argument gives null without a log entry and without
// touching the error text.
spSkeletonData* spSkeletonBinary_readSkeletonDataFile(spSkeletonBinary* _binary, const char* _path)
{
    if (_binary == nullptr || _path == nullptr)
        return nullptr;
    // Removes the message of an earlier call, so that after a success the text is empty.
    _binary->error.clear();
    std::string bytes;
    if (!skeletal::ReadHostFile(_path, bytes))
    {
        // ReadHostFile has already logged this problem, so unlike the failures below it is only
        // stored.
        _binary->error = "the file cannot be read";
        return nullptr;
    }
    // The scale is applied after F32 has checked the file's values, so a NaN or infinite scale
    // would get past the reader and spoil the positions.
    if (!std::isfinite(_binary->scale))
    {
        _binary->error = "the scale is not a finite number";
        skeletal::LogError(_path, _binary->error);
        return nullptr;
    }
    auto data = std::make_unique<spSkeletonData>();
    SkelParser parser(bytes, *_binary, *data);
    if (!parser.Parse())
    {
        _binary->error = parser.Problem();
        skeletal::LogError(_path, _binary->error);
        return nullptr;
    }
    // Only success gives up ownership; on the failure path above, the unique_ptr deletes the
    // partly filled data.
    return data.release();
}

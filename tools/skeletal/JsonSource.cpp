/*
 * Turns a skeleton's JSON text into a SkeletonSource, replacing the names that link its parts with
 * indices into the lists already read. The text is parsed in strict mode first, then one pass
 * walks the sections in dependency order, since each lookup searches the lists filled before it.
 * Small typed readers fetch each value and report a wrong one with its place in the document. They
 * hand back a usable default, so the pass carries on after a problem and success is judged only at
 * the end. A failed read can therefore leave the skeleton partly filled.
 */
#include "tools/skeletal/JsonSource.h"

#include "tools/content/SourceProblems.h"

#include <json/json.h>

#include <memory>

namespace skeletal::tools {

namespace {

// Reads values out of the parsed document; the first problem sticks and later reads give defaults.
class SourceReader : public Kelvane::Tools::SourceProblems
{
public:
    // Keeps a reference and appends to the skeleton's lists without clearing them, so the skeleton
    // must outlive the reader and should start empty; otherwise indices would count the items
    // already there.
    explicit SourceReader(SkeletonSource& _skeleton) : m_skeleton(_skeleton) {}

    // Runs every section even after a problem, so the result of the section readers is not tested
    // one by one; Clean() gives the verdict for the whole pass.
    bool Read(const Json::Value& _root)
    {
        if (!_root.isObject())
            return Fail("the document", "is not an object");
        m_skeleton.name = Text(_root, "name", "the document", true);
        // Either slash counts as a separator on every platform: "birds/red" is refused,
        // "birds_red" passes.
        if (m_skeleton.name.find_first_of("/\\") != std::string::npos)
            Fail("name", "must be a plain file name");
        // The order matters from bones on: slots look up bones, skins look up slots, and
        // animations look up both. Moving a section ahead of the one it names would make valid
        // documents fail.
        ReadAtlas(Array(_root, "atlas", "the document"));
        ReadBones(Array(_root, "bones", "the document"));
        ReadSlots(Array(_root, "slots", "the document"));
        ReadSkins(Array(_root, "skins", "the document"));
        ReadAnimations(Array(_root, "animations", "the document"));
        return Clean();
    }

private:
    // A missing key gives an empty array without a problem, which makes every list in the document
    // optional. A key that is present but holds something else, null included, is reported.
    const Json::Value& Array(const Json::Value& _object, const char* _key, const std::string& _where)
    {
        // Static because the function returns a reference; a local empty array would be gone by
        // the time the caller loops over it.
        static const Json::Value kEmpty(Json::arrayValue);
        if (!_object.isObject() || !_object.isMember(_key))
            return kEmpty;
        const Json::Value& value = _object[_key];
        if (!value.isArray())
        {
            Fail(_where, std::string("\"") + _key + "\" is not an array");
            return kEmpty;
        }
        return value;
    }

    // Returns null both for an absent key and for a non-object, but only the second is reported.
    // The pointer leads into the parsed document and is valid as long as that is.
    const Json::Value* Find(const Json::Value& _object, const char* _key, const std::string& _where)
    {
        if (!_object.isObject())
        {
            Fail(_where, "is not an object");
            return nullptr;
        }
        // isMember tells an absent key from one that holds null, which the const operator[] alone
        // would not.
        return _object.isMember(_key) ? &_object[_key] : nullptr;
    }

    std::string Text(const Json::Value& _object, const char* _key, const std::string& _where, bool _required)
    {
        const Json::Value* value = Find(_object, _key, _where);
        // Null counts as absent here, whereas Number reports it as a wrong type.
        if (value == nullptr || value->isNull())
        {
            if (_required)
                Fail(_where, std::string("\"") + _key + "\" is missing");
            // An optional text that is absent comes back empty, and callers use that emptiness to
            // pick their default, such as the blend mode or the region name.
            return {};
        }
        if (!value->isString())
        {
            Fail(_where, std::string("\"") + _key + "\" is not a string");
            return {};
        }
        return value->asString();
    }

    float Number(const Json::Value& _object, const char* _key, float _default, const std::string& _where)
    {
        const Json::Value* value = Find(_object, _key, _where);
        if (value == nullptr)
            return _default;
        if (!value->isNumeric())
        {
            Fail(_where, std::string("\"") + _key + "\" is not a number");
            return _default;
        }
        return value->asFloat();
    }

    // Has no default: an absent key is a problem just like a value out of range. Both limits are
    // included, and _min is returned after a problem so that the result stays in range.
    int Integer(const Json::Value& _object, const char* _key, int _min, int _max, const std::string& _where)
    {
        const Json::Value* value = Find(_object, _key, _where);
        // isInt comes before asInt because asInt throws for a value that does not fit an int. It
        // looks at the value, not the spelling, so 64.0 passes and 64.5 does not.
        if (value == nullptr || !value->isInt() || value->asInt() < _min || value->asInt() > _max)
        {
            Fail(_where, std::string("\"") + _key + "\" is not a whole number from " + std::to_string(_min) + " to " +
                             std::to_string(_max));
            return _min;
        }
        return value->asInt();
    }

    // Elements that are not numbers are reported and left out, so after a problem the list can be
    // shorter than the array and its pairs may no longer line up.
    std::vector<float> Numbers(const Json::Value& _object, const char* _key, const std::string& _where)
    {
        std::vector<float> numbers;
        for (const Json::Value& value : Array(_object, _key, _where))
        {
            if (!value.isNumeric())
                Fail(_where, std::string("\"") + _key + "\" holds something other than numbers");
            else
                numbers.push_back(value.asFloat());
        }
        return numbers;
    }

    std::array<std::uint8_t, 4> Colour(const Json::Value& _object, const char* _key, const std::string& _where)
    {
        // All channels start at 255, which is the result when the key is absent. A bad channel
        // keeps that value while the others are still taken: [10, 300, 20, 30] gives 10, 255, 20,
        // 30 and a problem.
        std::array<std::uint8_t, 4> colour = {255, 255, 255, 255};
        const Json::Value* value = Find(_object, _key, _where);
        if (value == nullptr)
            return colour;
        if (!value->isArray() || value->size() != 4)
        {
            Fail(_where, std::string("\"") + _key + "\" is not four channels");
            return colour;
        }
        for (Json::ArrayIndex i = 0; i < 4; ++i)
        {
            const Json::Value& channel = (*value)[i];
            if (!channel.isInt() || channel.asInt() < 0 || channel.asInt() > 255)
                Fail(_where, std::string("\"") + _key + "\" has a channel outside 0 to 255");
            else
                colour[i] = static_cast<std::uint8_t>(channel.asInt());
        }
        return colour;
    }

    // The index of the named item of a list, or an error.
    template <typename T>
    int IndexOf(const std::vector<T>& _list, const std::string& _name, const char* _what, const std::string& _where)
    {
        // The first match wins, so with repeated names every reference goes to the earliest item.
        // Repeats are not reported here.
        for (std::size_t i = 0; i < _list.size(); ++i)
        {
            if (_list[i].name == _name)
                return static_cast<int>(i);
        }
        Fail(_where, std::string("no ") + _what + " named \"" + _name + "\"");
        // Index 0 only lets the reading continue; the list may even be empty, so the index means
        // nothing once a problem is recorded.
        return 0;
    }

    // Builds one step of a place, counted from 0; callers join steps with a dot, as in
    // "atlas[0].regions[3]".
    static std::string Place(const char* _list, Json::ArrayIndex _index)
    {
        return std::string(_list) + "[" + std::to_string(_index) + "]";
    }

    void ReadAtlas(const Json::Value& _pages)
    {
        for (Json::ArrayIndex i = 0; i < _pages.size(); ++i)
        {
            const Json::Value& json = _pages[i];
            const std::string where = Place("atlas", i);
            // The reference stays valid through the inner loop because no page is added until this
            // one's regions are done.
            PageSource& page = m_skeleton.atlas.pages.emplace_back();
            page.file = Text(json, "file", where, true);
            page.width = Integer(json, "width", 1, 65535, where);
            page.height = Integer(json, "height", 1, 65535, where);
            const Json::Value& regions = Array(json, "regions", where);
            for (Json::ArrayIndex j = 0; j < regions.size(); ++j)
            {
                const std::string regionWhere = where + "." + Place("regions", j);
                RegionSource& region = page.regions.emplace_back();
                region.name = Text(regions[j], "name", regionWhere, true);
                region.x = Integer(regions[j], "x", 0, 65535, regionWhere);
                region.y = Integer(regions[j], "y", 0, 65535, regionWhere);
                region.width = Integer(regions[j], "width", 1, 65535, regionWhere);
                region.height = Integer(regions[j], "height", 1, 65535, regionWhere);
            }
        }
    }

    // A bone joins the list only after its parent has been looked up, so a parent index is always
    // lower than the bone's own. A bone that names itself or a later bone fails.
    void ReadBones(const Json::Value& _bones)
    {
        for (Json::ArrayIndex i = 0; i < _bones.size(); ++i)
        {
            const Json::Value& json = _bones[i];
            const std::string where = Place("bones", i);
            BoneSource bone;
            bone.name = Text(json, "name", where, true);
            const std::string parent = Text(json, "parent", where, false);
            // Without a parent the field keeps the value BoneSource gives it.
            if (!parent.empty())
                bone.parent = IndexOf(m_skeleton.bones, parent, "earlier bone", where);
            bone.x = Number(json, "x", 0.0f, where);
            bone.y = Number(json, "y", 0.0f, where);
            bone.rotation = Number(json, "rotation", 0.0f, where);
            bone.scaleX = Number(json, "scaleX", 1.0f, where);
            bone.scaleY = Number(json, "scaleY", 1.0f, where);
            m_skeleton.bones.push_back(std::move(bone));
        }
    }

    void ReadSlots(const Json::Value& _slots)
    {
        // The position in this table is the stored blend mode, so its order must match the
        // format's codes and it needs at least kBlendModeCount entries.
        static const char* const kBlendModes[] = {"normal", "additive", "multiply", "screen"};
        for (Json::ArrayIndex i = 0; i < _slots.size(); ++i)
        {
            const Json::Value& json = _slots[i];
            const std::string where = Place("slots", i);
            SlotSource slot;
            slot.name = Text(json, "name", where, true);
            slot.bone = IndexOf(m_skeleton.bones, Text(json, "bone", where, true), "bone", where);
            slot.colour = Colour(json, "colour", where);
            const std::string blend = Text(json, "blend", where, false);
            // The count is one past the last mode and marks "no match" until the loop finds one.
            // "multiply" ends as 2, an absent blend as 0, and an unknown word leaves the mark for
            // the test below.
            slot.blendMode = format::kBlendModeCount;
            for (std::uint8_t mode = 0; mode < format::kBlendModeCount; ++mode)
            {
                if (blend == kBlendModes[mode] || (blend.empty() && mode == 0))
                    slot.blendMode = mode;
            }
            if (slot.blendMode == format::kBlendModeCount)
                Fail(where, "unknown blend mode \"" + blend + "\"");
            // Kept as a name, since the skins that hold attachments are read after the slots.
            slot.attachment = Text(json, "attachment", where, false);
            m_skeleton.slots.push_back(std::move(slot));
        }
    }

    void ReadAttachment(const Json::Value& _json, const std::string& _where, AttachmentSource& _attachment)
    {
        _attachment.slot = IndexOf(m_skeleton.slots, Text(_json, "slot", _where, true), "slot", _where);
        _attachment.name = Text(_json, "name", _where, true);
        _attachment.region = Text(_json, "region", _where, false);
        // Needs the name read just above: an attachment that names no region uses the region
        // called like itself.
        if (_attachment.region.empty())
            _attachment.region = _attachment.name;
        const std::string type = Text(_json, "type", _where, false);
        if (type == "mesh")
        {
            _attachment.type = format::kMeshAttachment;
            _attachment.vertices = Numbers(_json, "vertices", _where);
            _attachment.uvs = Numbers(_json, "uvs", _where);
            for (const Json::Value& index : Array(_json, "triangles", _where))
            {
                if (!index.isInt() || index.asInt() < 0 || index.asInt() > 65535)
                    Fail(_where, "\"triangles\" holds something other than vertex numbers");
                else
                    _attachment.triangles.push_back(index.asInt());
            }
            // Four vertices need 8 numbers in each list. 7 and 7 fail for the odd count, 8 and 6
            // for the mismatch.
            if (_attachment.vertices.size() % 2 != 0 || _attachment.uvs.size() != _attachment.vertices.size())
                Fail(_where, "\"vertices\" and \"uvs\" must be x, y pairs of the same count");
            // A mesh stops here, so its placement and size fields keep their initial values.
            return;
        }
        // An absent type means a region. An unknown one is reported but still read as a region.
        if (!type.empty() && type != "region")
            Fail(_where, "unknown attachment type \"" + type + "\"");
        _attachment.x = Number(_json, "x", 0.0f, _where);
        _attachment.y = Number(_json, "y", 0.0f, _where);
        _attachment.rotation = Number(_json, "rotation", 0.0f, _where);
        _attachment.scaleX = Number(_json, "scaleX", 1.0f, _where);
        _attachment.scaleY = Number(_json, "scaleY", 1.0f, _where);
        _attachment.width = Number(_json, "width", 0.0f, _where);
        _attachment.height = Number(_json, "height", 0.0f, _where);
    }

    void ReadSkins(const Json::Value& _skins)
    {
        for (Json::ArrayIndex i = 0; i < _skins.size(); ++i)
        {
            const std::string where = Place("skins", i);
            SkinSource& skin = m_skeleton.skins.emplace_back();
            skin.name = Text(_skins[i], "name", where, true);
            const Json::Value& attachments = Array(_skins[i], "attachments", where);
            for (Json::ArrayIndex j = 0; j < attachments.size(); ++j)
                ReadAttachment(attachments[j], where + "." + Place("attachments", j), skin.attachments.emplace_back());
        }
    }

    // The timeline's kind decides which fields are read; values that belong to another kind are
    // ignored without a problem.
    void ReadKey(const Json::Value& _json, const std::string& _where, format::TimelineCode _kind, KeySource& _key)
    {
        _key.time = Number(_json, "time", 0.0f, _where);
        const Json::Value* stepped = Find(_json, "stepped", _where);
        if (stepped != nullptr && !stepped->isBool())
            Fail(_where, "\"stepped\" is not true or false");
        // The type is tested again because a wrong one has only been reported so far; it then
        // counts as false.
        _key.stepped = stepped != nullptr && stepped->isBool() && stepped->asBool();
        switch (_kind)
        {
        case format::kRotateTimeline:
            _key.values[0] = Number(_json, "value", 0.0f, _where);
            break;
        case format::kTranslateTimeline:
        case format::kScaleTimeline:
        {
            // An axis left out has no effect: with only "x": 2, a scale key becomes (2, 1) and a
            // translate key (2, 0).
            const float fallback = _kind == format::kScaleTimeline ? 1.0f : 0.0f;
            _key.values[0] = Number(_json, "x", fallback, _where);
            _key.values[1] = Number(_json, "y", fallback, _where);
            break;
        }
        case format::kColourTimeline:
        {
            const std::array<std::uint8_t, 4> colour = Colour(_json, "colour", _where);
            // Channels keep their 0 to 255 range and are not scaled to 0 to 1.
            for (int c = 0; c < 4; ++c)
                _key.values[c] = colour[c];
            break;
        }
        case format::kAttachmentTimeline:
            _key.attachment = Text(_json, "name", _where, false);
            break;
        }
    }

    void ReadTimeline(const Json::Value& _json, const std::string& _where, TimelineSource& _timeline)
    {
        // The position found here is cast to TimelineCode, so this order must follow the enum, and
        // the loop's 5 must follow the table's length.
        static const char* const kKinds[] = {"rotate", "translate", "scale", "colour", "attachment"};
        const std::string kind = Text(_json, "kind", _where, true);
        int code = -1;
        for (int i = 0; i < 5; ++i)
        {
            if (kind == kKinds[i])
                code = i;
        }
        if (code < 0)
        {
            Fail(_where, "unknown timeline kind \"" + kind + "\"");
            // Without a kind neither the target list nor the key fields are known, so the rest of
            // the timeline is skipped.
            return;
        }
        _timeline.kind = static_cast<format::TimelineCode>(code);
        // Relies on the order of the codes: colour and those after it target slots, the ones
        // before it bones.
        if (_timeline.kind >= format::kColourTimeline)
            _timeline.target = IndexOf(m_skeleton.slots, Text(_json, "slot", _where, true), "slot", _where);
        else
            _timeline.target = IndexOf(m_skeleton.bones, Text(_json, "bone", _where, true), "bone", _where);
        const Json::Value& keys = Array(_json, "keys", _where);
        for (Json::ArrayIndex i = 0; i < keys.size(); ++i)
            ReadKey(keys[i], _where + "." + Place("keys", i), _timeline.kind, _timeline.keys.emplace_back());
    }

    void ReadAnimations(const Json::Value& _animations)
    {
        for (Json::ArrayIndex i = 0; i < _animations.size(); ++i)
        {
            const std::string where = Place("animations", i);
            AnimationSource& animation = m_skeleton.animations.emplace_back();
            animation.name = Text(_animations[i], "name", where, true);
            // Taken from the document alone and not worked out from the keys, so an animation
            // without it gets 0.
            animation.duration = Number(_animations[i], "duration", 0.0f, where);
            const Json::Value& timelines = Array(_animations[i], "timelines", where);
            for (Json::ArrayIndex j = 0; j < timelines.size(); ++j)
                ReadTimeline(timelines[j], where + "." + Place("timelines", j), animation.timelines.emplace_back());
        }
    }

    SkeletonSource& m_skeleton;
};

} // namespace

// On failure _error says what is wrong; on success it is left as it was. Text that does not parse
// leaves _skeleton untouched.
bool ReadJsonSource(const std::string& _text, SkeletonSource& _skeleton, std::string& _error)
{
    Json::CharReaderBuilder builder;
    // Strict mode refuses comments, repeated keys and extra text after the document. It has to be
    // set before newCharReader, which takes over the settings as they are then.
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    std::unique_ptr<Json::CharReader> parser(builder.newCharReader());
    Json::Value root;
    std::string parseErrors;
    bool parsed = false;
    try
    {
        // If this throws, parsed stays false, so both kinds of parse failure end in the same
        // branch below.
        parsed = parser->parse(_text.data(), _text.data() + _text.size(), &root, &parseErrors);
    }
    catch (const Json::Exception& exception)
    {
        // Thrown past the reader's nesting limit.
        parseErrors = exception.what();
    }
    if (!parsed)
    {
        _error = "not valid JSON: " + parseErrors;
        return false;
    }
    SourceReader reader(_skeleton);
    if (!reader.Read(root))
    {
        _error = reader.Error();
        return false;
    }
    return true;
}

} // namespace skeletal::tools

/*
 * Parses timeline text with JsonCpp and walks the resulting tree once to fill a TimelineSource.
 * ReadTimelineJson parses the text and empties the caller's source, then SourceReader goes through
 * layers, channels with their curves, and frame lists. Small helpers check a value before
 * converting it and fall back to a default after a problem, so reading can go on while the first
 * message stays. References between layers, channels and frame lists are not looked up here.
 */
#include "tools/timeline/TimelineJson.h"

#include "tools/content/SourceProblems.h"

#include <json/json.h>

#include <memory>

namespace Kelvane::Tools {

namespace {

// Reads values out of the parsed document; the first problem sticks.
class SourceReader : public SourceProblems {
public:
    explicit SourceReader(TimelineSource& _source) : m_source(_source) {}

    // Items are still read after an earlier problem; the outcome comes from Clean() at the end,
    // not from the single steps.
    bool Read(const Json::Value& _root)
    {
        if (!_root.isObject())
            return Fail("the document", "is not an object");
        m_source.version = int32_t(Number(_root, "version", "the document", 2));
        for (const Json::Value& layer : List(_root, "layers", "the document"))
            ReadLayer(layer);
        for (const Json::Value& channel : List(_root, "channels", "the document"))
            ReadChannel(channel);
        for (const Json::Value& list : List(_root, "frameLists", "the document"))
            ReadFrameList(list);
        return Clean();
    }

private:
    // A missing key and a key of the wrong type both give the default, but only the wrong type is
    // a problem. A double holds every 32-bit integer exactly, so ids lose nothing on the way
    // through.
    double Number(const Json::Value& _object, const char* _key, const std::string& _where, double _default)
    {
        if (!_object.isObject() || !_object.isMember(_key))
            return _default;
        const Json::Value& value = _object[_key];
        if (!value.isNumeric()) {
            Fail(_where, std::string("\"") + _key + "\" is not a number");
            return _default;
        }
        return value.asDouble();
    }

    // After a problem the id is 0, so the caller can still build its "layer 0" text. isUInt turns
    // down -5, 1.5 and 4294967296 before asUInt, which throws when out of range.
    uint32_t Id(const Json::Value& _object, const std::string& _where)
    {
        if (!_object.isObject() || !_object.isMember("id")) {
            Fail(_where, "has no \"id\"");
            return 0;
        }
        const Json::Value& value = _object["id"];
        if (!value.isUInt()) {
            Fail(_where, "\"id\" is not a 32-bit unsigned number");
            return 0;
        }
        return value.asUInt();
    }

    // Returned by value, so a missing key can give an empty list and a call written in a range-for
    // lives as long as its loop.
    Json::Value List(const Json::Value& _object, const char* _key, const std::string& _where)
    {
        if (!_object.isObject() || !_object.isMember(_key))
            return Json::Value(Json::arrayValue);
        if (!_object[_key].isArray()) {
            Fail(_where, std::string("\"") + _key + "\" is not a list");
            return Json::Value(Json::arrayValue);
        }
        return _object[_key];
    }

    // Two numbers from a [a, b] pair.
    void Pair(const Json::Value& _object, const char* _key, const std::string& _where, float& _a, float& _b)
    {
        // A missing pair leaves both targets alone, so the defaults of TimelineLayer stand, such
        // as -1 by -1 for "size".
        if (!_object.isMember(_key))
            return;
        const Json::Value& pair = _object[_key];
        if (!pair.isArray() || pair.size() != 2 || !pair[0].isNumeric() || !pair[1].isNumeric()) {
            Fail(_where, std::string("\"") + _key + "\" is not a pair of numbers");
            return;
        }
        _a = pair[0].asFloat();
        _b = pair[1].asFloat();
    }

    void ReadLayer(const Json::Value& _layer)
    {
        TimelineLayer layer;
        layer.id = Id(_layer, "a layer");
        const std::string where = "layer " + std::to_string(layer.id);
        // Id has already reported a value that is no object; leaving here keeps get and isMember
        // below from being called on one, which JsonCpp does not allow.
        if (!_layer.isObject())
            return;
        const std::string type = _layer.get("type", "channel").asString();
        if (type == "channel")
            layer.type = 1;
        else if (type == "graphic")
            layer.type = 2;
        else if (type == "frames")
            layer.type = 3;
        else
            Fail(where, "\"type\" is not channel, graphic or frames");
        layer.reference = uint32_t(Number(_layer, "ref", where, 0));
        layer.parentId = uint32_t(Number(_layer, "parent", where, 0));
        Pair(_layer, "position", where, layer.x, layer.y);
        Pair(_layer, "pivot", where, layer.pivotX, layer.pivotY);
        Pair(_layer, "size", where, layer.width, layer.height);
        layer.start = float(Number(_layer, "start", where, -1));
        layer.stop = float(Number(_layer, "stop", where, -1));
        layer.end = float(Number(_layer, "end", where, -1));
        layer.name = _layer.get("name", "").asString();
        m_source.layers.push_back(layer);
    }

    void ReadChannel(const Json::Value& _channel)
    {
        TimelineChannel channel;
        channel.id = Id(_channel, "a channel");
        const std::string where = "channel " + std::to_string(channel.id);
        channel.endTime = float(Number(_channel, "end", where, 0));
        for (const Json::Value& curve : List(_channel, "curves", where))
            ReadCurve(curve, where, channel);
        m_source.channels.push_back(channel);
    }

    void ReadCurve(const Json::Value& _curve, const std::string& _where, TimelineChannel& _channel)
    {
        // The index in this table is the slot number that goes into the payload, so the order must
        // match TimelineCurve::slot.
        static const char* const kSlots[] = {"x", "y", "scaleX", "scaleY", "rotation", "alpha"};
        TimelineCurve curve;
        const std::string slot = _curve.isObject() ? _curve.get("slot", "").asString() : "";
        // 6 is one past the last index and means no match; 0 would not do, as it is the slot of
        // "x". "rotation" ends at 4, "skew" stays at 6 and is reported.
        curve.slot = 6;
        for (uint32_t i = 0; i < 6; ++i) {
            if (slot == kSlots[i])
                curve.slot = i;
        }
        const std::string where = _where + " curve \"" + slot + "\"";
        if (curve.slot == 6)
            Fail(where, "\"slot\" is not x, y, scaleX, scaleY, rotation or alpha");
        curve.easeId = uint32_t(Number(_curve, "ease", where, 0));
        curve.easeStrength = float(Number(_curve, "strength", where, 0));
        const Json::Value keys = List(_curve, "keys", where);
        if (keys.empty())
            Fail(where, "has no keys");
        for (const Json::Value& key : keys) {
            // One bad key drops the whole curve, as both returns skip the push_back at the end.
            // The number check has to finish before asFloat, which throws on a list or a string.
            if (!key.isArray() || (key.size() != 2 && key.size() != 4)) {
                Fail(where, "a key is not [time, value] or [time, value, in, out]");
                return;
            }
            for (const Json::Value& number : key) {
                if (!number.isNumeric()) {
                    Fail(where, "a key holds something other than numbers");
                    return;
                }
            }
            // The source puts time first and the point puts it last. Both controls start at the
            // value itself, and that is what the first key's in control and the last key's out
            // control keep when only two numbers are given.
            TimelinePoint point{key[1].asFloat(), key[1].asFloat(), key[1].asFloat(), key[0].asFloat()};
            if (key.size() == 4) {
                point.inControl = key[2].asFloat();
                point.outControl = key[3].asFloat();
            } else if (!curve.points.empty()) {
                // Straight from the previous key: controls at the thirds.
                TimelinePoint& previous = curve.points.back();
                // From [0, 0] to [1, 90] a third is 30: the previous out control becomes 30 and
                // this in control 60. The previous one is replaced even if its key gave four
                // numbers.
                const float third = (point.value - previous.value) / 3.0f;
                previous.outControl = previous.value + third;
                point.inControl = point.value - third;
            }
            curve.points.push_back(point);
        }
        _channel.curves.push_back(curve);
    }

    void ReadFrameList(const Json::Value& _list)
    {
        TimelineFrameList list;
        list.id = Id(_list, "a frame list");
        const std::string where = "frame list " + std::to_string(list.id);
        const Json::Value frames = List(_list, "frames", where);
        if (frames.empty())
            Fail(where, "has no frames");
        for (const Json::Value& frame : frames) {
            // A graphic id of -5 or 1.5 drops the whole list; time and offsets may be negative or
            // fractional.
            if (!frame.isArray() || frame.size() != 4 || !frame[0].isNumeric() || !frame[1].isUInt()
                || !frame[2].isNumeric() || !frame[3].isNumeric()) {
                Fail(where, "a frame is not [time, graphic id, offset x, offset y]");
                return;
            }
            list.frames.push_back({frame[0].asFloat(), frame[1].asUInt(), frame[2].asFloat(), frame[3].asFloat()});
        }
        m_source.frameLists.push_back(list);
    }

    TimelineSource& m_source;
};

} // namespace

bool ReadTimelineJson(const std::string& _text, TimelineSource& _source, std::string& _error)
{
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value root;
    std::string parseError;
    bool parsed = false;
    try {
        parsed = reader->parse(_text.data(), _text.data() + _text.size(), &root, &parseError);
    } catch (const Json::Exception& exception) {
        // Thrown past the reader's nesting limit.
        parseError = exception.what();
    }
    if (!parsed) {
        _error = "not JSON: " + parseError;
        return false;
    }
    // Emptied only after a successful parse, so text that is not JSON leaves the caller's source
    // as it was. A problem found by Read leaves it partly filled.
    _source = TimelineSource();
    SourceReader sourceReader(_source);
    if (!sourceReader.Read(root)) {
        _error = sourceReader.Error();
        return false;
    }
    return true;
}

} // namespace Kelvane::Tools

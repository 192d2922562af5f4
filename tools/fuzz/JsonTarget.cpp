/*
 * Parses the bytes into a JSON tree and uses that tree in two ways: a JsonReader walks it while a
 * Probe describes itself, then the tree is printed and the text parsed again. Bytes that do not
 * parse end the run quietly. The values the Probe reads are thrown away, since only surviving the
 * reads matters there.
 */
#include "engine/Serialisation/JsonReader.h"
#include "engine/Serialisation/JsonText.h"
#include "engine/Serialisation/JsonValue.h"
#include "tools/fuzz/FuzzTargets.h"

#include <memory>
#include <string>

namespace Kelvane::Tools {

namespace {

using namespace Kelvane::Engine;

// A record with every kind of member the describers use.
struct Probe : Zov::IDescribable {
    void Describe(Zov::Encoder& _encoder) override
    {
        if (!_encoder.BeginObject())
            return;
        int32_t number = 0;
        String text;
        float value = 0;
        bool flag = false;
        uint16_t small = 0;
        int64_t wide = 0;
        double precise = 0;
        _encoder.SetKey(String("n"));
        _encoder.Read(number);
        _encoder.SetKey(String("s"));
        _encoder.Read(text);
        _encoder.SetKey(String("f"));
        _encoder.Read(value);
        _encoder.SetKey(String("b"));
        _encoder.Read(flag);
        _encoder.SetKey(String("u"));
        _encoder.Read(small);
        // This read and the next set no key of their own, so the reader also meets reads that no
        // SetKey prepared.
        _encoder.Read(wide);
        _encoder.Read(precise);
        _encoder.SetKey(String("list"));
        int32_t count = 0;
        _encoder.BeginArray(count);
        if (count >= 0) {
            // The cap of 64 bounds the work on a long list. A negative count skips the elements
            // and EndArray alike.
            for (int32_t i = 0; i < count && i < 64; ++i)
                _encoder.Read(number);
            _encoder.EndArray();
        }
        _encoder.SetKey(String("map"));
        if (_encoder.BeginMap(count)) {
            // Reads two more than announced: a count of 2 makes four reads.
            for (int32_t i = 0; i < count + 2 && i < 64; ++i)
                _encoder.Read(text);
            _encoder.EndMap();
        }
        _encoder.SetKey(String("child"));
        if (_encoder.BeginObject()) {
            _encoder.SetKey(String("n"));
            _encoder.Read(number);
            _encoder.EndObject();
        }
        _encoder.EndObject();
    }
};

} // namespace

int FuzzJson(const uint8_t* _data, size_t _size)
{
    String error;
    std::unique_ptr<JsonValue> tree(ParseJsonText(reinterpret_cast<const char*>(_data), _size, error));
    if (!tree)
        return 0;
    Probe probe;
    Zov::JsonReader reader(tree.get());
    reader.Describe(probe);
    // What the engine prints must read back.
    const String text = tree->ToJsonText();
    std::unique_ptr<JsonValue> again(ParseJsonText(text.CStr(), text.NumBytes(), error));
    // Only a failure to parse is a finding, as the two trees are not compared. A root of kind
    // kElement is excused.
    if (!again && tree->GetKind() != JsonValue::kElement)
        FuzzFinding();
    return 0;
}

std::vector<std::vector<uint8_t>> JsonSeeds()
{
    // Holds values too big for their usual types: 70000 is read into a uint16_t, which ends at
    // 65535, and 1e40 is past the range of a float.
    const std::string text = R"({"n": 5, "s": "t\"x\u00e9", "f": 1.5, "b": true, "u": 70000,
        "list": [1, 2, 3], "map": {"a": "x", "b": "y"}, "child": {"n": -1}, "z": null, "e": 1e40})";
    return {std::vector<uint8_t>(text.begin(), text.end())};
}

} // namespace Kelvane::Tools

#pragma once
#include <gtest/gtest.h>
#include <json/reader.h>
#include <json/writer.h>

#include <memory>
#include <string>

// JSON helpers for tests: texts written in the test read as values, values compared as text.
namespace Kelvane::Fizzgrove::Testing {

inline Json::Value Parse(const std::string& _text)
{
    Json::Value value;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    std::string errors;
    EXPECT_TRUE(reader->parse(_text.data(), _text.data() + _text.size(), &value, &errors)) << errors << _text;
    return value;
}

// Compact text, for comparing values whose numbers may be signed on one side and
// unsigned on the other.
inline std::string Text(const Json::Value& _value)
{
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, _value);
}

} // namespace Kelvane::Fizzgrove::Testing

/*
 * Turns one VAST document into a flat multimap by letting expat call back for each start tag, run
 * of text and end tag. initWithData makes the parser and hooks up the callbacks, and parse then
 * feeds it the whole text in one call. A start tag worth keeping puts a key in _state, the text
 * that follows is gathered in _state.value, and the next end tag stores the pair in the result or
 * in the open companion. The within flags tell the same element name apart in different places,
 * such as Tracking in a linear ad and in a companion.
 */
#include "zcs/ads/OstrelVastParser.h"

#include "tarnel/modules/lang/Log.h"

#include <expat.h>

#include <cstdlib>
#include <cstring>

namespace zcs::ads {

namespace {

const char kParserTag[] = "Ads/VastParser";

// expat hands back the pointer given to XML_SetUserData, which initWithData sets to the parser
// object.
OstrelVastParser& self(void* _data)
{
    return *static_cast<OstrelVastParser*>(_data);
}

// expat passes attributes as one array of name and value in turn, ended by a null: for {"width",
// "300", nullptr} asking for "width" gives "300". The returned text belongs to expat and lasts
// only for the callback.
const char* attribute(const char** _attributes, const char* _name)
{
    for (const char** pair = _attributes; pair != nullptr && pair[0] != nullptr; pair += 2)
        if (std::strcmp(pair[0], _name) == 0)
            return pair[1];
    return nullptr;
}

// A whole number of the attribute's text; 0 when missing or not a number.
int64_t wholeNumber(const char* _text)
{
    if (_text == nullptr)
        return 0;
    char* end = nullptr;
    const long long value = std::strtoll(_text, &end, 10);
    // strtoll leaves end at the start when it read no digits, so "abc" gives 0, while "300px"
    // gives 300.
    return end == _text ? 0 : value;
}

std::string trimmed(const std::string& _text)
{
    const char* const space = " \t\r\n\f\v";
    const std::size_t first = _text.find_first_not_of(space);
    if (first == std::string::npos)
        return {};
    // A first non-space character exists here, so the search for the last one succeeds too. For "
    // a b \n" first is 1 and the last is 3, giving the 3 characters "a b".
    return _text.substr(first, _text.find_last_not_of(space) - first + 1);
}

void XMLCALL onStart(void* _data, const XML_Char* _name, const XML_Char** _attributes)
{
    self(_data).didStartElement(_name, _attributes);
}

void XMLCALL onEnd(void* _data, const XML_Char* _name)
{
    self(_data).didEndElement(_name);
}

// The text is not ended by a zero, so the length has to travel with it.
void XMLCALL onCharacters(void* _data, const XML_Char* _text, int _length)
{
    self(_data).foundCharacters(_text, _length);
}

// No entity is ever expanded: a document that declares one is not read further.
void XMLCALL onEntityDeclaration(void* _data, const XML_Char* _name, int, const XML_Char*, int, const XML_Char*,
                                 const XML_Char*, const XML_Char*, const XML_Char*)
{
    self(_data).refuse(std::string("entity declaration \"") + _name + "\" refused");
}

} // namespace

// The parser is null when initWithData was not called or returned false.
OstrelVastParser::~OstrelVastParser()
{
    if (m_parser != nullptr)
        XML_ParserFree(static_cast<XML_Parser>(m_parser));
}

// The match is exact and case-sensitive: "video/MP4" or a type with parameters after it is not
// taken.
bool OstrelVastParser::isVideoTypeSupported(const std::string& _type)
{
    return _type == "video/mp4" || _type == "video/m4v" || _type == "video/quicktime";
}

bool OstrelVastParser::initWithData(const std::string& _data)
{
    // A document of exactly 1048576 bytes is still accepted. The cap also keeps the size within
    // the int that parse passes to XML_Parse.
    if (_data.size() > kMaxDocumentBytes) {
        TARNEL_LOG(kParserTag, lang::log::Error, "Parse error: the document has %zu bytes, more than %zu", _data.size(),
                   kMaxDocumentBytes);
        return false;
    }
    // No namespace processing: prefixed names arrive whole and match nothing.
    XML_Parser parser = XML_ParserCreate(nullptr);
    if (parser == nullptr)
        return false;
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onCharacters);
    XML_SetEntityDeclHandler(parser, onEntityDeclaration);
    // Parameter entities and an external DTD subset are not fetched or parsed either.
    XML_SetParamEntityParsing(parser, XML_PARAM_ENTITY_PARSING_NEVER);
    m_parser = parser;
    // Only the address is kept, so the caller's string must stay alive and unchanged until parse
    // has returned.
    m_data = &_data;
    return true;
}

void OstrelVastParser::refuse(const std::string& _reason)
{
    // The first reason stands. Stopping with XML_FALSE cannot be resumed and makes XML_Parse
    // report an error, and a few callbacks may still arrive before it returns.
    if (m_error.empty())
        m_error = _reason;
    XML_StopParser(static_cast<XML_Parser>(m_parser), XML_FALSE);
}

void OstrelVastParser::didStartElement(const char* _name, const char** _attributes)
{
    // 64 open elements are allowed and the 65th stops the parse, before it can change any state.
    if (++m_depth > kMaxDepth) {
        refuse("elements nested deeper than " + std::to_string(kMaxDepth));
        return;
    }
    const std::string name = _name;
    // The flag is not lowered again: from the first Wrapper on, media files are passed over and
    // VASTAdTagURI is read.
    if (!_state.withinWrapper && name == "Wrapper")
        _state.withinWrapper = true;

    std::string candidate;
    if (name == "Impression" || name == "Error" || (name == "VASTAdTagURI" && _state.withinWrapper)) {
        candidate = name;
    } else if (name == "Creative") {
        _state.withinCreative = true;
    } else if (name == "Companion") {
        _state.withinCompanion = true;
        // A fresh object for each companion keeps the values of the one before from showing
        // through.
        _companion = util::JSON(util::JSON::Object);
        _companion["width"] = wholeNumber(attribute(_attributes, "width"));
        _companion["height"] = wholeNumber(attribute(_attributes, "height"));
    }

    if (_state.withinCreative && name == "Linear")
        _state.withinLinear = true;

    if (_state.withinLinear) {
        if (name == "ClickThrough" || name == "ClickTracking") {
            candidate = name;
        } else if (!_state.withinWrapper && name == "MediaFile") {
            const char* type = attribute(_attributes, "type");
            if (type != nullptr && isVideoTypeSupported(type)) {
                const char* delivery = attribute(_attributes, "delivery");
                // The attributes are gone by the end tag, so type and delivery are stored now and
                // the file's address follows under "MediaFile" when the element ends. A missing
                // delivery is stored as empty text.
                _result.emplace("type", type);
                _result.emplace("delivery", delivery != nullptr ? delivery : "");
                candidate = name;
            }
        } else if (name == "Tracking") {
            const char* event = attribute(_attributes, "event");
            if (event != nullptr && *event != '\0')
                candidate = trackingKey(event);
        }
    }

    if (_state.withinCompanion) {
        if (name == "StaticResource") {
            const char* creativeType = attribute(_attributes, "creativeType");
            if (creativeType != nullptr && *creativeType != '\0')
                _companion["type"] = creativeType;
            candidate = "resource";
        } else if (name == "HTMLResource") {
            _companion["type"] = "html";
            candidate = "resource";
        } else if (name == "IFrameResource") {
            _companion["type"] = "iframe";
            candidate = "resource";
        } else if (name == "Tracking") {
            const char* event = attribute(_attributes, "event");
            // Of a companion's tracking events only creativeView is kept, as the companion's
            // impression.
            if (event != nullptr && std::strcmp(event, "creativeView") == 0)
                candidate = "impression";
        } else if (name == "CompanionClickThrough") {
            candidate = "clickThrough";
        } else if (name == "CompanionClickTracking") {
            candidate = "clickTracking";
        }
    }

    if (!candidate.empty())
        _state.key = candidate;
}

void OstrelVastParser::foundCharacters(const char* _text, int _length)
{
    // Text outside a wanted element is dropped. expat may split one text into several calls, for
    // instance around "&amp;" in an address, so the pieces are appended.
    if (!_state.key)
        return;
    // The value is capped by the document's own size.
    _state.value.append(_text, static_cast<std::size_t>(_length));
}

void OstrelVastParser::didEndElement(const char* _name)
{
    --m_depth;
    const std::string name = _name;
    if (_state.key) {
        const std::string text = trimmed(_state.value);
        if (!text.empty()) {
            // A companion holds one value per key, so a later one replaces the earlier, while the
            // multimap keeps repeated values such as several Impression addresses.
            if (_state.withinCompanion)
                _companion[*_state.key] = text;
            else
                _result.emplace(*_state.key, text);
        }
    }
    // Clearing both at each end tag keeps the white space between elements out of the next value.
    _state.key.reset();
    _state.value.clear();

    if (_state.withinCreative && name == "Linear") {
        _state.withinLinear = false;
    } else if (name == "Creative") {
        _state.withinCreative = false;
    } else if (_state.withinCompanion && name == "Companion") {
        _state.withinCompanion = false;
        // A companion counts only once its end tag is read, so one cut off by a parse error is
        // left out.
        _companions.push_back(_companion);
    }
}

OstrelVastParser::Result OstrelVastParser::parse()
{
    if (m_parser == nullptr)
        return {};
    _state.value.reserve(128);
    auto parser = static_cast<XML_Parser>(m_parser);
    // XML_TRUE marks this as the last piece of the document, so elements left open count as an
    // error.
    if (XML_Parse(parser, m_data->data(), static_cast<int>(m_data->size()), XML_TRUE) != XML_STATUS_OK) {
        // A reason set by refuse is more exact than expat's general "parsing aborted" and is kept.
        // The line number is added to either.
        if (m_error.empty())
            m_error = XML_ErrorString(XML_GetErrorCode(parser));
        m_error += " at line " + std::to_string(XML_GetCurrentLineNumber(parser));
        TARNEL_LOG(kParserTag, lang::log::Error, "Parse error: %s", m_error.c_str());
    }
    // This runs after a parse error too, so companions completed before it are still delivered.
    // Without any, the key is absent rather than an empty array.
    if (!_companions.empty()) {
        try {
            _result.emplace("companions", util::JSON(_companions).toString());
        } catch (const util::JSON::JSONException& _error) {
            TARNEL_LOG(kParserTag, lang::log::Error, "JSON exception: %s", _error.what());
        }
    }
    return _result;
}

} // namespace zcs::ads

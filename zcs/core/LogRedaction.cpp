/*
 * Masks secret values in text bound for the log. Bodies that open with a brace or bracket are
 * scanned as JSON, others as name=value pairs, and both scans ask isSecretName about each name
 * before its value is copied. The scans work on raw text without parsing it, so malformed or cut
 * input still gives a result instead of an error. Header lines have their own, narrower rule.
 */
#include "zcs/core/LogRedaction.h"

#include "tarnel/modules/lang/Text.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace zcs::core {

namespace {

const char* const kMask = "****";
// Matched anywhere inside the lower-cased name, so "accessToken" counts as secret; a word added
// here must be lower case or it never matches.
const std::array<std::string_view, 5> kSecretWords = {"token", "secret", "password", "credential", "receipt"};

bool isSecretName(std::string_view _name)
{
    const std::string lower = lang::toLower(_name);
    for (std::string_view word : kSecretWords) {
        if (lower.find(word) != std::string::npos)
            return true;
    }
    return false;
}

// Index of the quote that closes the string literal opened at _open, or the
// text's length when it is not closed.
std::size_t closingQuote(const std::string& _text, std::size_t _open)
{
    // A backslash skips the character after it, so the escaped quote in "a\"b" does not end the
    // literal.
    std::size_t i = _open + 1;
    while (i < _text.size() && _text[i] != '"')
        i += _text[i] == '\\' ? 2 : 1;
    // A backslash as the last character steps one past the end, hence the clamp.
    return std::min(i, _text.size());
}

std::size_t skipSpaces(const std::string& _text, std::size_t _index)
{
    while (_index < _text.size() && (_text[_index] == ' ' || _text[_index] == '\t' || _text[_index] == '\n' ||
                                     _text[_index] == '\r'))
        ++_index;
    return _index;
}

// Every string value of a member with a secret name is masked.
std::string redactJson(const std::string& _text)
{
    std::string result;
    std::size_t i = 0;
    while (i < _text.size()) {
        if (_text[i] != '"') {
            result += _text[i++];
            continue;
        }
        const std::size_t close = closingQuote(_text, i);
        const std::string_view key(_text.data() + i + 1, close - i - 1);
        const std::size_t keyEnd = std::min(close + 1, _text.size());
        result.append(_text, i, keyEnd - i);
        i = keyEnd;
        const std::size_t colon = skipSpaces(_text, i);
        // The colon tells a member name from a string value: in {"a":"token"} the word token is
        // followed by a brace and passes through unchanged.
        if (colon >= _text.size() || _text[colon] != ':' || !isSecretName(key))
            continue;
        const std::size_t value = skipSpaces(_text, colon + 1);
        if (value >= _text.size() || _text[value] != '"')
            continue;
        result.append(_text, i, value - i);
        result += '"';
        result += kMask;
        result += '"';
        // Resumes behind the old value's closing quote, so {"token": "abc"} becomes {"token":
        // "****"} with its spacing kept.
        i = std::min(closingQuote(_text, value) + 1, _text.size());
    }
    return result;
}

// name=value pairs separated by "&", after an optional "...?" prefix.
std::string redactPairs(const std::string& _text)
{
    std::string result;
    std::size_t start = 0;
    const std::size_t question = _text.find('?');
    if (question != std::string::npos) {
        start = question + 1;
        result.append(_text, 0, start);
    }
    // The bound includes the size itself so that a text ending in "&" or "?" still gets its empty
    // last pair; the break below ends the loop. For example, x?access_token=abc&v=1 becomes
    // x?access_token=****&v=1.
    while (start <= _text.size()) {
        std::size_t end = _text.find('&', start);
        if (end == std::string::npos)
            end = _text.size();
        const std::string_view pair(_text.data() + start, end - start);
        const std::size_t equals = pair.find('=');
        if (equals != std::string_view::npos && isSecretName(pair.substr(0, equals))) {
            result.append(pair.substr(0, equals + 1));
            result += kMask;
        } else {
            result.append(pair);
        }
        if (end == _text.size())
            break;
        result += '&';
        start = end + 1;
    }
    return result;
}

} // namespace

std::string redactForLog(const std::string& _text)
{
    const std::size_t first = skipSpaces(_text, 0);
    const bool json = first < _text.size() && (_text[first] == '{' || _text[first] == '[');
    std::string result = json ? redactJson(_text) : redactPairs(_text);
    // The limit applies to the masked text, while the length noted is that of the original; the
    // note itself comes on top of the limit.
    if (result.size() > kLogBodyLimit) {
        result.resize(kLogBodyLimit);
        result += "... (" + std::to_string(_text.size()) + " bytes)";
    }
    return result;
}

std::string redactHeaderForLog(const std::string& _line)
{
    const std::size_t colon = _line.find(':');
    if (colon == std::string::npos)
        return _line;
    const std::string_view name(_line.data(), colon);
    // Header names are case-insensitive, so both tests use the lower-cased name: "X-Token: abc"
    // becomes "X-Token: ****".
    if (lang::toLower(name).find("token") == std::string::npos && lang::toLower(name) != "authorization")
        return _line;
    return _line.substr(0, colon) + ": " + kMask;
}

} // namespace zcs::core

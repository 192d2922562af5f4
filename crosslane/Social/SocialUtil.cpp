/*
 * String helpers without state that build new strings and leave their input alone; the social
 * service uses them to take a URL's query apart and to mask tokens in logs.
 */
#include "crosslane/Social/SocialUtil.h"

namespace Kelvane::Crosslane_Legacy::SocialUtil {

std::string ReplaceAll(const std::string& _text, const std::string& _pattern, const std::string& _replacement)
{
    // An empty pattern would be found at start again and again without moving it on, so the loop
    // would never end.
    if (_pattern.empty())
        return _text;
    std::string result;
    std::size_t start = 0;
    for (std::size_t found; (found = _text.find(_pattern, start)) != std::string::npos; start = found + _pattern.size())
        result.append(_text, start, found - start).append(_replacement);
    return result.append(_text, start, std::string::npos);
}

std::string Trim(const std::string& _text)
{
    const std::size_t first = _text.find_first_not_of(' ');
    if (first == std::string::npos)
        return std::string();
    return _text.substr(first, _text.find_last_not_of(' ') - first + 1);
}

std::vector<std::string> Split(const std::string& _text, char _delimiter)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    // A delimiter at the end moves start to the size and ends the loop: a& gives only a, while &&a
    // gives two empty pieces and a.
    while (start < _text.size()) {
        const std::size_t found = _text.find(_delimiter, start);
        if (found == std::string::npos) {
            pieces.push_back(_text.substr(start));
            break;
        }
        pieces.push_back(_text.substr(start, found - start));
        start = found + 1;
    }
    return pieces;
}

std::string HideAccessTokens(const std::string& _text)
{
    static const std::string kKey = "access_token=";
    std::string result;
    std::size_t start = 0;
    for (std::size_t found; (found = _text.find(kKey, start)) != std::string::npos;) {
        result.append(_text, start, found + kKey.size() - start).append("****");
        // The character that ends the value is kept, so access_token=abc&x=1 becomes
        // access_token=****&x=1. With no such character the value runs to the end of the text and
        // the result is complete.
        start = _text.find_first_of("&#\"' ", found + kKey.size());
        if (start == std::string::npos)
            return result;
    }
    return result.append(_text, start, std::string::npos);
}

} // namespace Kelvane::Crosslane_Legacy::SocialUtil

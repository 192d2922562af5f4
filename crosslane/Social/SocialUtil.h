#pragma once

#include <string>
#include <vector>

namespace Kelvane::Crosslane_Legacy::SocialUtil {

// Every occurrence of _pattern, scanning left to right and going on after each
// inserted replacement (so a replacement is never replaced again); an empty
// pattern changes nothing.
std::string ReplaceAll(const std::string& _text, const std::string& _pattern, const std::string& _replacement);
// Without trailing, then leading blanks (only the character 32).
std::string Trim(const std::string& _text);
// The pieces between delimiters, in order; empty pieces between two delimiters
// are kept, an empty text gives none and a delimiter at the end no empty last piece.
std::vector<std::string> Split(const std::string& _text, char _delimiter);
// The text with the value of every "access_token=" replaced by "****", for logs.
std::string HideAccessTokens(const std::string& _text);

} // namespace Kelvane::Crosslane_Legacy::SocialUtil

/*
 * Keeps a field's text in UTF-16 and passes typed and deleted text through Replace, where the
 * delegate can refuse it. One shared pointer names the focused field, and SDL's text input is
 * switched on and off with it.
 */
#include "platform/ui/TextField.h"

#include <SDL.h>

namespace Kelvane::Platform {

namespace {

TextField* s_firstResponder = nullptr;

// SDL's converter; what it cannot read comes out as replacement characters.
std::u16string Utf16(const std::string& _utf8)
{
    // The extra byte converts the terminator too, which gives the loop below its closing zero
    // unit.
    char* converted = SDL_iconv_string("UTF-16LE", "UTF-8", _utf8.c_str(), _utf8.size() + 1);
    if (converted == nullptr)
        return std::u16string();
    std::u16string out;
    // Low byte first: 0x3D, 0xD8 becomes 0xD83D. The unsigned casts stop sign extension.
    for (const char* unit = converted; unit[0] != '\0' || unit[1] != '\0'; unit += 2)
        out += static_cast<char16_t>(static_cast<unsigned char>(unit[0]) | static_cast<unsigned char>(unit[1]) << 8);
    SDL_free(converted);
    return out;
}

} // namespace

TextField::~TextField()
{
    if (s_firstResponder == this)
        ResignFirstResponder();
}

void TextField::InsertText(const std::string& _utf8)
{
    const std::u16string typed = Utf16(_utf8);
    if (!typed.empty())
        Replace(m_text.size(), 0, typed);
}

void TextField::DeleteBackward()
{
    if (m_text.empty())
        return;
    // A low surrogate after a high one is a single character, so D83D DE00 goes as two units.
    std::size_t length = 1;
    if (m_text.size() >= 2 && m_text.back() >= 0xDC00 && m_text.back() <= 0xDFFF
        && m_text[m_text.size() - 2] >= 0xD800 && m_text[m_text.size() - 2] <= 0xDBFF)
        length = 2;
    Replace(m_text.size() - length, length, std::u16string());
}

void TextField::Replace(std::size_t _location, std::size_t _length, const std::u16string& _replacement)
{
    if (m_delegate && !m_delegate(*this, _location, _length, _replacement))
        return;
    m_text.replace(_location, _length, _replacement);
}

void TextField::BecomeFirstResponder()
{
    s_firstResponder = this;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_StartTextInput();
}

void TextField::ResignFirstResponder()
{
    // A field that has already lost the focus must not stop text input for its successor.
    if (s_firstResponder != this)
        return;
    s_firstResponder = nullptr;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0)
        SDL_StopTextInput();
}

TextField* TextField::FirstResponder()
{
    return s_firstResponder;
}

} // namespace Kelvane::Platform

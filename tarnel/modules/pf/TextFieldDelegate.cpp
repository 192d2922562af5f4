/*
 * Passes text between a native field, which holds UTF-16, and an observer that works in UTF-8.
 * Setting a field installs a callback that sends its edits to shouldChangeCharacters. That builds
 * the text as it would become, asks the observer, and hands the verdict back to the field.
 */
#include "tarnel/modules/pf/TextFieldDelegate.h"

#include "platform/ui/TextField.h"
#include "tarnel/modules/lang/UTFConverter.h"

namespace pf {

TextFieldDelegate::~TextFieldDelegate()
{
    // The field's callback captures this object, so it is taken off here. A field that is still
    // set must therefore outlive the delegate.
    setTextField(nullptr);
}

void TextFieldDelegate::setTextField(Kelvane::Platform::TextField* _field)
{
    // The old field lets go first, so a replaced field no longer asks this object.
    if (m_textView != nullptr)
        m_textView->SetDelegate(nullptr);
    m_textView = _field;
    if (m_textView != nullptr)
        m_textView->SetDelegate([this](Kelvane::Platform::TextField& _edited, std::size_t _location,
                                       std::size_t _length, const std::u16string& _replacement) {
            return shouldChangeCharacters(_edited, _location, _length, _replacement);
        });
}

void TextFieldDelegate::setString(const std::string& _utf8)
{
    if (m_textView != nullptr)
        m_textView->SetText(lang::utf8ToUtf16(_utf8));
}

std::string TextFieldDelegate::getString() const
{
    return m_textView != nullptr ? lang::utf16ToUtf8(m_textView->GetText()) : std::string();
}

bool TextFieldDelegate::shouldChangeCharacters(Kelvane::Platform::TextField& /*_field*/, std::size_t _location,
                                               std::size_t _length, const std::u16string& _replacement)
{
    std::u16string text = m_textView != nullptr ? m_textView->GetText() : std::u16string();
    // replace throws when the start lies past the end. With "abc", location 3 appends and location
    // 4 is refused; a length that runs too far is cut at the end.
    if (_location > text.size())
        return false;
    text.replace(_location, _length, _replacement);
    const std::string newText = lang::utf16ToUtf8(text);
    // A paste of several characters is judged once, by its last unit and the whole new text.
    if (!_replacement.empty() && m_observer != nullptr && !m_observer->isCharacterAllowed(newText, _replacement.back()))
        return false;
    if (m_observer != nullptr)
        m_observer->onTextChanged(newText);
    return true;
}

} // namespace pf

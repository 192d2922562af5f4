#pragma once
#include <cstddef>
#include <string>

namespace Kelvane::Platform {
class TextField;
}

namespace pf {

// The portable side of a text field: may refuse a typed character, and hears every accepted
// change. Texts are UTF-8.
class TextInputObserver {
public:
    virtual ~TextInputObserver() = default;
    // _newText is the field's text as it would be; _lastUnit the last UTF-16 code unit typed.
    virtual bool isCharacterAllowed(const std::string& _newText, char16_t _lastUnit) = 0;
    virtual void onTextChanged(const std::string& _newText) = 0;
};

// Connects a native text field (platform/ui) to a text input observer. Owns neither; the field
// asks this object about each edit while it is set.
class TextFieldDelegate {
public:
    ~TextFieldDelegate();

    void setTextField(Kelvane::Platform::TextField* _field);
    void setObserver(TextInputObserver* _observer) { m_observer = _observer; }
    void setString(const std::string& _utf8);
    std::string getString() const;

    // The field's question before an edit: the text of the field this delegate was given with
    // the range replaced. A typed text the observer refuses is refused; deletions always pass.
    bool shouldChangeCharacters(Kelvane::Platform::TextField& _field, std::size_t _location, std::size_t _length,
                                const std::u16string& _replacement);

private:
    Kelvane::Platform::TextField* m_textView = nullptr;
    TextInputObserver* m_observer = nullptr;
};

} // namespace pf

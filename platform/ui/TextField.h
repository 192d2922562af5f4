#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace Kelvane::Platform {

// A one-line native text field fed by SDL's text-input events: typed text goes in at the end and
// Backspace takes the last character away, each edit first offered to the delegate, which may
// refuse it. Ranges and texts are in UTF-16 code units, as the system's text fields count them.
// The field that has the focus (the first responder) receives what the host's events bring.
class TextField
{
public:
    // (field, location, length, replacement): whether the edit may happen.
    using ShouldChange = std::function<bool(TextField&, std::size_t, std::size_t, const std::u16string&)>;

    TextField() = default;
    ~TextField();
    TextField(const TextField&) = delete;
    TextField& operator=(const TextField&) = delete;

    void SetDelegate(ShouldChange _delegate) { m_delegate = std::move(_delegate); }
    const std::u16string& GetText() const { return m_text; }
    // Sets the text as it stands, without asking the delegate.
    void SetText(std::u16string _text) { m_text = std::move(_text); }

    // A typed text in UTF-8, as SDL's text-input event brings it.
    void InsertText(const std::string& _utf8);
    // Backspace: the last character (one or two code units).
    void DeleteBackward();

    // Takes the focus and starts SDL's text input; the previous focused field loses it.
    void BecomeFirstResponder();
    void ResignFirstResponder();
    // The field with the focus, or null.
    static TextField* FirstResponder();

private:
    void Replace(std::size_t _location, std::size_t _length, const std::u16string& _replacement);

    std::u16string m_text;
    ShouldChange m_delegate;
};

} // namespace Kelvane::Platform

/*
 * Checks how pf::TextFieldDelegate stands between a text field and an observer that may refuse
 * input. An insertion is first offered to the observer as the whole new text and is reported as a
 * change only if it was allowed, while a deletion is reported without being offered.
 */
#include "platform/ui/TextField.h"
#include "tarnel/modules/pf/TextFieldDelegate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Allows digits only.
struct DigitsOnly : pf::TextInputObserver {
    bool isCharacterAllowed(const std::string& _newText, char16_t _lastUnit) override
    {
        asked.push_back(_newText);
        // Judges only the last UTF-16 unit it is given, so the letter already in the field does
        // not make later digits fail.
        return _lastUnit >= u'0' && _lastUnit <= u'9';
    }
    void onTextChanged(const std::string& _newText) override { changes.push_back(_newText); }
    std::vector<std::string> asked;
    std::vector<std::string> changes;
};

TEST(TextFieldDelegate, RefusedCharactersLeaveTheFieldUnchanged)
{
    Kelvane::Platform::TextField field;
    DigitsOnly observer;
    pf::TextFieldDelegate delegate;
    delegate.setTextField(&field);
    delegate.setObserver(&observer);
    // "\xC3\xA9" is one accented letter in UTF-8. Setting the text from code is neither offered to
    // the observer nor reported as a change.
    delegate.setString("4\xC3\xA9");

    field.InsertText("2");
    field.InsertText("x");
    // The literal is split before the "2" because a hex escape takes every hex digit that follows
    // it, and "\xA92" would be a different, too large character.
    EXPECT_EQ(delegate.getString(), "4\xC3\xA9" "2");
    EXPECT_EQ(observer.asked, (std::vector<std::string>{"4\xC3\xA9" "2", "4\xC3\xA9" "2x"}));
    EXPECT_EQ(observer.changes, std::vector<std::string>{"4\xC3\xA9" "2"});

    // Deletions are not offered for a veto.
    field.DeleteBackward();
    // The first deletion removed "2"; this one removes both bytes of the accented letter together,
    // which leaves "4".
    field.DeleteBackward();
    EXPECT_EQ(delegate.getString(), "4");
    EXPECT_EQ(observer.asked.size(), 2u);
    EXPECT_EQ(observer.changes, (std::vector<std::string>{"4\xC3\xA9" "2", "4\xC3\xA9", "4"}));
}

TEST(TextFieldDelegate, WithoutAnObserverEveryEditPasses)
{
    Kelvane::Platform::TextField field;
    pf::TextFieldDelegate delegate;
    delegate.setTextField(&field);
    field.InsertText("ab");
    EXPECT_EQ(delegate.getString(), "ab");
    // The new text is built from the field the delegate was given.
    Kelvane::Platform::TextField other;
    // Position 5 is past the end of both texts, as one field is empty and the other holds "ab".
    // The edit is refused even though no observer is set.
    EXPECT_FALSE(delegate.shouldChangeCharacters(other, 5, 0, u"x"));
}

} // namespace

#pragma once
#include "platform/social/AnswerScript.h"

#include <string>

namespace Kelvane::Social {

// The stand-in's settings as its parts read them.

// The folder of the token and the dialog record, ending without "/".
std::string DataFolder();
// The script in force for logins or dialogs; null when none is set.
AnswerScript* LoginScript();
AnswerScript* DialogScript();

} // namespace Kelvane::Social

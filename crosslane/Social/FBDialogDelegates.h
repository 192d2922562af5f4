#pragma once
#include "engine/Signals/Signal.h"
#include "platform/social/SocialDialogs.h"

#include <string>

namespace Kelvane::Crosslane_Legacy {

// The SDK's outcome of a dialog turned into the kit's (failed, results) signal.
class FBDialogDelegate : public Social::DialogDelegate {
public:
    // Answers still to come for this delegate are dropped.
    ~FBDialogDelegate() override;

    // The results as compact JSON text; "[]" (logged) when they are no dictionary.
    static std::string dictionaryToString(const Json::Value& _results);

    // (false, the results) when completed, (true, "") when cancelled or failed.
    Signal2<bool, const std::string&> dialogCallback;

    void DidComplete(const Json::Value& _results) override;
    void DidCancel() override;
    void DidFail(const std::string& _error) override;
};

class FBGameRequestDelegate : public FBDialogDelegate {};
class FBAppInviteDelegate : public FBDialogDelegate {};

} // namespace Kelvane::Crosslane_Legacy

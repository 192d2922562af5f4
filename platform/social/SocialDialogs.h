#pragma once

#include <json/value.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Kelvane::Social {

// The social SDK stand-in's request dialogs (outcomes from the dialog script of
// SocialSdk.h). Main thread only.

struct GameRequestContent {
    std::string message;
    std::string title;
    std::string data;
    std::vector<std::string> recipients;
    std::optional<std::int32_t> actionType;
    std::optional<std::int32_t> filters;
};

struct AppInviteContent {
    std::string appLinkUrl;
};

// The outcome of a dialog; reached later, from the main run loop.
class DialogDelegate {
public:
    virtual ~DialogDelegate() = default;
    virtual void DidComplete(const Json::Value& _results) = 0;
    virtual void DidCancel() = 0;
    virtual void DidFail(const std::string& _error) = 0;
};

// The delegate must outlive the answer (or be the target of none: see CancelDialogs).
void ShowGameRequestDialog(const GameRequestContent& _content, DialogDelegate* _delegate);
void ShowAppInviteDialog(const AppInviteContent& _content, DialogDelegate* _delegate);
// Answers still to come for the delegate are dropped (its owner is going).
void CancelDialogs(DialogDelegate* _delegate);
// What the dialogs shown so far would have sent, in order:
// {"dialog": "gameRequest" | "appInvite", the content's members, "outcome"}.
const std::vector<Json::Value>& GetSentDialogs();
void ClearSentDialogs();

} // namespace Kelvane::Social

/*
 * Plays the part of the request dialogs without showing anything. Each public Show function builds
 * a JSON record of the dialog and the results a "send" answer would report; Show then settles the
 * outcome from the script, records it, and posts the delegate's call to the main run loop. The
 * posted task finds its delegate through an id in the pending list, which is how CancelDialogs can
 * withdraw it in between.
 */
#include "platform/social/SocialDialogs.h"

#include "platform/log/Log.h"
#include "platform/services/RunLoop.h"
#include "platform/social/SdkSettings.h"

#include <json/json.h>

#include <algorithm>
#include <fstream>
#include <memory>

namespace Kelvane::Social {

namespace {

constexpr const char* kRecordFile = "social_dialogs.jsonl";
// The ids of the requests the stand-in sends count from here.
constexpr int kFirstRequestId = 1001;

// Keyed by id and not by delegate, since one delegate may wait for several dialogs at once.
struct Pending {
    int id;
    DialogDelegate* delegate;
};

struct DialogState {
    std::vector<Json::Value> sent;
    std::vector<Pending> pending;
    int nextPending = 1;
    int nextRequest = kFirstRequestId;
};

DialogState& Dialogs()
{
    static DialogState s_state;
    return s_state;
}

std::string Compact(const Json::Value& _value)
{
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    return Json::writeString(writer, _value);
}

// The list in memory is filled first, so GetSentDialogs works even when the file cannot be
// written. A stream that failed to open also fails the check after the write, so one test covers
// both cases.
void Record(const Json::Value& _dialog)
{
    Dialogs().sent.push_back(_dialog);
    const std::string path = DataFolder() + "/" + kRecordFile;
    std::ofstream file(path, std::ios::app);
    file << Compact(_dialog) << '\n';
    if (!file)
        Platform::LogError((path + ": the dialog record cannot be written").c_str());
}

// Failed is the default kind, so the error branches of NextOutcome set just the text. Show uses
// the enumerators as indexes into its names, so both must keep the same order.
struct Outcome {
    enum Kind { Results, Cancelled, Failed } kind = Failed;
    Json::Value results;
    std::string error;
};

// What the script answers; "send" (and no answer) gives _sent.
Outcome NextOutcome(const Json::Value& _sent)
{
    AnswerScript* script = DialogScript();
    const std::optional<ScriptAnswer> answer = script != nullptr ? script->Next() : std::nullopt;
    Outcome outcome;
    if (!answer || answer->word == "send") {
        outcome.kind = Outcome::Results;
        outcome.results = _sent;
    } else if (answer->word == "cancel") {
        outcome.kind = Outcome::Cancelled;
    } else if (answer->word == "error") {
        outcome.error = answer->rest.empty() ? "the dialog failed" : answer->rest;
    } else if (answer->word == "results") {
        Json::Value results;
        std::string errors;
        const std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
        if (reader->parse(answer->rest.data(), answer->rest.data() + answer->rest.size(), &results, &errors)) {
            outcome.kind = Outcome::Results;
            outcome.results = results;
        } else {
            Platform::LogError((answer->where + ": the results are not JSON: " + errors).c_str());
            outcome.error = "malformed dialog answer";
        }
    } else {
        Platform::LogError((answer->where + ": not a dialog answer (results, send, cancel or error)").c_str());
        outcome.error = "malformed dialog answer";
    }
    return outcome;
}

void Show(Json::Value _dialog, const Json::Value& _sent, DialogDelegate* _delegate)
{
    // The script's answer is used up when the dialog is shown and not when it is delivered, so
    // answers match dialogs in the order of the calls.
    const Outcome outcome = NextOutcome(_sent);
    static const char* const kOutcomeNames[] = {"results", "cancel", "error"};
    _dialog["outcome"] = kOutcomeNames[outcome.kind];
    Record(_dialog);
    DialogState& state = Dialogs();
    const int id = state.nextPending++;
    state.pending.push_back({id, _delegate});
    // The task carries the id instead of the delegate, which may be gone by the time it runs.
    Platform::RunLoop::Main().Post([id, outcome] {
        DialogState& dialogs = Dialogs();
        const auto found =
            std::find_if(dialogs.pending.begin(), dialogs.pending.end(), [id](const Pending& _p) { return _p.id == id; });
        if (found == dialogs.pending.end())
            return;
        DialogDelegate* delegate = found->delegate;
        // The delegate is copied out and the entry erased before the call, because the callback
        // may itself show or cancel dialogs and so change the list under the iterator.
        dialogs.pending.erase(found);
        // A null delegate is allowed: the dialog is still recorded and still uses up an answer.
        if (delegate == nullptr)
            return;
        switch (outcome.kind) {
        case Outcome::Results:
            delegate->DidComplete(outcome.results);
            break;
        case Outcome::Cancelled:
            delegate->DidCancel();
            break;
        case Outcome::Failed:
            delegate->DidFail(outcome.error);
            break;
        }
    });
}

Json::Value TextList(const std::vector<std::string>& _texts)
{
    // Starting from an array value makes an empty list come out as [] and not as null.
    Json::Value list(Json::arrayValue);
    for (const std::string& text : _texts)
        list.append(text);
    return list;
}

} // namespace

void ShowGameRequestDialog(const GameRequestContent& _content, DialogDelegate* _delegate)
{
    Json::Value dialog(Json::objectValue);
    dialog["dialog"] = "gameRequest";
    dialog["message"] = _content.message;
    dialog["title"] = _content.title;
    dialog["data"] = _content.data;
    dialog["to"] = TextList(_content.recipients);
    // Unset options are left out of the record, which keeps them apart from a value of 0.
    if (_content.actionType)
        dialog["actionType"] = *_content.actionType;
    if (_content.filters)
        dialog["filters"] = *_content.filters;
    Json::Value sent(Json::objectValue);
    // The id is sent as text: "1001" for the first request, then "1002". A number is used up even
    // when the script cancels the dialog.
    sent["request"] = std::to_string(Dialogs().nextRequest++);
    sent["to"] = TextList(_content.recipients);
    Show(dialog, sent, _delegate);
}

void ShowAppInviteDialog(const AppInviteContent& _content, DialogDelegate* _delegate)
{
    Json::Value dialog(Json::objectValue);
    dialog["dialog"] = "appInvite";
    dialog["appLinkUrl"] = _content.appLinkUrl;
    Json::Value sent(Json::objectValue);
    sent["didComplete"] = true;
    Show(dialog, sent, _delegate);
}

void CancelDialogs(DialogDelegate* _delegate)
{
    // Removing the entries is enough: the posted tasks still run, find no entry for their id and
    // return. The pointer is compared here but not followed.
    std::erase_if(Dialogs().pending, [_delegate](const Pending& _pending) { return _pending.delegate == _delegate; });
}

const std::vector<Json::Value>& GetSentDialogs()
{
    return Dialogs().sent;
}

void ClearSentDialogs()
{
    // Clears the list in memory; the record file, the pending answers and the request counter stay
    // as they are.
    Dialogs().sent.clear();
}

} // namespace Kelvane::Social

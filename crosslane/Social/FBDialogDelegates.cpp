/*
 * Funnels the three ways an SDK dialog can end into one signal: a completion carries the results
 * as text, while a cancel and a failure both send true with an empty string, so a listener cannot
 * tell those two apart and only the log has the failure's reason.
 */
#include "crosslane/Social/FBDialogDelegates.h"

#include "engine/Core/Log.h"

#include <json/json.h>

namespace Kelvane::Crosslane_Legacy {

FBDialogDelegate::~FBDialogDelegate()
{
    Social::CancelDialogs(this);
}

std::string FBDialogDelegate::dictionaryToString(const Json::Value& _results)
{
    if (!_results.isObject()) {
        Engine::LogError("bv_jsonStringWithPrettyPrint: error: the dialog's results are not a dictionary");
        return "[]";
    }
    Json::StreamWriterBuilder writer;
    // An empty indentation makes the writer put the whole object on one line.
    writer["indentation"] = "";
    return Json::writeString(writer, _results);
}

void FBDialogDelegate::DidComplete(const Json::Value& _results)
{
    dialogCallback.Emit(false, dictionaryToString(_results));
}

void FBDialogDelegate::DidCancel()
{
    dialogCallback.Emit(true, std::string());
}

void FBDialogDelegate::DidFail(const std::string& _error)
{
    Engine::LogError(("social dialog failed: " + _error).c_str());
    dialogCallback.Emit(true, std::string());
}

} // namespace Kelvane::Crosslane_Legacy

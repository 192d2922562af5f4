/*
 * Shows the SDK's two dialogs and hands either outcome to one stored completion. Each Show method
 * copies the content into the SDK's own structure and passes the delegate for its dialog. Both
 * delegates' signals stay connected to OnDialogResult for the service's lifetime, and it calls the
 * completion, which is kept afterwards until the next dialog replaces it.
 */
#include "crosslane/Social/FBDialogServiceIOS.h"

namespace Kelvane::Crosslane_Legacy {

namespace {

constexpr std::int32_t kLastActionType = 3;

} // namespace

FBDialogServiceIOS::FBDialogServiceIOS()
{
    m_GameRequestDelegate.dialogCallback.Connect({this, &FBDialogServiceIOS::OnDialogResult});
    m_AppInviteDelegate.dialogCallback.Connect({this, &FBDialogServiceIOS::OnDialogResult});
}

FBDialogServiceIOS::~FBDialogServiceIOS()
{
    m_GameRequestDelegate.dialogCallback.Disconnect({this, &FBDialogServiceIOS::OnDialogResult});
    m_AppInviteDelegate.dialogCallback.Disconnect({this, &FBDialogServiceIOS::OnDialogResult});
}

void FBDialogServiceIOS::ShowAppInvite(const SocialDialogContent& _content, const DialogCompletion& _completion)
{
    Social::AppInviteContent content;
    content.appLinkUrl = _content.appLinkUrl;
    Social::ShowAppInviteDialog(content, &m_AppInviteDelegate);
    m_Completion = _completion;
}

void FBDialogServiceIOS::ShowGameRequest(const SocialDialogContent& _content, const DialogCompletion& _completion)
{
    Social::GameRequestContent content;
    content.message = _content.message;
    content.title = _content.title;
    // A value outside the range leaves the SDK structure's default in place: 0 to 3 are copied, -1
    // and 4 are not.
    if (_content.actionType >= 0 && _content.actionType <= kLastActionType)
        content.actionType = _content.actionType;
    if (_content.filters == 1 || _content.filters == 2)
        content.filters = _content.filters;
    content.data = _content.data;
    content.recipients = _content.recipients;
    // Stored before the dialog is shown, so an outcome reported during the call already finds it.
    m_Completion = _completion;
    Social::ShowGameRequestDialog(content, &m_GameRequestDelegate);
}

void FBDialogServiceIOS::OnDialogResult(bool _failed, const std::string& _results)
{
    if (!m_Completion.IsEmpty())
        m_Completion(_failed, _results);
}

} // namespace Kelvane::Crosslane_Legacy

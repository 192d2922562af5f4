#pragma once
#include "crosslane/Social/FBDialogDelegates.h"
#include "crosslane/Social/FBDialogService.h"

namespace Kelvane::Crosslane_Legacy {

// The dialogs of the social SDK. One completion is pending at a time: a dialog
// shown while another is open replaces it, and both outcomes reach the last one.
class FBDialogServiceIOS : public FBDialogService {
    KELVANE_SERVICE(FBDialogServiceIOS, FBDialogService)

public:
    FBDialogServiceIOS();
    ~FBDialogServiceIOS() override;

    void ShowAppInvite(const SocialDialogContent& _content, const DialogCompletion& _completion) override;
    void ShowGameRequest(const SocialDialogContent& _content, const DialogCompletion& _completion) override;

private:
    void OnDialogResult(bool _failed, const std::string& _results);

    FBGameRequestDelegate m_GameRequestDelegate;
    FBAppInviteDelegate m_AppInviteDelegate;
    DialogCompletion m_Completion;
};

} // namespace Kelvane::Crosslane_Legacy

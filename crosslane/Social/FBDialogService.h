#pragma once
#include "crosslane/Service.h"
#include "crosslane/Social/SocialNetwork.h"

namespace Kelvane::Crosslane_Legacy {

// The social network's two request dialogs, the app invite and the game
// request; the outcome reaches the caller's completion as (failed, results as
// JSON text). Owned by the social network; main thread only.
class FBDialogService : public Service {
    KELVANE_SERVICE(FBDialogService, Service)

public:
    virtual void ShowAppInvite(const SocialDialogContent& _content, const DialogCompletion& _completion) = 0;
    virtual void ShowGameRequest(const SocialDialogContent& _content, const DialogCompletion& _completion) = 0;
};

} // namespace Kelvane::Crosslane_Legacy

/*
 * Passes the game's rating and link requests on to the platform's system actions.
 */
#include "engine/Application/DeviceServices.h"

#include "engine/Core/Log.h"
#include "platform/services/SystemActions.h"

namespace Kelvane::Engine {

void RateAppScreenApple::Initialise()
{
    // The observer is a static function, so no RateAppScreenApple object has to exist.
    Kelvane::Platform::SetWindowVisibleObserver(&WindowDidBecomeVisible);
}

void RateAppScreenApple::WindowDidBecomeVisible(const std::string& _windowClass)
{
    // Other windows becoming visible are reported here as well, and are ignored.
    if (_windowClass == Kelvane::Platform::kStoreReviewWindowClass)
        LogInfo("the review request was shown!");
}

void RateAppScreenApple::DisplayRateApp()
{
    if (Kelvane::Platform::HasStoreReview())
        Kelvane::Platform::RequestStoreReview();
}

void InitialiseRateApp()
{
    RateAppScreenApple::Initialise();
}

void DisplayRateApp()
{
    RateAppScreenApple::DisplayRateApp();
}

bool HasStoreReview()
{
    return Kelvane::Platform::HasStoreReview();
}

bool OpenURL(const String& _url)
{
    // Passing the byte count keeps the whole address, without relying on a terminator.
    return Kelvane::Platform::OpenUrl(std::string(_url.GetData(), _url.NumBytes()));
}

} // namespace Kelvane::Engine

#include "engine/Application/DeviceServices.h"

#include "platform/services/SystemActions.h"

namespace Kelvane::Engine {

void RateAppScreenApple::DisplayRateApp()
{
    Kelvane::Platform::RequestStoreReview();
}

bool OpenURL(const String& _url)
{
    return Kelvane::Platform::OpenUrl(std::string(_url.GetData(), _url.NumBytes()));
}

} // namespace Kelvane::Engine

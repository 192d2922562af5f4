/*
 * Base behaviour of an ad view: setState stamps the time of a change and tells the listener, while
 * show and hide merely note the placement and refuse, leaving the real work to a subclass.
 */
#include "zcs/ads/View.h"

#include "tarnel/modules/lang/Time.h"

namespace zcs::ads {

const char* View::stateName(int32_t _state)
{
    switch (_state) {
    case HIDDEN:
        return "HIDDEN";
    case SHOWN:
        return "SHOWN";
    case EXPANDED:
        return "EXPANDED";
    case READY:
        return "READY";
    case FAILED:
        return "FAILED";
    default:
        return "UNKNOWN";
    }
}

bool View::show(const std::string& _placement)
{
    placement = _placement;
    return false;
}

bool View::hide(const std::string& _placement)
{
    placement = _placement;
    return false;
}

void View::setState(State _state)
{
    const int64_t now = lang::uptimeMillis();
    switch (_state) {
    case READY:
    case FAILED:
        resultAt = now;
        // Cleared before the listener is called, so READY and FAILED arrive with an empty
        // placement; HIDDEN still carries it and clears it afterwards.
        placement.clear();
        break;
    case SHOWN:
        shownAt = now;
        break;
    case HIDDEN:
        hiddenAt = now;
        break;
    case EXPANDED:
        break;
    }
    if (listener != nullptr)
        listener->stateChanged(this, _state, placement);
    if (_state == HIDDEN)
        placement.clear();
}

} // namespace zcs::ads

#include "source/tutorials/Tutorials.h"

#include "engine/Core/Log.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/map/ProgressLogic.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {
constexpr int32_t kFirstTutorial = 1;
constexpr int32_t kLastTutorial = 66;
} // namespace

bool ShowTutorial(int32_t _id)
{
    if (_id < kFirstTutorial || _id > kLastTutorial)
        return false;
    Engine::LogInfo(("tutorial " + std::to_string(_id) + " shown").c_str());
    ProgressLogic::GetInstance().GetPlayer()->MarkTutorialComplete(_id);
    return true;
}

bool HasSeenTutorial(int32_t _id)
{
    return ProgressLogic::GetInstance().GetPlayer()->HasSeenTutorial(_id);
}

int32_t GetPowerTutorialForBird(int32_t)
{
    // No bird's power has a tutorial of its own yet.
    return 0;
}

} // namespace Kelvane::Fizzgrove

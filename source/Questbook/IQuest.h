#pragma once
#include "engine/Core/Class.h"
#include "engine/Core/String.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// A quest as the quest rows show it: what it asks, what it pays and how far the
// player is. The quest's id is the hash of its quest-book entry.
class IQuest : public Engine::Object {
    KELVANE_CLASS(IQuest, Object)

public:
    virtual uint32_t GetQuestId() const = 0;
    virtual Engine::String GetTitleKey() const = 0;
    virtual uint32_t GetIconId() const = 0;
    // 0 when the quest has none.
    virtual int32_t GetTargetAmount() const = 0;
    virtual uint32_t GetRewardIconId() const = 0;
    virtual int32_t GetRewardAmount() const = 0;
    virtual bool IsCompleted() const = 0;
    virtual int32_t GetCurrentCount() const = 0;
    virtual int32_t GetTargetCount() const = 0;
};

} // namespace Kelvane::Fizzgrove

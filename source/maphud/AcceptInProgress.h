#pragma once
#include "engine/Collections/SharedArray.h"
#include "engine/Core/Object.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {

// Mailbox messages the player acted on, to be accepted (deleted from the mailbox)
// together, with what accepting them brings. The messaging screen fills these;
// the HUD accepts them one record at a time, in order.
class AcceptInProgress : public Engine::Object {
public:
    // Lives carried by the accepted gifts.
    int32_t m_Amount = 0;
    // The message type (1 gifts, 4 life requests granted).
    int32_t m_Type = 0;
    std::vector<std::string> m_MessageIds;
    // The social network's requests the messages came with.
    std::vector<std::string> m_RequestIds;
    // How many of m_MessageIds the mailbox has deleted so far: a retry goes on from there.
    uint32_t m_Deleted = 0;
};

// The pending records, first accepted first; shared by the HUD and the messaging screen.
inline Engine::SharedArray<AcceptInProgress> AcceptQueue;
// The record being accepted now (held by AcceptQueue); null when none.
inline AcceptInProgress* CurrentAccept = nullptr;

} // namespace Kelvane::Fizzgrove

#include "source/SpecialEvent/GuestBirds.h"

#include "source/SpecialEvent/EventService.h"
#include "source/SpecialEvent/LocalEventProperties.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/SpecialEvent/SimpleEventProperties.h"

#include <cstring>

namespace Kelvane::Fizzgrove::GuestBirds {

namespace {

constexpr const char* kRemoteEventType = "Guest_Bird";
constexpr const char* kLocalEventType = "Local_Guest_Bird";

constexpr const char* kNames[kBirdCount] = {
    "empty", "empty", "Play as the Skeens", "empty", "Play as Yselde", "Play as Orchel", "empty", "Play as Pimo",
    "empty", "Play as Peeplets", "Play as Zephra", "Play as Lindra", "Play as Tammel", "Play as Halloween Karro",
    "Play as Super Karro", "Play as Christmas Karro",
};

struct BirdVisuals {
    uint32_t id;
    Visuals visuals;
};
constexpr BirdVisuals kVisuals[] = {
    {2, {552163648u, 1531841199u, 2662692967u, 1.0f, 1.2f}},
    {5, {1338466540u, 1445978960u, 2576830728u, 1.0f, 1.2f}},
    // Our Pimo stands taller than its table's scales (1.2 and 1.8) allow: it ran through the
    // panel's countdown and the summaries' titles, so it is drawn at 1.1 and 1.15.
    {7, {1034637206u, 3114962242u, 2102126614u, 1.1f, 1.15f}},
    // Our Peeplets stand as tall as our other birds, not a flock drawn large: at the table's 0.3
    // the hub's panel showed a speck, so they are drawn at 1.0 there, as most birds are.
    {9, {2666348525u, 2666348525u, 2666348525u, 1.0f, 0.9f}},
    {10, {2684473895u, 1158836406u, 3080701582u, 0.8f, 1.0f}},
    // Our Lindra sulks taller than 1.3 allows: it ran through the lose summary's and the quit
    // popup's titles, so it is drawn at 1.2 on them.
    {11, {706212707u, 1488450703u, 351830281u, 1.0f, 1.2f}},
    {12, {3705097395u, 31436201u, 1953301377u, 0.7f, 1.0f}},
};

struct BirdPack {
    uint32_t id;
    int32_t pack;
};
constexpr BirdPack kPacks[] = {
    {2, 285}, {4, 293}, {5, 287}, {7, 291}, {9, 290}, {10, 288}, {11, 295}, {12, 292}, {13, 289}, {14, 294}, {15, 286},
};

struct BirdName {
    const char* name;
    uint32_t id;
};
constexpr BirdName kOrderNames[] = {
    {"Lindra", 11}, {"Tammel", 12}, {"Orchel", 5}, {"Zephra", 10}, {"The Skeens", 2}, {"Pimo", 7}, {"Peeplets", 9},
};

} // namespace

Engine::String GetGuestBirdName(uint32_t _id)
{
    return _id < kBirdCount ? Engine::String(kNames[_id]) : Engine::String();
}

std::vector<int32_t> GetGuestBirdPacks(uint32_t _id)
{
    for (const BirdPack& entry : kPacks)
        if (entry.id == _id)
            return {entry.pack};
    return {};
}

Visuals GetVisuals(uint32_t _id)
{
    for (const BirdVisuals& entry : kVisuals)
        if (entry.id == _id)
            return entry.visuals;
    return {};
}

uint32_t GetPanelAnimationId(uint32_t _id) { return GetVisuals(_id).idleAnimationId; }

float GetPanelScale(uint32_t _id) { return GetVisuals(_id).panelScale; }

uint32_t GetBirdIdForName(const Engine::String& _name)
{
    for (const BirdName& entry : kOrderNames)
        if (std::strcmp(entry.name, _name.CStr()) == 0)
            return entry.id;
    return 0;
}

bool IsGuestBirdEventRunning()
{
    const EventService* remote = EventService::Find();
    if (remote != nullptr && remote->IsEventRunning(kRemoteEventType))
        return true;
    const LocalEventService* local = LocalEventService::Find();
    return local != nullptr && local->HasEvent(kLocalEventType);
}

uint32_t GetActiveGuestBird()
{
    const EventService* remote = EventService::Find();
    if (remote != nullptr && remote->IsEventRunning(kRemoteEventType)) {
        const Engine::SharedPtr<EventProperties> event = remote->GetCurrentEvent();
        if (const auto* guest = dynamic_cast<const EventGuestBirdProperties*>(event.Get()))
            return uint32_t(guest->GetGuestBirdId());
    }
    const LocalEventService* local = LocalEventService::Find();
    if (local != nullptr && local->HasEvent(kLocalEventType))
        if (const auto* guest = dynamic_cast<const LocalEventGuestBirdProperties*>(local->GetEvent(kLocalEventType)))
            return guest->GetGuestBird();
    return 0;
}

} // namespace Kelvane::Fizzgrove::GuestBirds

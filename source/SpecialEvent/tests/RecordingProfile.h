/*
 * Stands in for the player profile in tests: granting calls become lines of text in one list, in
 * the order they were made, so a test can compare a whole sequence with one vector. Construction
 * puts the object into the shared s_profile pointer and destruction puts the former one back. The
 * getters answer fixed values, except for the level reached and the world, which a test sets
 * through the public members.
 */
#pragma once
#include "source/SpecialEvent/IEventProfileCB.h"
#include "source/map/model/WorldDataModel.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove::Testing {

// Writes down every grant as "<field> <amount>" (a pending reward as "pending<type> <name>")
// and every save as "save"; in place of the profile while it lives.
class RecordingProfile : public IEventProfileCB {
public:
    // Nested recorders have to be destroyed in reverse order of construction, since each puts back
    // the pointer it found.
    RecordingProfile() : m_previous(s_profile) { s_profile = this; }
    ~RecordingProfile() override { s_profile = m_previous; }
    RecordingProfile(const RecordingProfile&) = delete;
    RecordingProfile& operator=(const RecordingProfile&) = delete;

    std::vector<std::string> calls;

    uint32_t GetMainMapLevelReached() const override { return reached; }
    uint32_t GetMainMapLevelCount() const override { return 0; }
    void AddPendingEventReward(int32_t _type, const Engine::String& _name, int32_t _amount, int32_t) override
    {
        // Type 3, name "x" and amount 10 are written as "pending3 x 10"; the last argument is not
        // recorded.
        Add("pending" + std::to_string(_type) + " " + _name.CStr(), _amount);
    }
    void AddTokens(const Engine::String&, int32_t _amount) override { Add("gold", _amount); }
    void AddLives(int32_t _count) override { Add("lives", _count); }
    void AddUnlimitedLivesTime(const Engine::String&, uint32_t _seconds) override { Add("unlimited", _seconds); }
    void AddGuestBirdTickets(int32_t _count, const Engine::String&) override { Add("guestBirdTickets", _count); }
    int32_t GetGuestBirdTickets() const override { return 0; }
    int32_t GetGameTickets() const override { return 0; }
    void AddInfiniteLevelTickets(int32_t _amount, const Engine::String&) override { Add("endlessTickets", _amount); }
    void AddPowerup(const Engine::String&, int32_t _powerUpId, uint32_t _amount) override
    {
        Add("powerup" + std::to_string(_powerUpId), _amount);
    }
    void SavePlayer() override { calls.push_back("save"); }
    bool HasPendingEventRewards() const override { return false; }
    void CheckChallengeTowerReset(bool) override {}
    WorldDataModel& GetWorldDataModel() override { return world; }
    void UnlockEventLevel(int32_t _mapId, uint32_t _level) override
    {
        Add("unlock map " + std::to_string(_mapId) + " level", _level);
    }
    bool IsChallengeTowerHardMode() const override { return false; }
    // Stays true even after UnlockEventLevel, which just records its call.
    bool IsLevelLocked(int32_t, uint32_t) const override { return true; }

    WorldDataModel world;
    uint32_t reached = 0;

private:
    // int64_t holds both the int32_t and the uint32_t amounts unchanged, so 4294967295 is not
    // written as -1.
    void Add(const std::string& _field, int64_t _amount) { calls.push_back(_field + " " + std::to_string(_amount)); }
    IEventProfileCB* m_previous;
};

} // namespace Kelvane::Fizzgrove::Testing

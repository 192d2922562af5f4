#include "source/infinite_level/InfiniteLevelManager.h"

#include "engine/Core/Log.h"
#include "engine/Core/Random.h"
#include "engine/IO/FileUtils.h"
#include "source/infinite_level/InfiniteLevelSaveData.h"

#include <json/json.h>

#include <algorithm>
#include <type_traits>

namespace Kelvane::Fizzgrove {

namespace {

constexpr const char* kScheduleFile = "infinite_level.itx";

bool IsInt(const Json::Value& _value)
{
    return _value.type() == Json::intValue || (_value.type() == Json::uintValue && _value.isInt());
}

} // namespace

void InfiniteLevelManager::StartLevelRun()
{
    m_progress = 0;
    m_placedSegments = 0;
    LoadSchedule(kScheduleFile);
}

int32_t InfiniteLevelManager::NextSegmentIndex()
{
    const uint32_t count = uint32_t(std::max<size_t>(m_levelNames.size(), 1));
    return int32_t(m_placedSegments++ % count);
}

uint32_t InfiniteLevelManager::GetDailyRequirement(int32_t _slot) const
{
    return _slot >= 0 && size_t(_slot) < m_dailyTiers.size() ? m_dailyTiers[size_t(_slot)].requirement : 0xFFFFFFFFu;
}

std::vector<PendingEventReward> InfiniteLevelManager::GrantReachedDailyTiers(InfiniteLevelSaveData& _record) const
{
    std::vector<PendingEventReward> reached;
    // -1 after a reset: no slot reached yet.
    for (int32_t slot = std::max<int32_t>(_record.award_Reached, 0); size_t(slot) < m_dailyTiers.size(); ++slot) {
        const uint32_t requirement = GetDailyRequirement(slot);
        if (_record.collected_for_day < requirement)
            continue;
        const DailyRewardTier& tier = m_dailyTiers[size_t(slot)];
        reached.push_back({PendingEventReward::kInfiniteLevelDaily, tier.rewardName, tier.amount, int32_t(requirement)});
        _record.award_Reached = int16_t(slot + 1);
    }
    return reached;
}

bool InfiniteLevelManager::LoadSchedule(const std::string& _path)
{
    Json::Value root;
    if (!Engine::FileUtils::LoadJsonFile(_path, root) || !root.isObject()) {
        Engine::LogError((_path + ": missing or not a JSON object; the endless schedule keeps its defaults").c_str());
        return false;
    }
    const auto problem = [&](const char* _key) {
        Engine::LogError((_path + ": \"" + _key + "\" is not usable; its default is kept").c_str());
    };
    const auto readCount = [&](const char* _key, auto& _into) {
        const Json::Value& value = root[_key];
        if (value.isNull())
            return;
        if (IsInt(value) && value.asInt() >= 0)
            _into = std::remove_reference_t<decltype(_into)>(value.asInt());
        else
            problem(_key);
    };
    readCount("ai_turn_threshold", m_aiTurnThreshold);
    readCount("launch_divisor", m_launchDivisor);
    readCount("launch_multiplier", m_launchMultiplier);
    const Json::Value& codes = root["launch_bubble_codes"];
    if (!codes.isNull()) {
        std::vector<int32_t> read;
        if (codes.isArray()) {
            for (const Json::Value& code : codes) {
                if (IsInt(code) && code.asInt() > 0)
                    read.push_back(code.asInt());
            }
        }
        // An empty list would leave nothing to draw from.
        if (read.empty())
            problem("launch_bubble_codes");
        else
            m_launchBubbleCodes = std::move(read);
    }
    return true;
}

int32_t InfiniteLevelManager::PickLaunchBubbleCode() const
{
    return m_launchBubbleCodes[size_t(Engine::RandomRange(0, int32_t(m_launchBubbleCodes.size())))];
}

} // namespace Kelvane::Fizzgrove

#pragma once
#include "engine/Core/String.h"
#include "source/TQNUsers/Save/ISaveComponent.h"

#include <cstdint>
#include <vector>

// What the game remembers about its prompts outside play: the privacy terms
// accepted, the rate-the-app prompt and the social-page invitation.
namespace Kelvane::Fizzgrove {

// Saved under "gdprData".
class GDPRSaveData : public ISaveComponent {
public:
    uint32_t lastTermsAcknowledgement = 0; // version of the terms accepted last

    void Reset() override { lastTermsAcknowledgement = 0; }
    void WriteJson(Json::Value& _json) const override;
    void ReadJson(const Json::Value& _json) override;
    // The later version accepted.
    void MergeJson(const Json::Value& _other) override;
};

// Saved under "rateAppData". A cloud copy does not change it.
class RateAppData : public ISaveComponent {
public:
    uint32_t shownCount = 0;
    uint32_t lastShownAtTimestamp = 0;
    uint32_t lastShownAtLevel = 0;
    Engine::String lastRatedOnVersion;
    std::vector<Engine::String> versionsSeenSinceRated;

    void RecordShown(uint32_t _timestamp, uint32_t _level);
    // Appends the version unless it is listed.
    void AddVersionSeen(const Engine::String& _version);
    // The player rated this version: the list starts again. The caller saves the profile.
    void SetRated(const Engine::String& _version);

    void Reset() override { *this = RateAppData(); }
    void WriteJson(Json::Value& _json) const override;
    // A "versionsSeenSinceRated" that is not an array leaves the list.
    void ReadJson(const Json::Value& _json) override;
    void MergeJson(const Json::Value&) override {}
};

// Saved under "SendToFacebookData". A cloud copy does not change it.
class SendToFacebookComponent : public ISaveComponent {
public:
    uint32_t lastShownTimestamp = 0;
    uint32_t timesShown = 0;
    bool hasClickedLike = false;

    // Shown now: the time, and one more.
    void RecordShown();
    void MarkShown() { RecordShown(); }
    void SetClickedLike() { hasClickedLike = true; }

    void Reset() override { *this = SendToFacebookComponent(); }
    void WriteJson(Json::Value& _json) const override;
    void ReadJson(const Json::Value& _json) override;
    void MergeJson(const Json::Value&) override {}
};

} // namespace Kelvane::Fizzgrove

#pragma once
#include "engine/Core/String.h"
#include "engine/Core/Vector.h"
#include "engine/Scenegraph/NodeExtents.h"
#include "engine/Signals/SignalListener.h"
#include "source/gui/HudSection.h"

#include <cstdint>
#include <map>
#include <string>

namespace Kelvane::Fizzgrove {

class Button;
class Image;
class TextLabel;

// The map HUD's banner of the daily challenges' special period: its title, icon,
// banner and the time left, or the level that unlocks it. It shows only while the
// period runs; the title's art comes from a fixed table.
class DailyChallengesHudSection : public HudSection, public Crosslane_Legacy::SignalListener {
public:
    static constexpr const char* kNodeName = "daily_challenges_hud";
    static constexpr uint32_t kHiddenTexture = 0x1A788DF9;

    struct ImageRecord {
        uint32_t assetId = 0; // 0 hides the image
        bool keepSize = false;
        Engine::Vec2 offset;
    };
    // Per title: an unused first record, then the icon's and the banner's.
    struct HudSectionAssets {
        ImageRecord first;
        ImageRecord icon;
        ImageRecord banner;
    };

    // Over the layout's section node, on the left edge of the device.
    DailyChallengesHudSection(Engine::Node* _node, int32_t _anchor);
    ~DailyChallengesHudSection() override;

    // Takes the settings' answer on the special period: 1 shows summer treats, any
    // other non-zero answer the daily tasks, 0 keeps what is shown; then the title and its art.
    void Refresh();
    void ApplyShownAnswer(int32_t _answer);
    void Update(float _dtMs) override;

    // _seconds as the first non-zero of days, hours and minutes, else the seconds:
    // "1 Days Left!", "59 Minutes Left!".
    static Engine::String TimeLeftText(uint32_t _seconds);

    int32_t GetDisplayKind() const { return m_displayKind; }
    Button* GetButton() const { return m_button; }
    TextLabel* GetTitle() const { return m_text; }
    TextLabel* GetTime() const { return m_time; }
    const std::map<std::string, HudSectionAssets>& GetAssets() const { return m_assets; }

private:
    struct Placed {
        Image* image = nullptr;
        Engine::Vec3 position;
        Engine::Rect rect{0.0f, 0.0f, 0.0f, 0.0f};
    };

    void RefreshTexts();
    static void Apply(const ImageRecord& _record, const Placed& _placed);
    static Placed Place(Image* _image);

    Button* m_button = nullptr;
    TextLabel* m_text = nullptr;
    TextLabel* m_time = nullptr;
    Placed m_icon;
    Placed m_banner;
    int32_t m_displayKind = 0;
    std::map<std::string, HudSectionAssets> m_assets;
};

} // namespace Kelvane::Fizzgrove

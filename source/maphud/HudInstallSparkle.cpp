/*
 * Runs a fixed set of one-shot timeline players as children of a HUD node. The constructor looks
 * up the timeline, creates the players with this node as their listener, scatters them and starts
 * them. When a player reports its end, the same object is scattered and started again, so no
 * player is created after construction.
 */
#include "source/maphud/HudInstallSparkle.h"

#include "engine/Application/Application.h"
#include "engine/Core/Log.h"
#include "engine/Core/Random.h"
#include "engine/Timeline/FlashAnimationData.h"
#include "engine/Timeline/FlashPlayer.h"

namespace Kelvane::Fizzgrove {

namespace {

// Gives null when no application runs, when the timeline is not loaded, or when the asset under
// that id has another type.
Engine::FlashAnimationData* SparkleTimeline()
{
    Engine::Application* application = Engine::Application::s_current;
    if (application == nullptr)
        return nullptr;
    Engine::AssetManager& assets = application->GetAssetManager();
    Engine::Object* asset = assets.HasAsset(HudInstallSparkle::kSparkleTimeline)
        ? assets.GetAsset(HudInstallSparkle::kSparkleTimeline)
        : nullptr;
    return Engine::IsInstanceOf<Engine::FlashAnimationData>(asset) ? static_cast<Engine::FlashAnimationData*>(asset)
                                                                   : nullptr;
}

} // namespace

HudInstallSparkle::HudInstallSparkle(float _width, float _height) : m_width(_width), m_height(_height)
{
    Engine::FlashAnimationData* data = SparkleTimeline();
    if (data == nullptr) {
        Engine::LogInfo("HUD: the install sparkle's timeline is not loaded; the button shows without it");
        return;
    }
    for (Engine::FlashPlayerNode*& spark : m_sparks) {
        // Each spark plays once and is placed anew for the next play.
        spark = new Engine::FlashPlayerNode(data, Engine::kFlashOnce, this, false);
        AddChild(spark);
        Place(*spark);
        spark->Play(Engine::kFlashOnce, 0, 0.0f);
    }
}

HudInstallSparkle::~HudInstallSparkle()
{
    // Slots are null when the timeline was missing at construction.
    for (Engine::FlashPlayerNode* spark : m_sparks) {
        if (spark != nullptr)
            spark->Stop();
    }
}

int32_t HudInstallSparkle::GetSparkCount() const
{
    int32_t count = 0;
    for (const Engine::FlashPlayerNode* spark : m_sparks)
        count += spark != nullptr ? 1 : 0;
    return count;
}

void HudInstallSparkle::Place(Engine::FlashPlayerNode& _spark) const
{
    // The draw starts at 0, so half the size is taken off to centre it: with a width of 120, a
    // draw of 30 gives x = -30.
    const float x = float(Engine::CosmeticRandomRange(0, int32_t(m_width))) - m_width / 2.0f;
    const float y = float(Engine::CosmeticRandomRange(0, int32_t(m_height))) - m_height / 2.0f;
    _spark.SetPosition(Engine::Vec2(x, y));
    // Percent becomes a factor: 80 plays at 0.8 and 140 at 1.4 of the normal speed.
    _spark.SetSpeed(float(Engine::CosmeticRandomRange(kMinSpeedPercent, kMaxSpeedPercent)) / 100.0f);
}

void HudInstallSparkle::OnAnimationFinished(Engine::FlashPlayerNode* _spark)
{
    if (_spark == nullptr)
        return;
    Place(*_spark);
    _spark->Play(Engine::kFlashOnce, 0, 0.0f);
}

} // namespace Kelvane::Fizzgrove

#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Core/Vector.h"
#include "engine/Signals/Signal.h"

#include <cstdint>
#include <memory>

namespace Kelvane::Engine {
class Node;
class TextureDrawer;
} // namespace Kelvane::Engine

namespace Kelvane::Fizzgrove {

class Score;

// The fill of the score meter: the score as a percentage of the top threshold
// (gold, or the feather when that is higher), at most 100.
class ScoreMeterModel {
public:
    explicit ScoreMeterModel(const Score* _score) : m_score(_score) {}
    virtual ~ScoreMeterModel() = default;

    // True when the percentage changed.
    bool Update(uint32_t _score);
    float GetPercent() const { return m_percent; }
    // A threshold as a percentage of the top one, within 0..100.
    float ToPercent(uint32_t _points) const;

private:
    float m_percent = 0.0f;
    const Score* m_score;
};

// The meter's nodes: background, fill clipped from the right, frame, and the
// star (and feather) markers that light as the fill passes their thresholds.
// Each marker is reached once a level; reaching one emits the marker signal
// with its world position (true for a star) and plays its sound.
class ScoreMeterView {
public:
    using MarkerSignal = Crosslane_Legacy::Signal<Engine::Vec2, bool>;

    static constexpr uint32_t kBackground = 0x6D453A0F;
    static constexpr uint32_t kFill = 0xF96F92A1;
    static constexpr uint32_t kFrame = 0x9269C26F;
    static constexpr uint32_t kStarOff = 0xF8F1F118;
    static constexpr uint32_t kStarOn = 0x5BA7D430;

    // With _showsFeather, the feather markers' pictures (BirdKinds::GetFeatherMarkers); the pair
    // is not read otherwise.
    ScoreMeterView(Engine::Node* _parent, const Engine::Vec2& _position, bool _showsFeather, uint32_t _featherOff,
                   uint32_t _featherOn);
    virtual ~ScoreMeterView();
    ScoreMeterView(const ScoreMeterView&) = delete;
    ScoreMeterView& operator=(const ScoreMeterView&) = delete;

    void SetPercent(float _percent);
    void SetThresholds(float _bronze, float _silver, float _gold, float _feather);
    // Shows the first marker reached and not shown yet: stars 1 to 3, then the feather.
    void ShowNextReachedStar();
    void ShowReachedFeather();
    // Takes the meter out of its parent.
    void Detach();

    MarkerSignal& GetMarkerSignal() { return m_markerSignal; }
    bool IsStarReached(int32_t _index) const { return m_starReached[_index]; }
    bool IsFeatherReached() const { return m_featherReached; }
    Engine::TextureDrawer* GetStarOn(int32_t _index) const { return m_starOn[_index].Get(); }
    Engine::TextureDrawer* GetStarOff(int32_t _index) const { return m_starOff[_index].Get(); }
    Engine::TextureDrawer* GetFill() const { return m_fill.Get(); }
    // Null when the meter shows no feather.
    Engine::TextureDrawer* GetFeatherOn() const { return m_featherOn.Get(); }
    Engine::Node* GetContainer() const { return m_container.Get(); }
    float GetBarWidth() const { return m_barWidth; }

private:
    void OnMarkerReached(Engine::Vec2 _position, bool _star);
    void PlaceMarker(Engine::TextureDrawer* _off, Engine::TextureDrawer* _on, float _percent);

    Engine::Node* m_parent;
    Engine::SharedPtr<Engine::Node> m_container;
    Engine::SharedPtr<Engine::TextureDrawer> m_background;
    Engine::SharedPtr<Engine::TextureDrawer> m_fill;
    Engine::SharedPtr<Engine::TextureDrawer> m_frame;
    Engine::SharedPtr<Engine::TextureDrawer> m_starOff[3];
    Engine::SharedPtr<Engine::TextureDrawer> m_starOn[3];
    Engine::SharedPtr<Engine::TextureDrawer> m_featherOff;
    Engine::SharedPtr<Engine::TextureDrawer> m_featherOn;
    float m_starPercent[3] = {100.0f, 100.0f, 100.0f};
    float m_featherPercent = 100.0f;
    bool m_starReached[3] = {false, false, false};
    bool m_featherReached = false;
    bool m_starShown[3] = {false, false, false};
    bool m_featherShown = false;
    bool m_showsFeather;
    float m_barWidth = 0.0f;
    float m_fillWidth = 0.0f;
    float m_fillHeight = 0.0f;
    uint16_t m_fillTexelLeft = 0;
    uint16_t m_fillTexelWidth = 0;
    MarkerSignal m_markerSignal;
};

// Owns the meter's model and view; the HUD feeds it the running score each frame.
class ScoreMeterController {
public:
    ScoreMeterController(Engine::Node* _parent, const Score* _score, const float _position[2], bool _showsFeather,
                         uint32_t _featherOff = 0, uint32_t _featherOn = 0);
    virtual ~ScoreMeterController() = default;

    void Update(uint32_t _score);
    // The thresholds as they stand now, placed on the bar.
    void ResetThresholds();
    ScoreMeterView& GetView() { return *m_view; }
    ScoreMeterModel& GetModel() { return *m_model; }

private:
    const Score* m_score;
    std::unique_ptr<ScoreMeterModel> m_model;
    std::unique_ptr<ScoreMeterView> m_view;
};

} // namespace Kelvane::Fizzgrove

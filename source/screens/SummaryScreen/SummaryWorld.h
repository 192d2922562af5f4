#pragma once
#include "engine/Core/Object.h"
#include "source/maphud/SummaryWorld.h"

namespace Kelvane::Fizzgrove {

namespace Questbook {
class QuestbookObject;
}
class TQNPlayer;

// The summaries' view of the world: the player's progress and profile, the map
// screen and its modes, the level's popups, the running game and its effects.
// The application installs the one instance while it runs.
class SummaryWorld : public ISummaryWorld {
public:
    static SummaryWorld& GetInstance();

    int32_t UpdateLevelRecord(const LevelSummaryResult& _result) override;
    void ContinueAfterWin(const LevelSummaryResult& _result, int32_t _levelRecord) override;
    void ReturnToMapAfterLoss() override;
    bool HasLivesToPlay() const override;
    bool HasUnlimitedLives() const override;
    void RequestCloudSync() override;
    bool ShowLevelInfo(const LevelSummaryResult& _result, bool _fromLoseScreen, bool _advertPlay) override;
    void ShowPurchaseLives() override;
    void RetryLevel(const LevelSummaryResult& _result) override;
    void SetOriginScreenName(const char* _name) override;
    std::vector<QuestPanelData> GetQuestPanels(const LevelSummaryResult& _result) override;
    std::unique_ptr<ISummaryQuestPanel> MakeQuestPanel(Engine::Node* _panel, const QuestPanelData& _data) override;
    bool ShowFreeBoostExplanation(std::function<void()> _onWatch) override;
    void ShowNoAdvertsAvailable() override;
    void OnAdvertStarted() override;
    void GrantAdvertBoost(int32_t _offerMode) override;
    void SetBoostOfferShown(bool _shown) override;
    bool ShowInterstitial(std::function<void()> _onClosed) override;
    Engine::Node* MakeTimelineNode(uint32_t _assetId, int32_t _playMode) override;
    void AddPopBurst(Engine::Node* _node) override;
    Engine::FlashPlayerNode* MakeStarReveal(uint32_t _artId, const Engine::Vec2& _size,
                                            Engine::FlashPlayerNode::IAnimationListener* _listener) override;

    // A questbook quest's panel while fewer than three are listed and its difficulty is
    // not "free" (in any case).
    static void AddQuestPanel(const Questbook::QuestbookObject* _quest, const Engine::String& _title,
                              std::vector<QuestPanelData>& _panels);

private:
    void OnFreeBoostWatch();
    void OnInterstitialClosed(Engine::Object* _provider);
    // The progress the level brought to the running collection, level-blast or wanted-pigs event.
    static void AddEventPanels(TQNPlayer& _player, const LevelSummaryResult& _result,
                               std::vector<QuestPanelData>& _panels);

    std::function<void()> m_onFreeBoostWatch;
    std::function<void()> m_onInterstitialClosed;
    // The provider showing the summary's interstitial; null when none was asked for.
    Engine::Object* m_interstitialProvider = nullptr;
};

} // namespace Kelvane::Fizzgrove

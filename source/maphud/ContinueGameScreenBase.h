#pragma once
#include "engine/Core/SharedPtr.h"
#include "engine/Signals/Signal.h"
#include "engine/Spine/SpineGroup.h"
#include "source/gui/GUIScreen.h"
#include "source/sales/PlayOnOffer.h"

#include <cstdint>
#include <vector>

namespace Kelvane::Fizzgrove {

class Widget;

// What the continue screen reads of the running level; the level's layer sets it
// at start-up. Without one the objective is 0 with no progress.
class IContinueGameCB {
public:
    virtual ~IContinueGameCB() = default;
    virtual int32_t GetObjectiveType() = 0;
    virtual int32_t GetObjectiveProgress() = 0;
    virtual int32_t GetObjectiveTarget() = 0;
    // A rewarded video can be shown now.
    virtual bool IsRewardedVideoAvailable() = 0;
};

// The continue offer popup shown when a level ends with its objective unmet: the
// objective and its progress, the offer chosen from the play-on offers (bubbles, or
// seconds on a timed level, for gold or a rewarded video), and the end-game button.
// It only reports the player's choice on its three signals; the level's continue
// state spends, resumes and closes it. Each showing chooses the offer anew. The back
// key presses its end-game button, as other popups' close.
class ContinueGameScreenBase : public GUIScreen {
    KELVANE_CLASS(ContinueGameScreenBase, GUIScreen)

public:
    static constexpr const char* kLayoutName = "screen_continue_game_base.json";
    static constexpr const char* kWinStreakLayoutName = "screen_continue_winstreak.json";
    // The only timed objective: it continues with seconds, every other with bubbles.
    static constexpr int32_t kTimedObjective = 1;
    static constexpr uint32_t kSquashPauseMs = 1000;

    static inline IContinueGameCB* s_game = nullptr;

    // _layout 1 selects the win-streak layout, any other the plain one.
    explicit ContinueGameScreenBase(int32_t _layout);

    // The offer of this showing, chosen when its layout loads (or now, when asked before).
    PlayOnOffer* GetOffer();
    int32_t GetObjectiveType() const { return m_objectiveType; }
    bool IsTimeContinue() const { return m_objectiveType == kTimedObjective; }
    // The boost image of an offer's boost, for bubbles or seconds; 0 leaves the layout's.
    static uint32_t GetBoostImage(int32_t _boost, bool _seconds);

    void OnLayoutLoaded() override;
    void OnLayoutUnloaded() override;
    void UpdateScreen(uint32_t _frameTime) override;

    Crosslane_Legacy::Signal1<ContinueGameScreenBase*> onEndGame;
    Crosslane_Legacy::Signal1<ContinueGameScreenBase*> onBuyBoost;
    Crosslane_Legacy::Signal1<ContinueGameScreenBase*> onWatchVideo;

protected:
    // Hooks the variants fill; empty here.
    virtual void SetUpVariantPanels() {}
    virtual void ChooseOffer();
    virtual void ShowOfferBoostImage();
    virtual void ShowOfferAmount();
    virtual void ShowObjective();
    // Whether the objective's characters act it out over "image_top"; else its icon shows.
    virtual bool ActsOutObjective() const { return true; }
    virtual void SetUpOfferButtons();
    virtual void SetUpEndGameButton();
    virtual void SetUpVideoLimit();
    virtual void UpdateVariant(uint32_t /*_frameTime*/) {}
    virtual void OnBuyBoostPressed() { onBuyBoost.Emit(this); }
    virtual void OnWatchVideoPressed() { onWatchVideo.Emit(this); }
    virtual void OnEndGamePressed() { onEndGame.Emit(this); }
    virtual void OnVariantUnloaded() {}

    // The widget of that layout dialog; null (logged when _required) when missing.
    Widget* Find(const char* _dialog, const char* _name, bool _required = true) const;
    // The offer a variant's ChooseOffer picks.
    void SetOffer(const Engine::SharedPtr<PlayOnOffer>& _offer) { m_offer = _offer; }

private:
    // Reads the running level's objective and chooses the offer.
    void ChooseForLevel();
    // The objective's skeletons over "image_top", playing; false when none loaded.
    bool AddObjectiveAnimations(Widget& _image);
    void RemoveObjectiveAnimations();
    void OnBuyClicked(const Engine::String&) { OnBuyBoostPressed(); }
    void OnWatchClicked(const Engine::String&) { OnWatchVideoPressed(); }
    void OnEndClicked(const Engine::String&) { OnEndGamePressed(); }

    const char* m_layoutName;
    Engine::SharedPtr<PlayOnOffer> m_offer;
    int32_t m_objectiveType = 0;
    std::vector<Engine::SharedPtr<Engine::SpineGroup>> m_objectiveAnimations;
};

} // namespace Kelvane::Fizzgrove

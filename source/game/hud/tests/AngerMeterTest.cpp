/*
 * Drives the anger meter with steps, frame times and emitted signals, and checks its value, its
 * view, its hit box and the refill popup that a press opens. A fake level counts the delegate
 * calls, so a test can tell which events reached the level and how often. The fixture starts with
 * an empty meter for bird kind 1 and an unlocked launcher. Popups are found through the shared Hud
 * and gold through the shared player, so both are reset after each fixture test. The tests without
 * the fixture do whatever setup they need themselves.
 */
#include "source/game/hud/AngerMeter.h"

#include "assets/tests/BundleApplication.h"
#include "engine/Application/Application.h"
#include "engine/Drawers/TextureDrawer.h"
#include "engine/Graphics/TextureRegion.h"
#include "engine/Particles/ParticleEffectSet.h"
#include "engine/Scenegraph/Node.h"
#include "engine/Scenegraph/NodeTransform.h"
#include "engine/Serialisation/AssetManager.h"
#include "engine/TimelineNodes/FlashPlayerNode.h"
#include "source/SpecialEvent/EventProperties.h"
#include "source/SpecialEvent/EventService.h"
#include "source/TQNUsers/Save/CurrencyComponent.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/Characters/BirdKinds.h"
#include "source/game/Characters/CharacterHelper.h"
#include "source/game/Characters/LoadedTimeline.h"
#include "source/game/hud/AngerMeterView.h"
#include "source/game/hud/InGamePurchaseBirdRefillScreen.h"
#include "source/game/hud/tests/HudTesting.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/maphud/Hud.h"
#include "source/sales/IAngerMeterDelegate.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <set>

namespace Kelvane::Fizzgrove {
namespace {

// The level's side of the meter: a launcher lock signal and a pause flag.
class Level final : public IAngerMeterDelegate {
public:
    void OnMeterFull(float, float) override { ++fullFrames; }
    void FireBirdPower() override { ++fired; }
    // Goes up when a press is accepted and the popup opens; its counterpart settingsOpened goes up
    // when the popup reports its close. The tests compare the two to see that a press and a close
    // each arrive once.
    void CloseSettingsPanel() override { ++pressed; }
    void OpenSettingsPanel() override { ++settingsOpened; }
    Crosslane_Legacy::Signal2<bool, uint32_t>& GetLauncherStateSignal() override { return lockChanged; }
    bool IsGamePaused() override { return paused; }

    Crosslane_Legacy::Signal2<bool, uint32_t> lockChanged;
    bool paused = false;
    int fullFrames = 0;
    int pressed = 0;
    int fired = 0;
    int settingsOpened = 0;
};

// The popup's portrait: the timeline node in its "main" dialog.
const Engine::FlashPlayerNode* PortraitOf(const InGamePurchaseBirdRefillScreen& _popup)
{
    // Searches just the direct children of "main" and returns the first timeline node. Null means
    // that the dialog is missing or that it holds no portrait, which is what a kind without one
    // should give.
    const Engine::Node* main = _popup.GetLayout()->FindWidget("main");
    for (const Engine::Node* child = main != nullptr ? main->GetFirstChild() : nullptr; child != nullptr;
         child = child->GetNextSibling())
        if (auto* node = dynamic_cast<const Engine::FlashPlayerNode*>(child))
            return node;
    return nullptr;
}

Engine::String LabelOf(const InGamePurchaseBirdRefillScreen& _popup, const char* _name)
{
    auto* main = dynamic_cast<Dialog*>(_popup.GetLayout()->FindWidget("main"));
    auto* label = main != nullptr ? dynamic_cast<TextLabel*>(main->FindWidget(_name)) : nullptr;
    // The placeholder keeps a missing label apart from an empty one; otherwise a test that expects
    // empty text would also pass when the label is not there.
    return label != nullptr ? label->GetText() : Engine::String("(no label)");
}

class AngerMeterTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the packs loaded here serve all the
    // fixture's tests. Other birds' packs are loaded by the test that needs them.
    static void SetUpTestSuite()
    {
        Tests::UseHudBundle();
        // The fixture's bird, whose portrait the refill shows.
        Content::Testing::LoadBundlePack("Bird_Quilla");
    }

    AngerMeterTest()
    {
        // The delegate comes first because the meter gets at the launcher signal through it; an
        // unlock emitted earlier would have no meter listening.
        m_meter.SetDelegate(&m_level);
        m_level.lockChanged.Emit(false, 0);
    }
    // Changes the charge without letting any time pass. Whether the meter can be activated follows
    // at once, but the shown value needs Settle to catch up.
    void Steps(int _count)
    {
        for (int i = 0; i < _count; ++i)
            m_meter.StepUp();
    }
    // Long enough for the value to reach its target (0.005 per ms).
    void Settle()
    {
        // 250 frames of 16 ms are 4000 ms, enough to move the value by 20. The whole range is 15,
        // so the target is reached from any starting value.
        for (int frame = 0; frame < 250; ++frame)
            m_meter.Refresh(16);
    }

    // The body runs before the members are destroyed, so the Hud lets go of its popups while the
    // meter and the level still exist.
    ~AngerMeterTest() override
    {
        Hud::GetInstance().Reset();
        ProgressLogic::GetInstance().ResetPlayer();
    }

    static InGamePurchaseBirdRefillScreen* RefillPopup()
    {
        // Null both when no screen is open and when the top screen is of another type.
        return dynamic_cast<InGamePurchaseBirdRefillScreen*>(Hud::GetInstance().GetTopScreen());
    }
    // A charged meter pressed: its refill popup, laid out.
    InGamePurchaseBirdRefillScreen* OpenRefill()
    {
        // Three steps are the fewest that allow activation from empty. A meter that can already be
        // activated gets no more, since a sixth step would fill it and make the press do nothing.
        if (!m_meter.CanActivate())
            Steps(3);
        m_meter.GetView().m_clicked.Emit();
        InGamePurchaseBirdRefillScreen* popup = RefillPopup();
        if (popup == nullptr)
            return nullptr;
        // A window's closing transition unloads the layout of the last showing; none runs here.
        if (popup->IsLayoutBound())
            popup->UnloadLayout();
        // Binds the layout and runs one update by hand, in place of the Hud's own frame; until
        // then the popup has no widgets to look up.
        popup->OnLayoutRequested();
        popup->Update();
        return popup->IsLayoutBound() ? popup : nullptr;
    }
    // The popup laid out again, as a new showing lays it out.
    static void LayOutAgain(InGamePurchaseBirdRefillScreen& _popup)
    {
        _popup.UnloadLayout();
        _popup.OnLayoutRequested();
        _popup.Update();
    }
    // The profile's gold, shown as it is.
    static CurrencyComponent& Gold(int32_t _amount)
    {
        CurrencyComponent& gold = ProgressLogic::GetInstance().GetPlayer()->GetGoldCurrency();
        gold.Set(_amount);
        // Without this the displayed amount could still be counting towards the new one, and the
        // test of the countdown needs both to start equal.
        gold.SyncDisplayed();
        return gold;
    }
    Widget* Art(const char* _name) const { return m_meter.GetView().GetButton()->FindWidget(_name); }

    // Order matters: the meter's initialiser uses the layer, so the layer is declared first.
    // Destruction runs the other way, so the meter goes before the level it reports to and the
    // layer it hangs in.
    Engine::SharedPtr<Engine::Node> m_layer{new Engine::Node()};
    Level m_level;
    AngerMeter m_meter{m_layer.Get(), 40, Engine::Vec2(35.0f, 700.0f), 1, 0};
};

TEST_F(AngerMeterTest, StepsSetTheValueAndHalfACharge)
{
    struct Case {
        int steps;
        float value;
        bool activatable;
        bool charged;
    };
    // A step adds 2.25 in the middle of the range, as from 4.75 at two steps to 7 at three. The
    // sixth goes straight to 15, where the meter is charged and no longer activatable. Nine steps
    // give the same as six because the count stops there.
    for (const Case c : {Case{2, 4.75f, false, false}, Case{3, 7.0f, true, false}, Case{5, 11.5f, true, false},
                         Case{6, 15.0f, false, true}, Case{9, 15.0f, false, true}}) {
        SCOPED_TRACE(c.steps);
        // The cases share one meter, so each has to start again from zero steps.
        m_meter.Empty();
        Steps(c.steps);
        Settle();
        EXPECT_FLOAT_EQ(m_meter.GetValue(), c.value);
        EXPECT_EQ(m_meter.CanActivate(), c.activatable);
        EXPECT_EQ(m_meter.GetView().IsEnabled(), c.activatable);
        EXPECT_EQ(m_meter.IsCharged(), c.charged);
        EXPECT_EQ(m_meter.GetSteps(), std::min(c.steps, 6));
    }
    // The level hears of the full meter while the two full cases settle; the exact number of calls
    // is left open.
    EXPECT_GT(m_level.fullFrames, 0);
}

TEST_F(AngerMeterTest, AMissFromHalfOrMoreStaysActivatableUntilTheNextStep)
{
    // Four steps are past the half mark at three, so the miss takes the value to 0 but leaves the
    // activation. The next step ends it, and the meter then stands at one step, which makes the
    // second miss one from below half.
    Steps(4);
    m_meter.ResetOnMiss();
    Settle();
    EXPECT_EQ(m_meter.GetValue(), 0.0f);
    EXPECT_TRUE(m_meter.CanActivate());
    m_meter.StepUp();
    EXPECT_FALSE(m_meter.CanActivate());
    // A miss below half leaves nothing to activate.
    m_meter.ResetOnMiss();
    EXPECT_FALSE(m_meter.CanActivate());
}

TEST_F(AngerMeterTest, NoActivationWhilePausedOrWhileTheLauncherIsLocked)
{
    Steps(3);
    m_level.paused = true;
    EXPECT_FALSE(m_meter.CanActivate());
    m_level.paused = false;
    // The two locks differ in the second argument alone, 128 here and 4 below, yet the highlight
    // comes out differently, so the view depends on that value and not just on the flag.
    m_level.lockChanged.Emit(true, 128);
    EXPECT_FALSE(m_meter.CanActivate());
    EXPECT_FALSE(m_meter.GetView().IsHighlighted());
    // The swap lock lights the meter even so.
    m_level.lockChanged.Emit(true, 4);
    EXPECT_TRUE(m_meter.GetView().IsHighlighted());
    m_level.lockChanged.Emit(false, 0);
    // After the pause and both locks the press still works, so refusing activation has not used up
    // the charge.
    m_meter.GetView().m_clicked.Emit();
    EXPECT_EQ(m_level.pressed, 1);
}

TEST_F(AngerMeterTest, ThePlusBadgeGrowsInTwoHundredMillisecondsOnceAndTheSlideMovesTheMeterLeft)
{
    AngerMeterView& view = m_meter.GetView();
    EXPECT_EQ(view.GetPlusScale(), 0.0f);
    view.SetPlusShown(true);
    view.Update(100);
    EXPECT_FLOAT_EQ(view.GetPlusScale(), 0.5f);
    // Asked again halfway through the growth. If this restarted it, the next 100 ms would end at
    // 0.5 instead of 1.
    view.SetPlusShown(true);
    view.Update(100);
    EXPECT_FLOAT_EQ(view.GetPlusScale(), 1.0f) << "asking again does not start it over";
    EXPECT_FLOAT_EQ(Art("meter_plus")->GetTransform()->GetScale().x, 1.0f);
    view.SetPlusShown(false);
    view.Update(200);
    EXPECT_EQ(view.GetPlusScale(), 0.0f);

    view.SetSlide(1.0f);
    // A full slide is 100 units to the left, from 35 to -65, and a slide of 0 restores the
    // starting place exactly.
    EXPECT_EQ(view.GetNode()->GetTransform()->GetPosition().x, 35.0f - 100.0f);
    view.SetSlide(0.0f);
    EXPECT_EQ(view.GetNode()->GetTransform()->GetPosition().x, 35.0f);
}

TEST_F(AngerMeterTest, TheFullLoopHasTheFurywingLookOnlyPastTheEventsFirstLevel)
{
    Engine::Application& application = *Engine::Application::s_current;
    // Adds the service just when none is there, so an earlier one is used again rather than
    // doubled. The events are cleared at the end, and the plain view made after that shows that
    // nothing lingers.
    if (EventService::Find() == nullptr)
        application.AddComponent(new EventService());
    Engine::SharedPtr<EventProperties> event(new EventProperties());
    event->SetEventType("Furywing");
    event->SetState(EventProperties::kStateActive);
    EventService::Find()->AddEvent(event.Get());
    const uint32_t reached = ProgressLogic::GetInstance().GetPlayer()->GetLevelReachedOnCurrentMap();
    // The level reached is compared with the event's unlock level: one short of it gives the
    // ordinary loop, equal to it gives the event's own.
    for (const auto& [unlock, id] : {std::pair{int32_t(reached) + 1, AngerMeterView::kFullAnimation},
                                     std::pair{int32_t(reached), AngerMeterView::kFurywingFullAnimation}}) {
        event->SetLevelUnlocked(unlock);
        // The view is made anew after the unlock level changes, so the loop is chosen under the
        // level being tested.
        const AngerMeterView view(m_layer.Get(), Engine::Vec2(35.0f, 700.0f), 0);
        EXPECT_EQ(view.GetFullAnimationId(), id) << unlock;
    }
    EventService::Find()->RemoveAllEvents();
    const AngerMeterView plain(m_layer.Get(), Engine::Vec2(35.0f, 700.0f), 0);
    EXPECT_EQ(plain.GetFullAnimationId(), AngerMeterView::kFullAnimation);
}

TEST(AngerMeterFill, EachBirdKindHasItsOwnFillAndOtherKindsLeaveTheIdAsItWas)
{
    struct Case {
        int32_t birdKind;
        bool set;
    };
    // A marker value that shows whether the call wrote to its output at all; kinds without a fill
    // have to leave it alone.
    constexpr uint32_t kUntouched = 0x12345678;
    std::set<uint32_t> seen;
    for (const Case c : {Case{1, true}, Case{6, true}, Case{18, true}, Case{14, false}, Case{17, true},
                         Case{19, false}, Case{0, false}, Case{-1, false}}) {
        uint32_t id = kUntouched;
        CharacterHelper::GetAngerMeterFillTexture(c.birdKind, id);
        EXPECT_EQ(id != kUntouched, c.set) << c.birdKind;
        // Kind 18 is left out of the uniqueness check because it uses the same fill as kind 6,
        // which the comparison at the end confirms.
        if (c.set && c.birdKind != 18)
            EXPECT_TRUE(seen.insert(id).second) << c.birdKind << " shares another kind's fill";
    }
    uint32_t six = 0;
    uint32_t eighteen = 0;
    CharacterHelper::GetAngerMeterFillTexture(6, six);
    CharacterHelper::GetAngerMeterFillTexture(18, eighteen);
    EXPECT_EQ(six, eighteen);
}

// Every kind's fill is in the pack every level loads, and the gauge shows it at the
// layout's size; without one the layout's own fill stays (the engine stops on drawing a
// picture that is not loaded).
TEST_F(AngerMeterTest, TheGaugeShowsTheBirdsFillAndKeepsThePlainOneWithoutIt)
{
    // The fixture's own meter supplies the plain texture and the layout's size that the views
    // below are compared with.
    const Image* plainFill = dynamic_cast<Image*>(Art("meter_fill"));
    ASSERT_NE(plainFill, nullptr);
    const uint32_t plain = plainFill->GetDrawer()->GetTextureId();
    const Engine::Vec2 plainSize = plainFill->GetSize();
    const Engine::AssetManager* assets = Engine::TextureDrawer::GetAssetManager();
    ASSERT_NE(assets, nullptr);
    for (int32_t kind = 0; kind <= 19; ++kind) {
        // Starting at 0 lets kinds without a fill pass 0 on to the view, which then has to keep
        // the plain texture. Running from 0 to 19 takes in kinds on both sides of the valid range.
        uint32_t id = 0;
        CharacterHelper::GetAngerMeterFillTexture(kind, id);
        if (id != 0)
            EXPECT_TRUE(Engine::IsInstanceOf<Engine::TextureRegion>(assets->GetAsset(id))) << kind;
        const AngerMeterView view(m_layer.Get(), Engine::Vec2(35.0f, 700.0f), id);
        const auto* fill = dynamic_cast<Image*>(view.GetButton()->FindWidget("meter_fill"));
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(fill->GetDrawer()->GetTextureId(), id != 0 ? id : plain) << kind;
        EXPECT_EQ(fill->GetSize().x, plainSize.x) << kind;
        EXPECT_EQ(fill->GetSize().y, plainSize.y) << kind;
    }
    // An id that names no loaded asset takes the same way back to the plain fill as an id of 0.
    const AngerMeterView unloaded(m_layer.Get(), Engine::Vec2(35.0f, 700.0f), 0x0BADF00D);
    EXPECT_EQ(dynamic_cast<Image*>(unloaded.GetButton()->FindWidget("meter_fill"))->GetDrawer()->GetTextureId(), plain);
}

TEST_F(AngerMeterTest, TheLookTurnsAlmostFullAt925)
{
    // 9.25 is the first value with the almost full look, halfway between the 7 of three steps and
    // the 11.5 of five. Each row checks both overlays and both loops, so one left on from the row
    // before would be caught.
    for (const auto& [value, look] : {std::pair{9.0f, AngerMeterView::kNormal}, std::pair{9.25f, AngerMeterView::kAlmostFull},
                                      std::pair{15.0f, AngerMeterView::kFull}}) {
        m_meter.SetValue(value);
        EXPECT_EQ(m_meter.GetView().GetLook(), look) << value;
        EXPECT_EQ(Art("meter_almost_full")->IsVisible(), look == AngerMeterView::kAlmostFull) << value;
        EXPECT_EQ(Art("meter_full")->IsVisible(), look == AngerMeterView::kFull) << value;
        // One loop at a time over the fill.
        ASSERT_NE(m_meter.GetView().GetChargingAnimation(), nullptr);
        ASSERT_NE(m_meter.GetView().GetFullAnimation(), nullptr);
        EXPECT_EQ(m_meter.GetView().GetChargingAnimation()->IsVisible(), look == AngerMeterView::kAlmostFull) << value;
        EXPECT_EQ(m_meter.GetView().GetFullAnimation()->IsVisible(), look == AngerMeterView::kFull) << value;
    }
}

TEST_F(AngerMeterTest, PulsesAboveFourStepsAndHintsWhenRestingBelowHalf)
{
    Steps(5);
    m_meter.Refresh(125);
    EXPECT_GT(m_meter.GetView().GetNode()->GetLocalMatrix().TransformPoint(Engine::Vec2(1.0f, 0.0f)).x, 1.05f);
    m_meter.Empty();
    Steps(1);
    m_meter.Refresh(1000);
    EXPECT_FALSE(m_meter.GetView().IsHintOn());
    // The hint waits for a resting meter: it is still off after 1000 ms and has to be on after
    // 5000 ms in all. One step keeps the value below half throughout.
    for (int i = 0; i < 4; ++i)
        m_meter.Refresh(1000);
    EXPECT_TRUE(m_meter.GetView().IsHintOn());
}

TEST_F(AngerMeterTest, TheGaugeFillsFromItsBottomEdge)
{
    auto* image = dynamic_cast<Image*>(Art("meter_fill"));
    ASSERT_NE(image, nullptr);
    Engine::TextureDrawer* fill = image->GetDrawer();
    ASSERT_NE(fill, nullptr);
    // An empty gauge hides its fill altogether instead of drawing it with no height.
    EXPECT_FALSE(fill->IsVisible());
    Steps(3);
    Settle();
    const Engine::Rect half = fill->GetRect();
    m_meter.FillToMax();
    Settle();
    const Engine::Rect full = fill->GetRect();
    EXPECT_TRUE(fill->IsVisible());
    EXPECT_FLOAT_EQ(half.maxY, full.maxY);
    // Three steps are worth 7 out of 15, so the rectangle is 7/15 of its full height. With the
    // bottom edge equal in both, the difference lies wholly at the top.
    EXPECT_NEAR((half.maxY - half.minY) / (full.maxY - full.minY), 7.0f / 15.0f, 1e-4f);
    // The match effects fly to the gauge, which stands (pulsing) where the level put the meter.
    const Engine::Vec2 target = m_meter.GetTargetPoint();
    EXPECT_NEAR(target.x, 35.0f, 8.0f);
    EXPECT_NEAR(target.y, 700.0f, 8.0f);
}

TEST_F(AngerMeterTest, TheHitBoxOverTheBirdTakesTouchesOnlyWhenTheMeterMayBeActivated)
{
    struct Case {
        int32_t birdKind;
        Engine::Vec2 position;
        Engine::Vec2 size;
    };
    // Place and size depend on the bird kind alone here, since all four meters stand at the same
    // point.
    for (const Case c : {Case{2, {130.0f, 770.0f}, {150.0f, 160.0f}}, Case{6, {90.0f, 800.0f}, {120.0f, 120.0f}},
                         Case{8, {100.0f, 820.0f}, {120.0f, 120.0f}}, Case{1, {110.0f, 805.0f}, {120.0f, 120.0f}}}) {
        SCOPED_TRACE(c.birdKind);
        AngerMeter meter(m_layer.Get(), 40, Engine::Vec2(35.0f, 700.0f), c.birdKind, 0);
        Button* box = meter.GetHitBox();
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetName(), Engine::String("angerMeter_Bird_Hit_Box"));
        const auto& at = box->GetTransform()->GetPosition();
        EXPECT_EQ(at.x, c.position.x);
        EXPECT_EQ(at.y, c.position.y);
        EXPECT_EQ(box->GetSize().x, c.size.x);
        EXPECT_EQ(box->GetSize().y, c.size.y);
        // The box hangs in the layer and not in the meter's own node, so its position is in the
        // layer's coordinates.
        EXPECT_EQ(box->GetParent(), m_layer.Get());
    }
    Button* box = m_meter.GetHitBox();
    const Engine::Vec2 inside(0.0f, 0.0f);
    // An empty meter lets the touch through to whatever lies behind; after three steps the same
    // touch is taken, and its release opens the popup just as a press on the meter does.
    EXPECT_FALSE(box->OnTouchBegin(inside, inside));
    Steps(3);
    EXPECT_TRUE(box->OnTouchBegin(inside, inside));
    box->OnTouchEnd(inside, inside, false);
    EXPECT_NE(RefillPopup(), nullptr);
}

TEST_F(AngerMeterTest, PressingOffersTheRefillWhosePurchaseFiresTheBirdPower)
{
    // Pressing an empty meter neither opens a popup nor reaches the level, so the single press
    // counted further down comes from OpenRefill.
    m_meter.GetView().m_clicked.Emit();
    EXPECT_EQ(RefillPopup(), nullptr);
    EXPECT_EQ(m_level.pressed, 0);

    InGamePurchaseBirdRefillScreen* popup = OpenRefill();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetBirdKind(), 1);
    EXPECT_EQ(m_level.pressed, 1);
    ASSERT_NE(popup->GetBuyButton(), nullptr);
    EXPECT_STREQ(popup->GetBuyButton()->GetTextLabel("text_price")->GetText().CStr(), "7");
    // The bird and what its power does, where the layout held a picture.
    const Engine::FlashPlayerNode* portrait = PortraitOf(*popup);
    ASSERT_NE(portrait, nullptr);
    EXPECT_EQ(portrait->GetPlayer()->GetData(), GetLoadedTimeline(CharacterHelper::GetPortraitAnimationId(1)));
    EXPECT_EQ(portrait->GetPlayer()->GetPlayMode(), Engine::kFlashLoopForever);
    EXPECT_TRUE(portrait->GetPlayer()->IsPlaying());
    // The layout's placeholder picture has to be gone, or it would show together with the
    // portrait.
    EXPECT_EQ(dynamic_cast<Dialog*>(popup->GetLayout()->FindWidget("main"))->FindWidget("image_image"), nullptr);
    Engine::String line1;
    Engine::String line2;
    CharacterHelper::GetPowerDescription(1, line1, line2);
    EXPECT_EQ(LabelOf(*popup, "text_name"), CharacterHelper::GetPowerName(1));
    EXPECT_EQ(LabelOf(*popup, "text_description1"), line1);
    EXPECT_EQ(LabelOf(*popup, "text_description2"), line2);
    EXPECT_FALSE(LabelOf(*popup, "text_name").IsEmpty());

    // 120 gold pays the 7 of the refill: the power fires at once, the shown gold counts
    // down a step per 50 ms, and 500 ms after it meets the gold the popup closes itself.
    CurrencyComponent& gold = Gold(120);
    popup->GetBuyButton()->m_clickSignal.Emit("button_buy");
    EXPECT_EQ(m_level.fired, 1);
    EXPECT_EQ(gold.Get(), 113);
    EXPECT_EQ(gold.GetDisplayed(), 120);
    // An inactive button keeps a second click from paying twice while the popup waits to close.
    EXPECT_FALSE(popup->GetBuyButton()->IsActive());
    EXPECT_TRUE(popup->GetSpendEffect()->m_emitting);
    for (int step = 1; step <= 7; ++step) {
        // The popup gets its time directly, so the countdown can be checked at each 50 ms: seven
        // steps take the shown gold from 120 to 113, the amount the profile already has.
        popup->UpdateScreen(50);
        EXPECT_EQ(gold.GetDisplayed(), 120 - step);
    }
    // One millisecond short of the 500 the popup is still on top and has reported nothing; the
    // next millisecond closes it and reports once, without firing the power again.
    popup->UpdateScreen(499);
    EXPECT_EQ(RefillPopup(), popup);
    EXPECT_EQ(m_level.settingsOpened, 0);
    popup->UpdateScreen(1);
    EXPECT_EQ(RefillPopup(), nullptr);
    EXPECT_EQ(m_level.settingsOpened, 1);
    EXPECT_EQ(m_level.fired, 1);
}

TEST_F(AngerMeterTest, ARefillTheGoldDoesNotCoverTakesNothingAndTheBackButtonReportsOnce)
{
    InGamePurchaseBirdRefillScreen* popup = OpenRefill();
    ASSERT_NE(popup, nullptr);
    CurrencyComponent& gold = Gold(5);
    // Five gold are less than the price of 7, so the purchase is refused whole: no gold is taken
    // and no power fires.
    popup->GetBuyButton()->m_clickSignal.Emit("button_buy");
    EXPECT_EQ(gold.Get(), 5);
    EXPECT_EQ(m_level.fired, 0);
    // The gold shop took over: closing the popup later reports nothing.
    EXPECT_FALSE(popup->IsOpen());
    popup->OnBack("button_back");
    EXPECT_EQ(m_level.settingsOpened, 0);

    // Opened again, the back button reports the close once and drops its listeners.
    popup = OpenRefill();
    ASSERT_NE(popup, nullptr);
    auto* background = dynamic_cast<Dialog*>(popup->GetLayout()->FindWidget("background"));
    ASSERT_NE(background, nullptr);
    auto* back = dynamic_cast<Button*>(background->FindWidget("button_back"));
    ASSERT_NE(back, nullptr);
    back->m_clickSignal.Emit("button_back");
    EXPECT_EQ(RefillPopup(), nullptr);
    EXPECT_EQ(m_level.settingsOpened, 1);
    // Emitted by hand after the close to show that nobody listens any more: both counters stay
    // where the back button left them.
    popup->m_onClosed.Emit();
    popup->m_onPurchased.Emit(0);
    EXPECT_EQ(m_level.settingsOpened, 1);
    EXPECT_EQ(m_level.fired, 0);
}

// Each bird's portrait is its own and drawn twice its size, but 18's, drawn as it is; a kind
// with no portrait leaves the place empty rather than showing the layout's picture.
TEST_F(AngerMeterTest, TheRefillShowsTheBirdsPortraitAtItsScale)
{
    InGamePurchaseBirdRefillScreen* popup = OpenRefill();
    ASSERT_NE(popup, nullptr);
    struct Case {
        int32_t birdKind;
        const char* pack;
        float scale;
    };
    for (const Case& c : {Case{2, "GuestTammel", 2.0f}, Case{6, "Bird_Karro", 2.0f},
                          Case{17, "GuestChristmasKarro", 2.0f}, Case{18, "GuestDromund", 1.0f}}) {
        SCOPED_TRACE(c.birdKind);
        // The pack has to be loaded before the new layout, because the portrait is made from a
        // loaded timeline.
        Content::Testing::LoadBundlePack(c.pack);
        popup->SetBirdKind(c.birdKind);
        // A new kind is shown by laying the popup out again, which replaces the portrait and the
        // texts of the case before.
        LayOutAgain(*popup);
        const Engine::FlashPlayerNode* portrait = PortraitOf(*popup);
        ASSERT_NE(portrait, nullptr);
        const uint32_t id = CharacterHelper::GetPortraitAnimationId(c.birdKind);
        ASSERT_NE(GetLoadedTimeline(id), nullptr);
        EXPECT_EQ(portrait->GetPlayer()->GetData(), GetLoadedTimeline(id));
        EXPECT_FLOAT_EQ(portrait->GetTransform()->GetScale().x, c.scale);
        EXPECT_EQ(LabelOf(*popup, "text_name"), CharacterHelper::GetPowerName(c.birdKind));
    }
    EXPECT_NE(CharacterHelper::GetPortraitAnimationId(17), CharacterHelper::GetPortraitAnimationId(18));
    popup->SetBirdKind(0);
    LayOutAgain(*popup);
    EXPECT_EQ(PortraitOf(*popup), nullptr);
    EXPECT_EQ(dynamic_cast<Dialog*>(popup->GetLayout()->FindWidget("main"))->FindWidget("image_image"), nullptr);
    // An empty name, not the placeholder of LabelOf, so the label is still there and has merely
    // been cleared.
    EXPECT_TRUE(LabelOf(*popup, "text_name").IsEmpty());
}

// Every bird with a power names it in two lines the English table holds (so a translation
// reaches them), each bird its own name; the boss and kinds outside 1 to 18 have none.
TEST(BirdPowerTexts, EachPowerHasANameAndTwoLinesOfTheEnglishTable)
{
    std::ifstream file(std::string(KELVANE_ASSETS_DIR) + "text/en.txt");
    std::set<std::string> english;
    for (std::string line; std::getline(file, line);)
        english.insert(line);
    // A file that cannot be opened yields no lines; stopping here names that cause instead of
    // failing on each text below.
    ASSERT_FALSE(english.empty());
    std::set<std::string> names;
    for (int32_t kind = -1; kind <= 19; ++kind) {
        SCOPED_TRACE(kind);
        Engine::String line1;
        Engine::String line2;
        CharacterHelper::GetPowerDescription(kind, line1, line2);
        const std::string texts[] = {CharacterHelper::GetPowerName(kind).CStr(), line1.CStr(), line2.CStr()};
        const bool hasPower = BirdKinds::GetBirdPowerKind(kind) != 0;
        for (const std::string& text : texts) {
            // Works both ways: a kind with a power needs all three texts, and a kind without one
            // must have none of them.
            EXPECT_EQ(text.empty(), !hasPower) << "\"" << text << "\"";
            if (hasPower)
                EXPECT_EQ(english.count(text), 1u) << "\"" << text << "\" is no line of en.txt";
        }
        if (hasPower)
            EXPECT_TRUE(names.insert(texts[0]).second) << texts[0] << " names two powers";
    }
    // Kinds 1 to 18 without the boss make 17 names, so a bird that lost its power would show up
    // here as well.
    EXPECT_EQ(names.size(), 17u);
}

TEST(AngerMeterRefill, APopupOutlivingItsLevelReachesNoLevel)
{
    // No fixture here: the bundle is loaded by hand and the Hud is reset at the end, because the
    // meter has to be destroyed in the middle of the test.
    Tests::UseHudBundle();
    Engine::SharedPtr<Engine::Node> layer(new Engine::Node());
    Level level;
    InGamePurchaseBirdRefillScreen* popup = nullptr;
    {
        AngerMeter meter(layer.Get(), 40, Engine::Vec2(35.0f, 700.0f), 1, 0);
        meter.SetDelegate(&level);
        level.lockChanged.Emit(false, 0);
        meter.FillToMax();
        // A full meter cannot be activated, but a miss from full leaves it activatable, so the
        // press below opens the popup.
        meter.ResetOnMiss();
        meter.GetView().m_clicked.Emit();
        popup = dynamic_cast<InGamePurchaseBirdRefillScreen*>(Hud::GetInstance().GetTopScreen());
        ASSERT_NE(popup, nullptr);
    }
    // The meter is gone by now while the Hud still holds the popup. Both signals must find no
    // listener, or they would call into the destroyed meter.
    popup->m_onPurchased.Emit(0);
    popup->m_onClosed.Emit();
    EXPECT_EQ(level.fired, 0);
    EXPECT_EQ(level.settingsOpened, 0);
    Hud::GetInstance().Reset();
}

TEST_F(AngerMeterTest, AForcedHintShowsWhateverTheCharge)
{
    // Four steps are above half, where the meter gives no hint of its own, so the one seen after
    // ForceHint and the next Refresh comes from the forcing alone.
    Steps(4);
    m_meter.Refresh(16);
    EXPECT_FALSE(Art("meter_hint")->IsVisible());
    m_meter.ForceHint();
    m_meter.Refresh(16);
    EXPECT_TRUE(m_meter.GetView().IsHintOn());
    EXPECT_TRUE(Art("meter_hint")->IsVisible());
}

} // namespace
} // namespace Kelvane::Fizzgrove

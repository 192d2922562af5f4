#include "engine/Scenegraph/Node.h"
#include "source/SpecialEvent/LocalEventService.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/game/GameProgressHelper.h"
#include "source/game/hud/GameBottomHudSection.h"
#include "source/game/hud/tests/HudTesting.h"
#include "source/gui/Button.h"
#include "source/gui/Image.h"
#include "source/map/ProgressLogic.h"
#include "source/sales/PurchaseBoostButtonController.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Kelvane::Fizzgrove::Tests {
namespace {

using Engine::Vec2;
using Id = GameProgressHelper::ePowerUpId;

Engine::SharedPtr<Engine::Node> MakeDialog()
{
    Engine::SharedPtr<Engine::Node> dialog(new Engine::Node());
    dialog->SetName("game_bottom_hud");
    Engine::SharedPtr<Engine::Node> background(
        new Image("background", Vec2(320.0f, 960.0f), Vec2(1.0f, 1.0f), 0x004F67AB, Vec2(0.0f, 0.0f), false, false,
                  false));
    dialog->AddChild(background.Get());
    float x = 100.0f;
    for (const char* name : {"rainbow", "fireball", "colour_crush", "eagle_eye"}) {
        Engine::SharedPtr<Engine::Node> button(
            new Button(name, Vec2(x, 960.0f), 0xD9886A23, 0, Vec2(80.0f, 80.0f), Vec2(1.0f, 1.0f), Button::kSoundNone));
        dialog->AddChild(button.Get());
        x += 140.0f;
    }
    return dialog;
}

class GameBottomHudSectionTest : public ::testing::Test {
public:
    static void SetUpTestSuite() { UseHudBundle(); }

    GameBottomHudSectionTest()
    {
        ProgressLogic::GetInstance().ResetPlayer();
        section = std::make_unique<GameBottomHudSection>(dialog.Get(), HudSection::eAnchor_Bottom, &level, 1);
        section->SetPurchasePopupOpener({this, &GameBottomHudSectionTest::OnPurchase});
    }
    ~GameBottomHudSectionTest() override { ProgressLogic::GetInstance().ResetPlayer(); }

    void OnPurchase(int32_t _powerUpId) { purchases.push_back(_powerUpId); }
    static Powerups& Owned() { return ProgressLogic::GetInstance().GetPlayer()->GetPowerups(); }

    RecordingLevel level;
    Engine::SharedPtr<Engine::Node> dialog = MakeDialog();
    std::unique_ptr<GameBottomHudSection> section;
    std::vector<int32_t> purchases;
};

TEST_F(GameBottomHudSectionTest, ABoostWithNoneOwnedOpensThePurchaseOffer)
{
    section->OnFireballClicked("fireball");
    EXPECT_EQ(purchases, std::vector<int32_t>{Id::ePowerUp_Fireball});
    EXPECT_TRUE(level.calls.empty());

    Owned().AddPowerup("", Id::ePowerUp_Fireball, 2, false);
    section->RefreshCounts();
    EXPECT_EQ(section->GetController(Id::ePowerUp_Fireball)->GetCount(), 2u);
    section->OnFireballClicked("fireball");
    EXPECT_EQ(level.calls, std::vector<std::string>{"fireball"});

    // Tapping it again while it is loaded takes it back, spending nothing.
    level.loaded = 6;
    section->OnFireballClicked("fireball");
    EXPECT_EQ(level.calls.back(), "restore");
    EXPECT_EQ(Owned().GetPowerupCount(Id::ePowerUp_Fireball), 2u);

    level.canUse = false;
    level.loaded = 1;
    section->OnFireballClicked("fireball");
    EXPECT_EQ(level.calls.size(), 2u);
}

TEST_F(GameBottomHudSectionTest, TheTalonarEyeIsUsedOncePerLevel)
{
    Owned().AddPowerup("", Id::ePowerUp_EagleEye, 3, false);
    section->OnEagleEyeClicked("eagle_eye");
    EXPECT_EQ(level.calls, std::vector<std::string>{"eye"});
    section->UseEagleEye();
    section->UseEagleEye();
    EXPECT_EQ(Owned().GetPowerupCount(Id::ePowerUp_EagleEye), 2u);
    EXPECT_EQ(level.calls.back(), "eye used");

    PurchaseBoostButtonController* eye = section->GetController(Id::ePowerUp_EagleEye);
    EXPECT_FALSE(eye->IsEnabled());
    section->DisableBoosts();
    section->EnableBoosts();
    EXPECT_FALSE(eye->IsEnabled());
    // Switching it off once used does nothing either.
    level.eyeActive = true;
    section->OnEagleEyeClicked("eagle_eye");
    EXPECT_EQ(std::count(level.calls.begin(), level.calls.end(), "eye"), 1);
}

TEST_F(GameBottomHudSectionTest, LockedBarsStayOffAndALoadedBoostKeepsOnlyItsButton)
{
    section->Lock();
    section->EnableBoosts();
    section->Update(16.0f);
    for (const int32_t id : {Id::ePowerUp_Fireball, Id::ePowerUp_RainbowBubble, Id::ePowerUp_ColourCrush})
        EXPECT_FALSE(section->GetController(id)->IsEnabled()) << id;
    section->Unlock();
    section->Unlock();
    section->EnableBoosts();
    EXPECT_TRUE(section->GetController(Id::ePowerUp_Fireball)->IsEnabled());

    level.loaded = 9;
    section->RefreshForLoadedShot();
    EXPECT_TRUE(section->GetController(Id::ePowerUp_RainbowBubble)->IsEnabled());
    EXPECT_FALSE(section->GetController(Id::ePowerUp_Fireball)->IsEnabled());
    EXPECT_FALSE(section->GetController(Id::ePowerUp_ColourCrush)->IsEnabled());
}

TEST_F(GameBottomHudSectionTest, ButtonsSpreadAcrossTheBarInOrderAndTheStripComesFirst)
{
    EXPECT_EQ(dialog->GetFirstChild(), section->GetStrip());
    EXPECT_GT(section->GetStrip()->GetChildCount(), 3u);
    EXPECT_EQ(dialog->FindDescendant("background"), nullptr);
    const float rainbow = HudSection::PositionOf(section->GetController(Id::ePowerUp_RainbowBubble)->GetButton()).x;
    const float eye = HudSection::PositionOf(section->GetController(Id::ePowerUp_EagleEye)->GetButton()).x;
    EXPECT_LT(rainbow, eye);

    // Each button is wired to its own boost: with none owned each tap offers that one.
    const std::vector<int32_t> ids = {Id::ePowerUp_RainbowBubble, Id::ePowerUp_Fireball, Id::ePowerUp_ColourCrush,
                                      Id::ePowerUp_EagleEye};
    for (const int32_t id : ids)
        section->GetController(id)->GetButton()->m_clickSignal.Emit("tap");
    EXPECT_EQ(purchases, ids);
}

} // namespace
} // namespace Kelvane::Fizzgrove::Tests

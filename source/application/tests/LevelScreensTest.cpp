// The screens around a level in the offline game: the loading overlay, the level screen
// behind it, level 1's information with its free-boost offer, and the boost popups.
#include "source/TQNUsers/TQNPlayer.h"
#include "source/application/FGApplication.h"
#include "source/application/tests/ApplicationTestSetup.h"
#include "source/game/Game.h"
#include "source/game/GameScreen.h"
#include "source/gui/Button.h"
#include "source/gui/Dialog.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"
#include "source/maphud/Hud.h"
#include "source/screens/LevelInfo/LevelInfoScreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

using namespace Kelvane;
using namespace Kelvane::Fizzgrove;

namespace {

class LevelScreensTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Fizzgrove::Testing::HasApplicationView()) << "no offscreen GL context";
        Fizzgrove::Testing::UseApplicationFolders(m_folders);
        ProgressLogic::GetInstance().ResetPlayer();
        m_app.reset(new FGApplication());
        m_app->Initialise();
    }

    template <typename F>
    bool Frames(F _condition)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!_condition() && std::chrono::steady_clock::now() < deadline)
            m_app->Update(16.0f);
        return _condition();
    }
    // Level 1's information over the title screen, its layout bound.
    LevelInfoScreen* ShowLevelInfo(int32_t _playMode)
    {
        EXPECT_TRUE(Frames([] { return Hud::GetInstance().GetCurrentScreenId() == Hud::kSignInScreenId
                                       && Hud::GetInstance().CanShowScreen(); }));
        auto* info = Hud::GetInstance().ShowPopup<LevelInfoScreen>();
        EXPECT_NE(info, nullptr);
        if (info == nullptr)
            return nullptr;
        info->SetLevel(&m_level);
        info->SetPlayMode(_playMode);
        info->SetOrigin(true, false);
        EXPECT_TRUE(Frames([&] { return info->IsLayoutBound() && Hud::GetInstance().CanShowScreen(); }));
        return info;
    }
    static Widget* In(GUIScreen& _screen, const char* _dialog, const char* _name)
    {
        auto* dialog = dynamic_cast<Dialog*>(_screen.GetLayout()->FindWidget(_dialog));
        return dialog != nullptr ? dialog->FindWidget(_name) : nullptr;
    }

    Engine::Testing::TempFolders m_folders;
    std::unique_ptr<FGApplication> m_app;
    MapDescriptionLevel m_level{kMainMapId, 1, nullptr};
};

TEST_F(LevelScreensTest, LevelInfoShowsTheLevelsTitleObjectiveAndStarsEarned)
{
    LevelInfoScreen* info = ShowLevelInfo(LevelInfoScreen::kPlainPlay);
    ASSERT_NE(info, nullptr);
    auto* title = dynamic_cast<TextLabel*>(In(*info, "content", "text_level_name"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(std::string(title->GetText().CStr()), "LEVEL 1");
    EXPECT_FALSE(In(*info, "content", "icon_gold_star")->IsVisible());
    EXPECT_FALSE(In(*info, "content", "icon_bronze_star")->IsVisible());
    EXPECT_FALSE(info->GetLayout()->FindWidget("hard_level")->IsVisible());
}

} // namespace

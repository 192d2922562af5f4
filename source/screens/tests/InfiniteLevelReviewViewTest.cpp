/*
 * Builds a small scene from layout text in memory and checks what the review's view finds in it.
 * The view looks widgets up in three places, namely the main panel, the face composite inside the
 * continue button, and the scene beside the panel, and a widget that is not found is left as null.
 * The rank of the previous result is separate from the scene: static methods read it from the
 * pending event rewards of the shared player, so the test resets that player at the end.
 */
#include "source/screens/InfiniteLevel/InfiniteLevelReviewView.h"

#include "engine/Core/SharedPtr.h"
#include "engine/IO/tests/TempFolders.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/Button.h"
#include "source/gui/Scene.h"
#include "source/gui/TextLabel.h"
#include "source/gui/loading/LayoutFile.h"
#include "source/gui/loading/Types.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/WorldDataModel.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Kelvane::Fizzgrove {
namespace {

// The review's panel as the shipped one has it: the continue caption beside the button, the
// board's pane a dialog of its own beside the panel.
const char* kReviewLayout = R"({"id": "review", "dialogs": [
  {"id": "main", "weburl": "",
   "textLabels": [{"id": "leader_text", "text": "", "halign": "", "x": 100, "y": 40},
                  {"id": "leader_text_lose", "text": "", "halign": "", "x": 100, "y": 80},
                  {"id": "text_continue", "text": "", "halign": "", "x": 100, "y": 200}],
   "buttons": [{"id": "button_continue", "upImage_src": "", "downImage_src": "", "upGraphicCompositeId": "face",
                "x": 100, "y": 200, "preferredWidth": 120, "preferredHeight": 40, "soundType": 0}]},
  {"id": "leaderboard_scrollpane", "weburl": "", "scrollable": true, "scrollaxis": 1, "scrollx": 70, "scrolly": 300,
   "scrollwidth": 500, "scrollheight": 440},
  {"id": "face", "weburl": "", "composite": true,
   "textLabels": [{"id": "text_claim", "text": "", "halign": "", "x": 60, "y": 20}]}]})";

TEST(InfiniteLevelReviewView, BindsThePanelAndReadsThePreviousResultFromTheProfile)
{
    // Declared first, so it is destroyed last, after the scene and the view.
    Engine::Testing::TempFolders folders;
    ProgressLogic& logic = ProgressLogic::GetInstance();
    auto layout = std::make_unique<GUIScene>();
    std::vector<std::string> errors;
    ASSERT_TRUE(ReadLayoutText(kReviewLayout, std::strlen(kReviewLayout), "review", *layout, errors));
    // Build takes the parsed layout over and the local pointer is empty afterwards. The scene is
    // declared before the view that refers to it, so it outlives the view.
    Engine::SharedPtr<Scene> scene(Scene::Build(std::move(layout)));

    InfiniteLevelReviewView view(scene.Get());
    ASSERT_NE(view.GetMain(), nullptr);
    EXPECT_NE(view.GetLeaderText(), nullptr);
    EXPECT_NE(view.GetLeaderTextLose(), nullptr);
    ASSERT_NE(view.GetContinueButton(), nullptr);
    EXPECT_NE(view.GetClaimText(), nullptr) << "inside the button";
    EXPECT_NE(view.GetContinueText(), nullptr) << "beside the button";
    EXPECT_NE(view.GetScrollPane(), nullptr) << "beside the panel";
    EXPECT_EQ(view.GetRoot(), scene.Get());
    EXPECT_EQ(InfiniteLevelReviewView(nullptr).GetScrollPane(), nullptr) << "a missing widget binds as none";
    ASSERT_NE(view.GetLevel(), nullptr);
    EXPECT_EQ(view.GetLevel()->GetMapId(), kInfiniteMapId);
    view.Clear();
    EXPECT_EQ(view.GetMain(), nullptr);

    // Relies on a player without pending rewards, which is why the reset at the end matters to
    // other tests as well.
    EXPECT_FALSE(InfiniteLevelReviewView::HasPreviousResult());
    EXPECT_EQ(InfiniteLevelReviewView::GetPreviousRank(), 0);
    // Added in this order on purpose: position 7 comes first and the better position 2 second, so
    // the expected 7 shows that the first entry counts and not the best.
    logic.GetPlayer()->AddPendingEventReward(1, "bronze", 50, 7);
    logic.GetPlayer()->AddPendingEventReward(1, "gold", 10, 2);
    EXPECT_TRUE(InfiniteLevelReviewView::HasPreviousResult());
    EXPECT_EQ(InfiniteLevelReviewView::GetPreviousRank(), 7) << "the first pending reward's position";
    logic.ResetPlayer();
}

} // namespace
} // namespace Kelvane::Fizzgrove

/*
 * Binds the numbered stage images found in a popup's dialog and repaints them from the player's
 * tower progress. The constructor looks the images up by name once and sets the pictures that do
 * not change between refreshes; Refresh then derives one state per stage and turns it into
 * textures and visibility. The short Refresh only fetches the tower map's progress and passes it
 * on. The image pointers are borrowed, so no Refresh may run after the dialog has gone.
 */
#include "source/game/ChallengeTowerProgressStrip.h"

#include "engine/Core/Log.h"
#include "source/TQNUsers/TQNPlayer.h"
#include "source/gui/Dialog.h"
#include "source/gui/Image.h"
#include "source/map/ProgressLogic.h"
#include "source/map/model/MapProgress.h"
#include "source/map/model/WorldDataModel.h"
#include "source/map/model/WorldProgress.h"

#include <string>

namespace Kelvane::Fizzgrove {

namespace {

constexpr uint32_t kDudLoseTexture = 3555848541u;
constexpr uint32_t kChestTexture = 1934836814u;
constexpr uint32_t kArrowTexture = 3273750102u;
constexpr uint32_t kArrowLoseTexture = 1118466376u;
constexpr uint32_t kHardBadgeTexture = 2425954504u;
constexpr uint32_t kFirstNumberTexture = 913959711u;
constexpr uint32_t kLockedTexture = 3709361432u;
constexpr uint32_t kOpenTexture = 4052873267u;
constexpr uint32_t kDudPassedTexture = 1808695905u;

enum eStageState { kLocked = 1, kCurrentPassed = 2, kWon = 3, kCurrentLost = 4, kOpen = 5 };

Image* FindImage(const Dialog& _dialog, const std::string& _name)
{
    // Null both for a missing widget and for a widget that is not an Image.
    return dynamic_cast<Image*>(_dialog.FindWidget(_name.c_str()));
}

void Show(Image* _image, bool _visible)
{
    if (_image != nullptr)
        _image->SetVisible(_visible);
}

} // namespace

ChallengeTowerProgressStrip::ChallengeTowerProgressStrip(Dialog& _dialog, bool _hard) : m_hard(_hard)
{
    // Stopping at the first gap keeps m_stages dense: stage n sits at index n - 1, which Refresh
    // relies on to get the level back. With "Node_3" missing only two stages exist, even if
    // "Node_4" is there.
    for (int32_t n = 1; n <= kMaxStages; ++n) {
        const std::string number = std::to_string(n);
        Image* node = FindImage(_dialog, "Node_" + number);
        if (node == nullptr)
            break;
        auto stage = std::make_unique<Stage>();
        stage->node = node;
        stage->dud = FindImage(_dialog, "Dud_" + number);
        stage->tick = FindImage(_dialog, "Tick_" + number);
        stage->number = FindImage(_dialog, "Number_" + number);
        stage->hardBadge = FindImage(_dialog, "Node_" + number + "_Hard");
        stage->cross = FindImage(_dialog, "Cross_" + number);
        if (stage->number == nullptr || stage->hardBadge == nullptr)
            Engine::LogError(("tower progress strip " + std::string(_dialog.GetName().CStr()) + ": stage " + number
                              + " has no number or hard badge; drawn without it")
                                 .c_str());
        m_stages.push_back(std::move(stage));
    }
    if (Image* dud = FindImage(_dialog, "Dud_Lose"))
        dud->SetTexture(kDudLoseTexture, false);
    m_chest = FindImage(_dialog, "Chest");
    if (m_chest != nullptr)
        m_chest->SetTexture(kChestTexture, false);
    m_arrow = FindImage(_dialog, "Arrow");
    if (m_arrow != nullptr) {
        m_arrow->SetTexture(kArrowTexture, false);
    } else if ((m_arrow = FindImage(_dialog, "Arrow_Lose")) != nullptr) {
        m_arrow->SetTexture(kArrowLoseTexture, false);
    }
}

ChallengeTowerProgressStrip::~ChallengeTowerProgressStrip() = default;

void ChallengeTowerProgressStrip::Refresh(bool _passed, int32_t _current)
{
    ProgressLogic& progress = ProgressLogic::GetInstance();
    Refresh(_passed, _current, progress.GetPlayer()->GetWorldProgress().GetMapProgress(kChallengeTowerMapId));
}

void ChallengeTowerProgressStrip::Refresh(bool _passed, int32_t _current, MapProgress* _progress)
{
    for (size_t i = 0; i < m_stages.size(); ++i) {
        Stage& stage = *m_stages[i];
        const uint32_t level = uint32_t(i + 1);
        if (stage.hardBadge != nullptr) {
            if (m_hard)
                stage.hardBadge->SetTexture(kHardBadgeTexture, false);
            else
                stage.hardBadge->SetVisible(false);
        }
        int32_t state = kLocked;
        // The current stage is decided by _passed alone, before any record is read, so it shows as
        // passed or lost even when _progress is null.
        if (int32_t(level) == _current) {
            state = _passed ? kCurrentPassed : kCurrentLost;
        } else if (_progress != nullptr) {
            const LevelProgress* record = _progress->GetLevelProgress(level);
            // Wins are tested before the lock, so a won level shows its tick even if its record is
            // still marked locked.
            state = record->numWins != 0 ? kWon : record->isLocked ? kLocked : kOpen;
        }
        if (stage.number != nullptr) {
            stage.number->SetVisible(true);
            // The number pictures have consecutive ids: stage 3 has i = 2 and takes 913959711 + 2
            // = 913959713.
            stage.number->SetTexture(kFirstNumberTexture + uint32_t(i), false);
        }
        stage.node->SetTexture(state == kLocked ? kLockedTexture : kOpenTexture, false);
        // A lost current stage keeps its dud's visibility as it was; every other state sets it,
        // shown only for a pass.
        if (state != kCurrentLost)
            Show(stage.dud, state == kCurrentPassed);
        if (state == kCurrentPassed && stage.dud != nullptr)
            stage.dud->SetTexture(kDudPassedTexture, false);
        Show(stage.tick, state == kWon);
        Show(stage.cross, state == kCurrentLost);
    }
}

} // namespace Kelvane::Fizzgrove

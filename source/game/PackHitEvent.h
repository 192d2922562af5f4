#pragma once
#include "engine/Core/Vector.h"
#include "source/common/PositionTemplate.h"
#include "source/game/levelfile/BubbleBase.h"

#include <cstdint>

namespace Kelvane::Fizzgrove {

// One shot contact as the level queues it for the board: where the shot
// touched, where it rests and what it is.
struct PackHitEvent {
    // 0 the shot touched a board bubble; 1 it touched one and acts on it without
    // attaching; 2 it reached the top edge and attaches there; 3 it reached the
    // top where it cannot attach; 4 it has finished.
    int32_t type = 0;
    // The launcher's value for the shot, handed on unchanged.
    float shotValue = 0.0f;
    int32_t bounces = 0;
    // False for shots of the boss and endless-level launchers.
    bool playerFlag = true;
    // Types 0 and 1: the touched bubble's cell; type 2: the cell under the shot.
    PositionTemplate<short> targetCell;
    // The cell the shot last occupied.
    PositionTemplate<short> shotCell;
    // Types 0 and 1: the touched bubble's cell again.
    PositionTemplate<short> touchedCell;
    // Pixel centre of shotCell.
    Engine::Vec2 cellCentre{0.0f, 0.0f};
    // Unit vector of the shot's last movement.
    Engine::Vec2 direction{0.0f, 0.0f};
    BubbleBase::BubbleType bubbleType;

    bool operator==(const PackHitEvent&) const = default;
};

} // namespace Kelvane::Fizzgrove

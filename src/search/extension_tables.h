// Data tables of the search extensions.
#pragma once

// Narrowing of the recapture window by the child's ply.
constexpr int RECAPTURE_NARROWING[11] = {0, 0, 50, 50, 50, 50, 25, 25, 25, 25, 0};

// Passed-pawn push extension by the mover's king phase and the arrival
// rank counted from the mover's side: 7th, 6th, 5th, 4th.
constexpr int PASSED_PAWN_EXTENSION[4][4] = {
    {128, 32, 0, 0},
    {192, 64, 0, 0},
    {192, 128, 64, 32},
    {256, 128, 64, 32},
};

// Bonus added to a move whose child entry beats alpha.
constexpr int ETC_BONUS = 41943040;

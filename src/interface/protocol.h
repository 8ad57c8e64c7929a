// Protocol dialect, game variant and the idle processors' flags.
#pragma once

// The protocol dialect itself lives with the output, which speaks it.
#include "shell/output.h"


constexpr int VARIANT_NORMAL = 0, VARIANT_NOCASTLE = 2, VARIANT_FRC = 3, VARIANT_3CHECK = 12;

inline int variant = VARIANT_NORMAL;
inline int post_thinking = 0;
inline int ics_mode = 0;
inline int opponent_is_computer = 0;
inline int edit_color = 1;
// UCI dialect: castling is written and read as the king taking its own rook
// (UCI_Chess960 on) or as the king's two-square step (off).
inline int uci_chess960 = 0;
// UCI dialect: thinking lines carry "wdl W D L" (per mille) after the score.
inline int uci_show_wdl = 0;

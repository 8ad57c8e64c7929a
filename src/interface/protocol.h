// Protocol dialect, game variant and the idle processors' flags. The variant
// belongs to the board and the dialect's output flags to the output; this
// header brings them together for the interface.
#pragma once

#include "board/board.h"
#include "shell/output.h"

inline int edit_color = 1;

// Opening book: position keys of the book files, asked by the think driver.
#pragma once

#include "board/board.h"

// Loads <base>W.obp and <base>B.obp; 0 on success, -1 when none is found.
int book_load(const char* base);
// 1 when the current position is in the book.
int book_probe();
// A book move for the current position (root list generated), or 0.
u32 book_select();

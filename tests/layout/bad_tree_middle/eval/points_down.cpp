// An evaluation file that includes only floors below it.
#include "board/board.h"
#include "eval/eval.h"

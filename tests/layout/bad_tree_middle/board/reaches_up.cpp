// A board file that reaches up to the evaluation: the layout check must
// refuse it although every other include here points down.
#include "board/board.h"
#include "shell/output.h"
#include "eval/eval.h"

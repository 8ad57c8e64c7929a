#include "eval/eval.h"

// Placeholder until the evaluation lands.
int evaluate(int, int) { return 0; }

#include "eval/eval.h"

// Placeholder until the evaluation lands.
int evaluate() { return 0; }

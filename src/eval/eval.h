// Static evaluation from the side to move's view.
#pragma once

int evaluate();

// Positions scored by evaluate (shown in the statistics block).
inline int eval_count = 0;

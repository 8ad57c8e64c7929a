// Static evaluation from the side to move's view.
#pragma once

int evaluate();

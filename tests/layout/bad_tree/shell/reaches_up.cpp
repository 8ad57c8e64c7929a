// A shell file that reaches up: the layout check must refuse it.
#include "shell/output.h"
#include "search/search.h"

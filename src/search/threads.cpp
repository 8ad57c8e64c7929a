// The search threads: their records and the node count of all of them.
#include "search/search.h"

long search_nodes() { return td.nodes.load(std::memory_order_relaxed); }

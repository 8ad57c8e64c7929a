// Openings for a match: EPD positions or the move lines of a PGN file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "referee.h"

// Reads an EPD file (one position a line, the first four fields; an "hmvc"
// or "fmvn" operation or two number fields are kept) or, for a name ending
// in .pgn, the games of a PGN file up to `max_plies` of their moves.
// Positions that are already over are left out. False with `error` set.
bool load_openings(const std::string& path, Variant variant, int max_plies, std::vector<RefGame>& out,
                   std::string& error);

// Random starts: `count` distinct positions after `min_plies` to `max_plies`
// random legal moves from the start position, still going and not in check,
// as FEN lines; the same seed gives the same list.
std::vector<std::string> random_starts(int count, int min_plies, int max_plies, std::uint64_t seed);

// The 960 Fischer Random start positions in their standard numbering (518 is
// the orthodox one), castling rights by the rooks' files (HAha).
std::vector<std::string> chess960_starts();

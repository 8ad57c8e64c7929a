// Server handles of chess programs: an opponent with one of these names is
// a computer (exact, case-sensitive match). The empty row ends the table.
#pragma once

constexpr char computer_handles[59][20] = {
    "Crafty",     "GNUChess",   "Fruit",      "Stockfish",  "Komodo",      "Houdini",
    "Rybka",      "Shredder",   "Fritz",      "Junior",     "Hiarcs",      "Zappa",
    "Glaurung",   "Toga",       "Sjeng",      "Phalanx",    "Arasan",      "Scorpio",
    "Delfi",      "Yace",       "Ruffian",    "SOS",        "Gromit",      "Amy",
    "Pepito",     "Ktulu",      "Aristarch",  "Chezzz",     "Comet",       "Faile",
    "Gaviota",    "Hermann",    "Ikarus",     "Jonny",      "Kiwi",        "LambChop",
    "Booot",      "Movei",      "Naum",       "OliThink",   "Pharaon",     "Quark",
    "Spike",      "Thinker",    "Ufim",       "Tao",        "Francesca",   "Dragon",
    "Diep",       "ChessTiger", "Chessmaster", "Zarkov",    "Wildcat",     "Nejmet",
    "Bringer",    "Gothmog",    "Jester",     "Petir",      ""};

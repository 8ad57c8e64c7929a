/*
 * Converts between the engine's global board and 32-byte records, and turns records into FEN text
 * or loads them from disk. Packing and unpacking walk squares 0 to 63 with the same running count
 * n, so the nth nibble belongs to the nth set occupancy bit; the two loops must change together.
 */
#include "record.h"

#include <cstring>

PackedPosition pack_position(int white_score) {
    PackedPosition p{};
    int n = 0;
    for (int sq = 0; sq < 64; ++sq) {
        const int code = board[sq];
        // Sixteen bytes hold 32 nibbles, so a further man is dropped rather than written past the
        // array.
        if (code == 0 || n == 32) continue;
        p.occupancy |= u64(1) << sq;
        // Codes 1..6 become 0..5 and -1..-6 become 6..11: -6 gives 5 + 6 = 11.
        const int nibble = code > 0 ? code - 1 : 5 - code;
        p.pieces[n / 2] |= std::uint8_t(nibble << (4 * (n & 1)));
        ++n;
    }
    p.score = std::int16_t(white_score < -32767 ? -32767 : white_score > 32767 ? 32767 : white_score);
    p.black_to_move = side == BLACK;
    p.fifty = std::uint8_t(fifty > 255 ? 255 : fifty);
    p.fullmove = std::uint16_t(1 + hply / 2);
    return p;
}

// An early false return leaves later squares and colour unset, so check the result first.
bool unpack_position(const PackedPosition& p, int squares[64], int& colour) {
    int kings[2] = {0, 0};
    int n = 0;
    for (int sq = 0; sq < 64; ++sq) {
        squares[sq] = 0;
        if (!(p.occupancy >> sq & 1)) continue;
        if (n == 32) return false;
        const int nibble = (p.pieces[n / 2] >> (4 * (n & 1))) & 15;
        ++n;
        if (nibble > 11) return false;
        squares[sq] = nibble < 6 ? nibble + 1 : 5 - nibble;
        if (nibble == 5) kings[0]++;
        if (nibble == 11) kings[1]++;
    }
    colour = p.black_to_move ? BLACK : WHITE;
    return kings[0] == 1 && kings[1] == 1;
}

std::string record_fen(const PackedPosition& p) {
    int squares[64];
    int colour = WHITE;
    if (!unpack_position(p, squares, colour)) return "";
    static const char LETTERS[] = "kqrbnp.PNBRQK";
    std::string fen;
    for (int row = 0; row < 8; ++row) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const int code = squares[8 * row + file];
            if (code == 0) {
                ++empty;
                continue;
            }
            if (empty) fen += char('0' + empty);
            empty = 0;
            // Codes -6..6 shift to 0..12: 2 reads index 8, 'N'.
            fen += LETTERS[code + 6];
        }
        if (empty) fen += char('0' + empty);
        if (row < 7) fen += '/';
    }
    fen += colour == WHITE ? " w - - " : " b - - ";
    fen += std::to_string(p.fifty) + " " + std::to_string(p.fullmove);
    return fen;
}

std::vector<PackedPosition> read_records(const char* path) {
    std::vector<PackedPosition> out;
    std::FILE* f = std::fopen(path, "rb");
    // An unopenable file gives the same empty list as an empty one.
    if (!f) return out;
    PackedPosition p;
    while (std::fread(&p, sizeof p, 1, f) == 1) out.push_back(p);
    std::fclose(f);
    return out;
}

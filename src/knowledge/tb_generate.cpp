// Retrograde generation of distance-to-mate tables over index space.
//
// Every index of a table is decoded into its position for both sides to
// move. A first pass marks illegal and non-canonical indexes, checkmates and
// stalemates, counts each position's distinct successors inside the table
// and scores its captures and promotions from the smaller tables. Then the
// passes go ply by ply: positions lost in n plies make their predecessors
// wins in n + 1; positions won in n plies count down their predecessors'
// successors, and a position whose successors are all won by the opponent
// is lost. Whatever stays undecided is a draw.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "knowledge/tb_format.h"

namespace {

// Attack sets and lines in table squares.
struct Geometry {
    tb_u64 king[64], knight[64], pawn[2][64], between[64][64];
    tb_u8 line[64][64];  // bit 0 same rank or file, bit 1 same diagonal
    Geometry() : king{}, knight{}, pawn{}, between{}, line{} {
        auto on = [](int f, int r) { return f >= 0 && f < 8 && r >= 0 && r < 8; };
        const int kd[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
        const int nd[8][2] = {{1, 2}, {2, 1}, {-1, 2}, {-2, 1}, {1, -2}, {2, -1}, {-1, -2}, {-2, -1}};
        for (int sq = 0; sq < 64; ++sq) {
            const int f = sq & 7, r = sq >> 3;
            for (int d = 0; d < 8; ++d) {
                if (on(f + kd[d][0], r + kd[d][1])) king[sq] |= 1ull << (sq + kd[d][0] + 8 * kd[d][1]);
                if (on(f + nd[d][0], r + nd[d][1])) knight[sq] |= 1ull << (sq + nd[d][0] + 8 * nd[d][1]);
            }
            for (int df = -1; df <= 1; df += 2) {
                if (on(f + df, r + 1)) pawn[0][sq] |= 1ull << (sq + df + 8);
                if (on(f + df, r - 1)) pawn[1][sq] |= 1ull << (sq + df - 8);
            }
            for (int d = 0; d < 8; ++d) {
                tb_u64 ray = 0;
                for (int ff = f + kd[d][0], rr = r + kd[d][1]; on(ff, rr); ff += kd[d][0], rr += kd[d][1]) {
                    const int to = rr * 8 + ff;
                    line[sq][to] = d < 4 ? 1 : 2;
                    between[sq][to] = ray;
                    ray |= 1ull << to;
                }
            }
        }
    }
};
const Geometry* geo = nullptr;

// Men of a position: piece codes and squares.
struct Men {
    int n;
    int code[TB_MEN_MAX];
    int sq[TB_MEN_MAX];
};

inline int side_of(int code) { return code > 0 ? 0 : 1; }
inline int kind_of(int code) { return code > 0 ? code : -code; }

inline tb_u64 occupancy(const Men& p) {
    tb_u64 o = 0;
    for (int i = 0; i < p.n; ++i) o |= 1ull << p.sq[i];
    return o;
}

inline int man_at(const Men& p, int sq) {
    for (int i = 0; i < p.n; ++i)
        if (p.sq[i] == sq) return i;
    return -1;
}

// True when side by attacks target.
bool attacks(const Men& p, int target, int by) {
    const tb_u64 occ = occupancy(p);
    const tb_u64 bit = 1ull << target;
    for (int i = 0; i < p.n; ++i) {
        const int c = p.code[i];
        if (side_of(c) != by) continue;
        const int s = p.sq[i];
        switch (kind_of(c)) {
            case 6: if (geo->king[s] & bit) return true; break;
            case 2: if (geo->knight[s] & bit) return true; break;
            case 1: if (geo->pawn[by][s] & bit) return true; break;
            default: {
                const int want = kind_of(c) == 3 ? 2 : kind_of(c) == 4 ? 1 : 3;
                if ((geo->line[s][target] & want) && !(geo->between[s][target] & occ)) return true;
            }
        }
    }
    return false;
}

// True when the king of side s stands attacked.
bool in_check(const Men& p, int s) {
    const int king = s == 0 ? 6 : -6;
    for (int i = 0; i < p.n; ++i)
        if (p.code[i] == king) return attacks(p, p.sq[i], 1 - s);
    return true;
}

// True when side s has a pawn beside sq on its rank.
bool pawn_beside(const Men& p, int sq, int s) {
    const int pawn = s == 0 ? 1 : -1;
    for (int i = 0; i < p.n; ++i)
        if (p.code[i] == pawn && (p.sq[i] >> 3) == (sq >> 3) && std::abs((p.sq[i] & 7) - (sq & 7)) == 1) return true;
    return false;
}

// Rank of sq counted from side s's own first rank.
inline int rel_rank(int sq, int s) { return s == 0 ? sq >> 3 : 7 - (sq >> 3); }

const int DIRS[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// Calls visit(to) for each square a non-pawn man of kind k reaches from
// from, the first occupied square of each ray included.
template <class F>
void piece_targets(int k, int from, tb_u64 occ, F&& visit) {
    if (k == 6 || k == 2) {
        for (tb_u64 b = k == 6 ? geo->king[from] : geo->knight[from]; b; b &= b - 1) visit(__builtin_ctzll(b));
        return;
    }
    const int d0 = k == 3 ? 4 : 0, d1 = k == 4 ? 4 : 8;
    for (int d = d0; d < d1; ++d) {
        int f = (from & 7) + DIRS[d][0], r = (from >> 3) + DIRS[d][1];
        for (; f >= 0 && f < 8 && r >= 0 && r < 8; f += DIRS[d][0], r += DIRS[d][1]) {
            visit(r * 8 + f);
            if (occ >> (r * 8 + f) & 1) break;
        }
    }
}

// Removes man j.
inline void remove_man(Men& p, int j) {
    for (int i = j; i + 1 < p.n; ++i) {
        p.code[i] = p.code[i + 1];
        p.sq[i] = p.sq[i + 1];
    }
    --p.n;
}

// Calls emit(child, child_ep, conversion) for every legal move of side stm;
// ep is the man that may be taken en passant, or -1.
template <class F>
void for_each_move(const Men& p, int stm, int ep, F&& emit) {
    const tb_u64 occ = occupancy(p);
    auto legal_emit = [&](const Men& c, int cep, bool conv) {
        if (!in_check(c, stm)) emit(c, cep, conv);
    };
    for (int i = 0; i < p.n; ++i) {
        const int c = p.code[i];
        if (side_of(c) != stm) continue;
        const int k = kind_of(c), from = p.sq[i];
        if (k != 1) {
            piece_targets(k, from, occ, [&](int to) {
                const int j = man_at(p, to);
                Men ch = p;
                ch.sq[i] = to;
                if (j < 0) return legal_emit(ch, -1, false);
                if (side_of(p.code[j]) == stm || kind_of(p.code[j]) == 6) return;
                remove_man(ch, j);
                legal_emit(ch, -1, true);
            });
            continue;
        }
        const int dir = stm == 0 ? 8 : -8;
        const int to = from + dir;
        const bool last = rel_rank(to, stm) == 7;
        auto promote = [&](Men ch, int dest) {
            const int at = man_at(ch, dest);
            for (int q = 5; q >= 2; --q) {
                ch.code[at] = stm == 0 ? q : -q;
                legal_emit(ch, -1, true);
            }
        };
        if (!(occ >> to & 1)) {
            Men ch = p;
            ch.sq[i] = to;
            if (last) {
                promote(ch, to);
            } else {
                legal_emit(ch, -1, false);
                const int to2 = to + dir;
                if (rel_rank(from, stm) == 1 && !(occ >> to2 & 1)) {
                    ch.sq[i] = to2;
                    legal_emit(ch, pawn_beside(ch, to2, 1 - stm) ? i : -1, false);
                }
            }
        }
        for (tb_u64 b = geo->pawn[stm][from]; b; b &= b - 1) {
            const int cap = __builtin_ctzll(b);
            const int j = man_at(p, cap);
            if (j < 0 || side_of(p.code[j]) == stm || kind_of(p.code[j]) == 6) continue;
            Men ch = p;
            ch.sq[i] = cap;
            remove_man(ch, j);
            if (last)
                promote(ch, cap);
            else
                legal_emit(ch, -1, true);
        }
        if (ep >= 0 && (p.sq[ep] >> 3) == (from >> 3) && std::abs((p.sq[ep] & 7) - (from & 7)) == 1) {
            Men ch = p;
            ch.sq[i] = p.sq[ep] + dir;
            remove_man(ch, ep);
            legal_emit(ch, -1, true);
        }
    }
}

// Calls emit(parent, parent_ep) for every position of the other side that
// reaches p (stm to move, ep as above) by a move inside the table.
template <class F>
void for_each_unmove(const Men& p, int stm, int ep, F&& emit) {
    const int other = 1 - stm;
    auto emit_all = [&](const Men& r) {
        emit(r, -1);
        for (int j = 0; j < r.n; ++j)
            if (r.code[j] == (stm == 0 ? 1 : -1) && rel_rank(r.sq[j], stm) == 3) emit(r, j);
    };
    if (ep >= 0) {
        Men r = p;
        r.sq[ep] -= 2 * (p.code[ep] > 0 ? 8 : -8);
        emit_all(r);
        return;
    }
    const tb_u64 occ = occupancy(p);
    for (int i = 0; i < p.n; ++i) {
        const int c = p.code[i];
        if (side_of(c) != other) continue;
        const int k = kind_of(c), from = p.sq[i];
        if (k != 1) {
            piece_targets(k, from, occ, [&](int to) {
                if (occ >> to & 1) return;
                Men r = p;
                r.sq[i] = to;
                emit_all(r);
            });
            continue;
        }
        const int dir = other == 0 ? 8 : -8;
        const int rel = rel_rank(from, other);
        if (rel < 2 || (occ >> (from - dir) & 1)) continue;
        Men r = p;
        r.sq[i] = from - dir;
        emit_all(r);
        if (rel == 3 && !(occ >> (from - 2 * dir) & 1) && !pawn_beside(p, from, stm)) {
            r.sq[i] = from - 2 * dir;
            emit_all(r);
        }
    }
}

// Tables in memory and where they are read from and written to.
std::vector<tb_u8> store[TB_TABLE_COUNT][2];
std::string store_dir;
int store_write = 0;

const std::vector<tb_u8>* table(int t);

// Result of a position in a smaller table: -1 draw, else plies to mate
// (odd: the mover wins, even: the mover loses). Colours are exchanged when
// the table holds the material the other way round.
int sub_result(Men p, int stm) {
    int counts[10] = {};
    for (int i = 0; i < p.n; ++i)
        if (kind_of(p.code[i]) != 6) ++counts[(p.code[i] > 0 ? 0 : 5) + kind_of(p.code[i]) - 1];
    if (p.n == 2) return -1;
    int t = tb_table_for_counts(counts);
    if (t < 0) {
        t = -t;
        for (int i = 0; i < p.n; ++i) {
            p.code[i] = -p.code[i];
            p.sq[i] ^= 56;
        }
        stm ^= 1;
    }
    if (t == 0) {
        std::fprintf(stderr, "no table for a successor position\n");
        std::abort();
    }
    const TbMaterial& m = TB_TABLES[t - 1];
    int sq[TB_MEN_MAX];
    bool used[TB_MEN_MAX] = {};
    for (int i = 0; i < m.men; ++i)
        for (int j = 0; j < p.n; ++j)
            if (!used[j] && p.code[j] == m.code[i]) {
                used[j] = true;
                sq[i] = p.sq[j];
                break;
            }
    const tb_u8 b = table(t)[stm][tb_pack(m, sq)];
    if (b == 0) return -1;
    if (b == TB_BYTE_NONE) {
        std::fprintf(stderr, "%s: successor %d %d %d %d (side %d) has no value\n", m.name, sq[0], sq[1],
                     m.men > 2 ? sq[2] : -1, m.men > 3 ? sq[3] : -1, stm);
        std::abort();
    }
    return b < TB_BYTE_LOSS ? 2 * b - 1 : 2 * (b - TB_BYTE_LOSS);
}

// Index of an in-table position, the en passant pawn at its code square.
inline tb_u32 index_of(const TbMaterial& m, const Men& p, int ep) {
    int sq[TB_MEN_MAX];
    for (int i = 0; i < p.n; ++i) sq[i] = p.sq[i];
    if (ep >= 0) sq[ep] = (sq[ep] & 7) + (p.code[ep] > 0 ? 0 : 56);
    return tb_pack(m, sq);
}

// Decodes index idx with side s to move; false for no legal position.
bool decode(const TbMaterial& m, tb_u32 idx, int s, Men& p, int& ep) {
    p.n = m.men;
    for (int i = 0; i < m.men; ++i) p.code[i] = m.code[i];
    tb_unpack(m, idx, p.sq);
    if (tb_pack(m, p.sq) != idx) return false;
    ep = -1;
    for (int i = 2; i < m.men; ++i) {
        if (kind_of(p.code[i]) != 1) continue;
        const int r = rel_rank(p.sq[i], side_of(p.code[i]));
        if (r == 7) return false;
        if (r == 0) {
            if (ep >= 0 || side_of(p.code[i]) == s || !m.both_pawns) return false;
            ep = i;
            p.sq[i] = (p.sq[i] & 7) + (p.code[i] > 0 ? 24 : 32);
        }
    }
    const tb_u64 occ = occupancy(p);
    if (__builtin_popcountll(occ) != m.men) return false;
    if (ep >= 0) {
        const int back = p.code[ep] > 0 ? -8 : 8;
        if (occ >> (p.sq[ep] + back) & 1 || occ >> (p.sq[ep] + 2 * back) & 1) return false;
        if (!pawn_beside(p, p.sq[ep], s)) return false;
    }
    return !in_check(p, 1 - s);
}

// Sorts a short list and drops repeats; returns the new length.
int sort_unique(tb_u32* a, int n) {
    for (int i = 1; i < n; ++i) {
        const tb_u32 v = a[i];
        int j = i;
        for (; j > 0 && a[j - 1] > v; --j) a[j] = a[j - 1];
        a[j] = v;
    }
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (k == 0 || a[k - 1] != a[i]) a[k++] = a[i];
    return k;
}

// Builds both sides of table t by retrograde analysis into store.
void generate(int t) {
    if (!geo) geo = new Geometry;
    const TbMaterial& m = TB_TABLES[t - 1];
    const auto start = std::chrono::steady_clock::now();
    const tb_u32 n_pos = m.entries;
    // val: 0 undecided, 1 no position, p + 2 decided in p plies.
    // conv: best capture or promotion: 0 none, 1 a draw, p + 2 in p plies.
    std::vector<tb_u8> val[2], cnt[2], conv[2];
    for (int s = 0; s < 2; ++s) {
        val[s].assign(n_pos, 0);
        cnt[s].assign(n_pos, 0);
        conv[s].assign(n_pos, 0);
    }
    int max_conv = 0;
    for (int s = 0; s < 2; ++s) {
        for (tb_u32 i = 0; i < n_pos; ++i) {
            Men p;
            int ep;
            if (!decode(m, i, s, p, ep)) {
                val[s][i] = 1;
                continue;
            }
            tb_u32 kids[96];
            int nk = 0, moves = 0, win = 1000, loss = -1;
            bool draw = false;
            for_each_move(p, s, ep, [&](const Men& c, int cep, bool is_conv) {
                ++moves;
                if (!is_conv) {
                    kids[nk++] = index_of(m, c, cep);
                    return;
                }
                const int r = sub_result(c, 1 - s);
                if (r < 0)
                    draw = true;
                else if (r % 2 == 0)
                    win = std::min(win, r + 1);
                else
                    loss = std::max(loss, r + 1);
            });
            cnt[s][i] = static_cast<tb_u8>(sort_unique(kids, nk));
            int cv = 0;
            if (moves == 0) {
                if (in_check(p, s))
                    val[s][i] = 2;
                else
                    cv = 1;
            } else if (win < 1000) {
                cv = win + 2;
            } else if (draw) {
                cv = 1;
            } else if (loss >= 0) {
                cv = loss + 2;
            }
            conv[s][i] = static_cast<tb_u8>(cv);
            if (cv >= 2) max_conv = std::max(max_conv, cv - 2);
        }
    }
    int longest = 0;
    for (int n = 0; n < 250; ++n) {
        bool any = false;
        for (int s = 0; s < 2; ++s) {
            for (tb_u32 i = 0; i < n_pos; ++i) {
                int v = val[s][i];
                if (v == 0) {
                    const int c = conv[s][i];
                    if (n % 2 == 0) {
                        if (cnt[s][i] == 0 && c != 1 && (c == 0 || (c % 2 == 0 && c - 2 <= n))) v = n + 2;
                    } else if (c == n + 2) {
                        v = n + 2;
                    }
                    val[s][i] = static_cast<tb_u8>(v);
                }
                if (v != n + 2) continue;
                any = true;
                longest = n;
                Men p;
                int ep;
                decode(m, i, s, p, ep);
                tb_u32 pred[160];
                int np = 0;
                for_each_unmove(p, s, ep, [&](const Men& r, int rep) { pred[np++] = index_of(m, r, rep); });
                np = sort_unique(pred, np);
                std::vector<tb_u8>& pv = val[1 - s];
                for (int k = 0; k < np; ++k) {
                    if (pv[pred[k]] != 0) continue;
                    if (n % 2 == 0)
                        pv[pred[k]] = static_cast<tb_u8>(n + 3);
                    else if (cnt[1 - s][pred[k]] > 0)
                        --cnt[1 - s][pred[k]];
                }
            }
        }
        if (!any && n >= max_conv) break;
    }
    for (int s = 0; s < 2; ++s) {
        cnt[s].clear();
        cnt[s].shrink_to_fit();
        conv[s].clear();
        conv[s].shrink_to_fit();
        for (tb_u8& b : val[s]) {
            if (b == 1)
                b = TB_BYTE_NONE;
            else if (b >= 2) {
                const int p = b - 2;
                b = static_cast<tb_u8>(p % 2 ? (p + 1) / 2 : TB_BYTE_LOSS + p / 2);
            }
        }
        store[t - 1][s] = std::move(val[s]);
    }
    if (tb_generator_verbose) {
        const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::fprintf(stderr, "%-5s %9u positions per side, longest %3d plies, %.1f s\n", m.name, n_pos, longest, secs);
    }
}

// Both sides of table t in memory: read from the directory or generated.
const std::vector<tb_u8>* table(int t) {
    std::vector<tb_u8>* st = store[t - 1];
    if (!st[0].empty()) return st;
    if (!store_dir.empty()) {
        char name[16];
        int ok = 1;
        for (int s = 0; s < 2 && ok; ++s) {
            tb_file_name(t, s, name, sizeof name);
            ok = tb_read_file((store_dir + "/" + name).c_str(), t, s, st[s]);
        }
        if (ok) return st;
        st[0].clear();
        st[1].clear();
    }
    generate(t);
    if (store_write && !store_dir.empty()) {
        char name[16];
        for (int s = 0; s < 2; ++s) {
            tb_file_name(t, s, name, sizeof name);
            const std::string path = store_dir + "/" + name;
            if (!tb_write_file(path.c_str(), t, s, st[s].data())) std::fprintf(stderr, "cannot write %s\n", path.c_str());
        }
    }
    return st;
}

}  // namespace

// Both sides of table t, generated or read.
const std::vector<tb_u8>* tb_generated(int t) {
    if (t < 1 || t > TB_TABLE_COUNT) return nullptr;
    return table(t);
}

// Sets the directory for reading and writing generated tables.
void tb_generator_dir(const char* dir, int write_files) {
    store_dir = dir ? dir : "";
    store_write = write_files;
}

// Frees the 4-man tables.
void tb_generator_release() {
    for (int t = 0; t < TB_TABLE_COUNT; ++t)
        if (TB_TABLES[t].men > 3)
            for (auto& v : store[t]) {
                v.clear();
                v.shrink_to_fit();
            }
}

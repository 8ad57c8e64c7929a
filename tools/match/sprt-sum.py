#!/usr/bin/env python3
"""Adds up runners of one pairing: the complete pairs (both games of one opening
of one runner, by the Round tag "pair.game") of each PGN file, then the
pentanomial counts, Elo with its 95 % interval and the SPRT's log-likelihood
ratio, by the runner's formulas (tools/match/stats.cpp, logistic model).

    sprt-sum.py [--elo0 0] [--elo1 5] NAME FILE.pgn [FILE.pgn ...]

NAME is the engine whose score is counted.
"""
import argparse
import math
import re


def pairs_of(path, name):
    games, tags = {}, {}
    for line in open(path, errors="replace"):
        m = re.match(r'\[(\w+) "(.*)"\]', line)
        if not m:
            continue
        tags[m.group(1)] = m.group(2)
        if m.group(1) == "Result":
            r = tags["Result"]
            score = 0.5 if r == "1/2-1/2" else 1.0 if (r == "1-0") == (tags["White"] == name) else 0.0
            games.setdefault(tags["Round"].split(".")[0], []).append(score)
            tags = {}
    return [s for s in games.values() if len(s) == 2]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--elo0", type=float, default=0.0)
    ap.add_argument("--elo1", type=float, default=5.0)
    ap.add_argument("name")
    ap.add_argument("files", nargs="+")
    a = ap.parse_args()
    pent, wdl = [0] * 5, [0, 0, 0]
    for path in a.files:
        for s in pairs_of(path, a.name):
            pent[int(round(2 * sum(s)))] += 1
            for x in s:
                wdl[0 if x == 1 else 1 if x == 0.5 else 2] += 1
    n = sum(pent)
    if n < 2:
        print(f"{2 * n} games: too few pairs")
        return
    ps = [0, 0.25, 0.5, 0.75, 1]
    mean = sum(c * p for c, p in zip(pent, ps)) / n
    var = sum(c * (p - mean) ** 2 for c, p in zip(pent, ps)) / n
    elo = lambda s: -400 * math.log10(1 / s - 1) if 0 < s < 1 else math.copysign(math.inf, s - 0.5)
    se = math.sqrt(var / n)
    s0, s1 = (1 / (1 + 10 ** (-e / 400)) for e in (a.elo0, a.elo1))
    llr = n * (s1 - s0) * (2 * mean - s0 - s1) / (2 * var) if var > 0 else 0.0
    bound = math.log(0.95 / 0.05)
    print(f"{2 * n} games: +{wdl[0]} -{wdl[2]} ={wdl[1]}, pairs (0, 0.5, 1, 1.5, 2 points for {a.name}) "
          f"{' '.join(map(str, pent))}, score {100 * mean:.1f} %, Elo {elo(mean):+.1f} "
          f"[{elo(mean - 1.959964 * se):+.1f}, {elo(mean + 1.959964 * se):+.1f}], "
          f"SPRT [{a.elo0:g}, {a.elo1:g}] LLR {llr:.3f} (bounds -{bound:.3f}, {bound:.3f})")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Strength ladder: one engine's Elo against each opponent, from morvik-match PGN files.

    tools/match/ladder.py [-e ENGINE] [-o PNG] [-t TITLE] games.pgn ...

Games are grouped by opponent; the two games of an opening (Round "N.1", "N.2" of one file)
form a pair, and the Elo and its 95 % interval come from the pairs' scores (pentanomial), as
the runner computes them. Prints a Markdown table; with -o, draws the ladder as a PNG
(needs python3-matplotlib).
"""
import argparse
import math
import re
import sys
from collections import defaultdict

SCORE = {'1-0': 1.0, '0-1': 0.0, '1/2-1/2': 0.5}


def read_games(path):
    tags = {}
    with open(path, errors='replace') as f:
        for line in f:
            m = re.match(r'\[(\w+) "(.*)"\]', line)
            if not m:
                continue
            tags[m.group(1)] = m.group(2)
            if m.group(1) == 'Result':
                yield dict(tags)
                tags = {}


def elo(score):
    score = min(max(score, 1e-6), 1 - 1e-6)
    return -400 * math.log10(1 / score - 1)


def figures(pair_scores, singles):
    """Elo and 95 % interval from pair scores (0..1), single games counted alone."""
    xs = pair_scores + singles
    n = len(xs)
    mu = sum(xs) / n
    var = sum((x - mu) ** 2 for x in xs) / n
    se = math.sqrt(var / n) if n > 1 else 0.5
    # A bound beyond a 0.5 % or 99.5 % score says only "far": shown as about +-920.
    bound = lambda x: elo(min(max(x, 0.005), 0.995))
    return bound(mu), bound(mu - 1.96 * se), bound(mu + 1.96 * se)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('-e', '--engine', default='modern', help='the engine whose ladder it is (PGN player name)')
    ap.add_argument('-o', '--output', help='PNG file to write')
    ap.add_argument('-t', '--title', default=None)
    ap.add_argument('pgn', nargs='+')
    a = ap.parse_args()

    per_opp = defaultdict(lambda: {'w': 0, 'd': 0, 'l': 0, 'pairs': defaultdict(list)})
    for fi, path in enumerate(a.pgn):
        for g in read_games(path):
            if g.get('Result') not in SCORE or a.engine not in (g.get('White'), g.get('Black')):
                continue
            s = SCORE[g['Result']]
            if g['Black'] == a.engine:
                s, opp = 1 - s, g['White']
            else:
                opp = g['Black']
            o = per_opp[opp]
            o['w' if s == 1 else 'd' if s == 0.5 else 'l'] += 1
            o['pairs'][(fi, g.get('Round', '?').split('.')[0])].append(s)
    if not per_opp:
        sys.exit(f'no finished games of {a.engine} in the files')

    rows = []
    for opp, o in per_opp.items():
        pairs = [sum(v) / 2 for v in o['pairs'].values() if len(v) == 2]
        singles = [x for v in o['pairs'].values() if len(v) != 2 for x in v]
        e, lo, hi = figures(pairs, singles)
        n = o['w'] + o['d'] + o['l']
        rows.append((e, lo, hi, opp, n, o))
    rows.sort()
    print(f'| {a.engine} against | games | +W -L =D | score | Elo [95 %] |')
    print('|---|---|---|---|---|')
    for e, lo, hi, opp, n, o in rows:
        score = (o['w'] + o['d'] / 2) / n
        print(f"| {opp} | {n} | +{o['w']} -{o['l']} ={o['d']} | {100 * score:.1f} % | {e:+.0f} [{lo:+.0f}, {hi:+.0f}] |")

    if a.output:
        import matplotlib
        matplotlib.use('Agg')
        import matplotlib.pyplot as plt
        fig, ax = plt.subplots(figsize=(7, 0.5 * len(rows) + 1.5))
        ys = range(len(rows))
        ax.errorbar([r[0] for r in rows], ys,
                    xerr=[[r[0] - r[1] for r in rows], [r[2] - r[0] for r in rows]],
                    fmt='o', capsize=4, color='tab:blue')
        ax.set_yticks(list(ys))
        ax.set_yticklabels([f'{r[3]} ({r[4]})' for r in rows])
        ax.axvline(0, color='grey', lw=0.8)
        ax.set_xlabel(f'Elo of {a.engine} against the opponent (95 % interval)')
        ax.set_title(a.title or f'{a.engine}: strength ladder')
        ax.grid(axis='x', alpha=0.3)
        fig.tight_layout()
        fig.savefig(a.output, dpi=110)


if __name__ == '__main__':
    main()

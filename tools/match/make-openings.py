#!/usr/bin/env python3
"""Balanced opening set for morvik-match.

Random starts of 6-8 plies from the start position (morvik-match
-random-starts, a fixed seed: distinct, not in check, still going) are scored
by a fixed-depth search of Morvik's classic profile over UCI, one engine per
worker; those within +-MARGIN centipawns are kept, in the order they were
drawn, until COUNT are found. The same build, seed and options give the same
file.

  tools/match/make-openings.py [-n COUNT] [-d DEPTH] [-m MARGIN] [-j JOBS]
                               [-s SEED] [-o data/openings.epd]
"""
import argparse
import os
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


class Engine:
    """One Morvik process in UCI mode, in a folder of its own."""

    def __init__(self, binary, folder):
        subprocess.run([os.path.join(ROOT, "tools/match/morvik-folder.sh"), folder, "classic"], check=True)
        self.proc = subprocess.Popen([binary], cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.DEVNULL, text=True, bufsize=1)
        self.send("uci")
        self.wait("uciok")
        self.send("setoption name OwnBook value false")

    def send(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()

    def wait(self, word):
        lines = []
        for line in self.proc.stdout:
            lines.append(line.strip())
            if line.startswith(word):
                return lines
        raise RuntimeError("engine ended")

    def score(self, fen, depth):
        self.send("ucinewgame")
        self.send("position fen " + fen)
        self.send("go depth %d" % depth)
        score = None
        for line in self.wait("bestmove"):
            words = line.split()
            if words[:1] == ["info"] and "score" in words:
                i = words.index("score")
                kind, value = words[i + 1], int(words[i + 2])
                score = value if kind == "cp" else (100000 if value > 0 else -100000)
        return score

    def close(self):
        self.send("quit")
        self.proc.wait(timeout=10)


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("-n", "--count", type=int, default=3000)
    ap.add_argument("-d", "--depth", type=int, default=7)
    ap.add_argument("-m", "--margin", type=int, default=60)
    ap.add_argument("-j", "--jobs", type=int, default=os.cpu_count())
    ap.add_argument("-s", "--seed", type=int, default=20270104)
    ap.add_argument("-b", "--build", default=os.path.join(ROOT, "build/release"))
    ap.add_argument("-o", "--output", default=os.path.join(ROOT, "data/openings.epd"))
    args = ap.parse_args()

    binary = os.path.join(args.build, "morvik")
    runner = os.path.join(args.build, "tools/match/morvik-match")
    candidates = subprocess.run([runner, "-random-starts", str(args.count * 8), "6", "8", str(args.seed)],
                                check=True, capture_output=True, text=True).stdout.split("\n")
    candidates = [c for c in candidates if c]
    with tempfile.TemporaryDirectory() as tmp:
        engines = [Engine(binary, os.path.join(tmp, str(i))) for i in range(args.jobs)]
        kept = []
        chunk = args.jobs * 20
        for start in range(0, len(candidates), chunk):
            part = candidates[start:start + chunk]
            # Worker k scores every jobs-th position of the chunk.
            def run(k):
                return [(i, engines[k].score(part[i], args.depth)) for i in range(k, len(part), args.jobs)]
            with ThreadPoolExecutor(args.jobs) as pool:
                scored = sorted(sum(pool.map(run, range(args.jobs)), []))
            kept += [(part[i], s) for i, s in scored if s is not None and abs(s) <= args.margin]
            print("%d of %d kept" % (len(kept), start + len(part)), file=sys.stderr)
            if len(kept) >= args.count:
                break
        for e in engines:
            e.close()
    if len(kept) < args.count:
        sys.exit("only %d positions found" % len(kept))
    with open(args.output, "w") as out:
        for fen, s in kept[:args.count]:
            out.write('%s c0 "classic depth %d: %+d";\n' % (fen, args.depth, s))
    print("%d positions written to %s" % (args.count, args.output), file=sys.stderr)


if __name__ == "__main__":
    main()

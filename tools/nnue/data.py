"""Reader of morvik-datagen's 32-byte records (tools/datagen/record.h).

Record: occupancy u64 (bit n = square n, a8 = 0), 32 nibbles (the men in
square order, 0..5 White pawn..king, 6..11 Black), score i16 (centipawns,
White's view), result i8 (1 White won, 0 draw, -1 Black won), black to move
u8, fifty u8, reserved u8, full-move number u16; little-endian.
"""
import glob
import os

import numpy as np

RECORD = np.dtype([
    ("occupancy", "<u8"), ("pieces", "u1", 16), ("score", "<i2"), ("result", "i1"),
    ("black_to_move", "u1"), ("fifty", "u1"), ("reserved", "u1"), ("fullmove", "<u2"),
])
assert RECORD.itemsize == 32

FEATURES = 768       # per perspective: own/their x six kinds x 64 squares
PAD = FEATURES       # index of the empty slot in a row of features
MAX_MEN = 32


def read_records(paths):
    """All whole records of the files (a cut-off record at a file's end is left out).
    A path may be (file, bytes): only the file's first bytes are read."""
    parts = []
    for path in paths:
        path, limit = path if isinstance(path, tuple) else (path, None)
        size = os.path.getsize(path) if limit is None else min(limit, os.path.getsize(path))
        n = size // RECORD.itemsize
        if n:
            parts.append(np.fromfile(path, dtype=RECORD, count=n))
    return np.concatenate(parts) if parts else np.zeros(0, dtype=RECORD)


def data_files(folders):
    """The .bin files of the folders. A folder holding .done files but no .bin
    files is a snapshot of a run's progress (its games, bytes, positions per
    worker): its parent's files are read up to the bytes noted there, so a run
    that has gone on since gives the same data."""
    files = []
    for folder in folders:
        bins = sorted(glob.glob(os.path.join(folder, "*.bin")))
        dones = sorted(glob.glob(os.path.join(folder, "*.done")))
        if bins or not dones:
            files += bins
            continue
        parent = os.path.dirname(os.path.normpath(folder))
        for done in dones:
            with open(done) as f:
                limit = int(f.read().split()[1])
            files.append((os.path.join(parent, os.path.basename(done)[:-5] + ".bin"), limit))
    return files


def features(records):
    """Feature rows of both perspectives, shape (N, 32) each, padded with PAD.

    Perspective White: own men are White's, squares counted from a1 (sq ^ 56);
    perspective Black: own men are Black's, squares counted from a8 (sq), so
    that a position and its colour-flipped twin give the same rows swapped.
    """
    n = len(records)
    occ = records["occupancy"].astype("<u8").view(np.uint8).reshape(n, 8)
    bits = np.unpackbits(occ, axis=1, bitorder="little")          # (n, 64)
    rows, squares = np.nonzero(bits)
    counts = bits.sum(axis=1, dtype=np.int64)
    starts = np.cumsum(counts) - counts
    k = np.arange(len(rows)) - starts[rows]
    keep = k < MAX_MEN
    rows, squares, k = rows[keep], squares[keep], k[keep]
    nib = (records["pieces"][rows, k // 2] >> (4 * (k & 1)).astype(np.uint8)) & 15
    black = nib >= 6
    kind = (nib % 6).astype(np.int64)
    white_view = np.full((n, MAX_MEN), PAD, dtype=np.int16)
    black_view = np.full((n, MAX_MEN), PAD, dtype=np.int16)
    white_view[rows, k] = black * 384 + kind * 64 + (squares ^ 56)
    black_view[rows, k] = (~black) * 384 + kind * 64 + squares
    return white_view, black_view

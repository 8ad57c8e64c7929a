#!/usr/bin/env python3
"""Trains the perspective network (768 -> H) x 2 -> 1 on self-play records and
exports it for the engine.

    train.py --data DIR [DIR ...] --out net.nnue [--epochs 20] [--hidden 256]

Loss: mean squared error between sigmoid(output) and a blend of
sigmoid(score / SCALE) and the game result (both from the side to move's
view). The engine reads the output in centipawns as output x SCALE.
Prints the training and validation loss by epoch and writes a plot
(<out>.png) beside the exported network.
"""
import argparse
import struct
import time
import zlib

import numpy as np
import torch

import data

SCALE = 400.0        # centipawns per unit of the network's output
QA, QB = 255, 64     # quantisation of the hidden layer and of the output weights
WEIGHT_LIMIT = 127.0 / QB   # keeps every quantised product and sum in range
MAGIC = b"MVKN"
VERSION = 1


class Net(torch.nn.Module):
    def __init__(self, hidden):
        super().__init__()
        self.ft = torch.nn.EmbeddingBag(data.FEATURES + 1, hidden, mode="sum", padding_idx=data.PAD)
        self.ft_bias = torch.nn.Parameter(torch.zeros(hidden))
        self.out = torch.nn.Linear(2 * hidden, 1)
        with torch.no_grad():
            self.ft.weight.normal_(0.0, 0.05)
            self.ft.weight[data.PAD].zero_()
            self.out.weight.normal_(0.0, 0.05)
            self.out.bias.zero_()

    def forward(self, own, their):
        a = torch.clamp(self.ft(own) + self.ft_bias, 0.0, 1.0)
        b = torch.clamp(self.ft(their) + self.ft_bias, 0.0, 1.0)
        return self.out(torch.cat([a, b], dim=1)).squeeze(1)

    def clip(self):
        with torch.no_grad():
            self.ft.weight.clamp_(-WEIGHT_LIMIT, WEIGHT_LIMIT)
            self.out.weight.clamp_(-WEIGHT_LIMIT, WEIGHT_LIMIT)


def prepare(records, chunk=1 << 20):
    """Feature rows (int16, side to move's men first), scores and results from the side
    to move's view. Made in chunks: the intermediate arrays of a whole run would not
    fit in memory."""
    n = len(records)
    own = torch.empty((n, data.MAX_MEN), dtype=torch.int16)
    their = torch.empty((n, data.MAX_MEN), dtype=torch.int16)
    for i in range(0, n, chunk):
        part = records[i: i + chunk]
        wv, bv = data.features(part)
        btm = part["black_to_move"].astype(bool)[:, None]
        own[i: i + len(part)] = torch.from_numpy(np.where(btm, bv, wv))
        their[i: i + len(part)] = torch.from_numpy(np.where(btm, wv, bv))
    sign = np.where(records["black_to_move"].astype(bool), -1.0, 1.0)
    score = (records["score"].astype(np.float32) * sign).astype(np.float32)
    result = (records["result"].astype(np.float32) * sign).astype(np.float32)
    return own, their, torch.from_numpy(score), torch.from_numpy(result)


def flip_files(f):
    """Files a and h exchanged: the network's inputs hold no castling rights, so the
    mirror image scores the same."""
    return torch.where(f == data.PAD, f, f ^ 7)


def batch_of(train, idx, mirror):
    """Rows idx of the training set; with mirror images, indices n..2n-1 are the
    mirror images of 0..n-1 (the same order as the two sets one after the other)."""
    own, their, score, result = train
    n = len(own)
    rows = idx % n if mirror else idx
    o, t = own[rows].long(), their[rows].long()
    if mirror:
        m = (idx >= n)[:, None]
        o, t = torch.where(m, flip_files(o), o), torch.where(m, flip_files(t), t)
    return o, t, score[rows], result[rows]


def target(score, result, blend):
    return blend * torch.sigmoid(score / SCALE) + (1.0 - blend) * (result + 1.0) / 2.0


def export(net, path):
    """Header (magic, version, inputs, hidden, payload bytes), payload, CRC-32 of the payload."""
    w1 = net.ft.weight.detach().numpy()[: data.FEATURES]               # (768, H)
    b1 = net.ft_bias.detach().numpy()
    w2 = net.out.weight.detach().numpy().reshape(-1)                   # (2H,)
    b2 = float(net.out.bias.detach().numpy()[0])
    q = lambda a, s: np.clip(np.round(a * s), -32767, 32767).astype("<i2")
    payload = (q(w1, QA).tobytes() + q(b1, QA).tobytes() + q(w2, QB).tobytes()
               + struct.pack("<i", int(round(b2 * QA * QB))))
    hidden = w1.shape[1]
    with open(path, "wb") as f:
        f.write(MAGIC + struct.pack("<IIII", VERSION, data.FEATURES, hidden, len(payload)))
        f.write(payload)
        f.write(struct.pack("<I", zlib.crc32(payload) & 0xFFFFFFFF))


def plot(history, path):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    epochs = [h[0] for h in history]
    plt.figure(figsize=(6, 4))
    plt.plot(epochs, [h[1] for h in history], label="training")
    plt.plot(epochs, [h[2] for h in history], label="validation")
    plt.xlabel("epoch")
    plt.ylabel("loss")
    plt.title("network training")
    plt.legend()
    plt.grid(True, alpha=0.3)
    plt.tight_layout()
    plt.savefig(path, dpi=100)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--data", nargs="+", required=True, help="folders of .bin record files")
    ap.add_argument("--out", required=True)
    ap.add_argument("--epochs", type=int, default=20)
    ap.add_argument("--hidden", type=int, default=256)
    ap.add_argument("--batch", type=int, default=16384)
    ap.add_argument("--lr", type=float, default=0.002)
    ap.add_argument("--blend", type=float, default=0.75, help="weight of the score against the result")
    ap.add_argument("--threads", type=int, default=1, help="more only pay on an idle machine")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--limit", type=int, default=0, help="use at most this many positions")
    ap.add_argument("--no-mirror", action="store_true", help="train without the mirror images")
    args = ap.parse_args()

    torch.manual_seed(args.seed)
    torch.set_num_threads(args.threads)
    rng = np.random.default_rng(args.seed)
    start = time.time()
    records = data.read_records(data.data_files(args.data))
    records = records[rng.permutation(len(records))]
    if args.limit:
        records = records[: args.limit]
    n_val = max(1, min(len(records) // 50, 200000))
    val, train = prepare(records[:n_val]), prepare(records[n_val:])
    n_records = len(records)
    del records
    mirror = not args.no_mirror
    n = len(train[0]) * (2 if mirror else 1)
    print(f"{n_records} positions ({n} training with mirror images, {n_val} validation), "
          f"read in {time.time() - start:.0f} s",
          flush=True)

    net = Net(args.hidden)
    opt = torch.optim.Adam(net.parameters(), lr=args.lr)
    sched = torch.optim.lr_scheduler.CosineAnnealingLR(opt, T_max=args.epochs, eta_min=args.lr * 0.05)
    history = []
    for epoch in range(1, args.epochs + 1):
        t0 = time.time()
        perm = torch.from_numpy(rng.permutation(n))
        total, batches = 0.0, 0
        net.train()
        for i in range(0, n, args.batch):
            idx = perm[i: i + args.batch]
            own, their, score, result = batch_of(train, idx, mirror)
            loss = torch.mean((torch.sigmoid(net(own, their)) - target(score, result, args.blend)) ** 2)
            opt.zero_grad()
            loss.backward()
            opt.step()
            net.clip()
            total += loss.item()
            batches += 1
        sched.step()
        net.eval()
        with torch.no_grad():
            v = torch.mean((torch.sigmoid(net(val[0].long(), val[1].long())) - target(val[2], val[3], args.blend)) ** 2).item()
        history.append((epoch, total / batches, v))
        print(f"epoch {epoch:3d}  training loss {total / batches:.6f}  validation loss {v:.6f}  "
              f"({time.time() - t0:.0f} s)", flush=True)
        export(net, args.out)  # after every epoch: a long run stopped early leaves its last network
    plot(history, args.out + ".png")
    print(f"wrote {args.out} and {args.out}.png; {time.time() - start:.0f} s in all", flush=True)


if __name__ == "__main__":
    main()

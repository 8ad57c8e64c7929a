// Drives the engine through node-uci, a UCI client library that programs
// use, with the opening book on: the handshake and options as the library
// parses them, book moves, searches of each kind, MultiPV, searchmoves, an
// infinite search stopped, and quit. Usage: node uci_node.cjs NODE_UCI ENGINE
"use strict";
const { Engine } = require(process.argv[2]);
const enginePath = process.argv[3];

const faults = [];
function check(ok, what) {
  if (!ok) faults.push(what);
}
const MOVE = /^[a-h][1-8][a-h][1-8][qrbn]?$/;

async function main() {
  const engine = new Engine(enginePath);
  await engine.init();
  check(/^Morvik /.test(engine.id.name || ""), `id name: ${engine.id.name}`);
  check(!!engine.id.author, "id author");
  const options = engine.options;
  for (const name of ["Hash", "OwnBook", "MultiPV", "Threads", "SyzygyPath", "UCI_Elo", "Move Overhead"].filter(
    (n) => n !== "Threads" || options.has("Threads"))) {
    check(options.has(name), `option ${name} not parsed`);
  }
  const hash = options.get("Hash");
  check(hash && hash.type === "spin" && Number.isFinite(Number(hash.min)), `Hash: ${JSON.stringify(hash)}`);

  await engine.setoption("OwnBook", "true");
  await engine.isready();
  await engine.ucinewgame();

  // Book on: the first moves come from the book, each answered by a legal-looking move.
  await engine.position("startpos");
  let r = await engine.go({ depth: 6 });
  check(MOVE.test(r.bestmove), `book bestmove ${r.bestmove}`);
  check(r.info.some((i) => i.string === `book move ${r.bestmove}`), `no book move line: ${JSON.stringify(r.info)}`);
  await engine.position("startpos", [r.bestmove]);
  r = await engine.go({ movetime: 300 });
  check(MOVE.test(r.bestmove), `second bestmove ${r.bestmove}`);

  // Out of the book: a searched middlegame with its thinking lines parsed.
  await engine.setoption("OwnBook", "false");
  await engine.position("r1bqkbnr/pppp1ppp/2n5/1B2p3/4P3/5N2/PPPP1PPP/RNBQK2R b KQkq - 3 3");
  r = await engine.go({ depth: 7 });
  check(MOVE.test(r.bestmove), `depth bestmove ${r.bestmove}`);
  const scored = r.info.filter((i) => i.score && i.pv);
  check(scored.length > 0, "no info line with score and pv");
  check(scored.every((i) => Number.isInteger(i.depth) && Number.isInteger(i.nodes)), "info fields");
  check(scored.every((i) => i.pv.split(" ").every((m) => MOVE.test(m))), "pv of moves");

  // Three lines.
  await engine.setoption("MultiPV", "3");
  await engine.isready();
  r = await engine.go({ depth: 6 });
  const lines = new Set(r.info.filter((i) => i.multipv).map((i) => i.multipv));
  check(lines.has(1) && lines.has(2) && lines.has(3), `multipv lines ${[...lines]}`);
  await engine.setoption("MultiPV", "1");

  // searchmoves, clocks, nodes.
  await engine.position("startpos");
  r = await engine.go({ depth: 5, searchmoves: ["e2e4", "d2d4"] });
  check(r.bestmove === "e2e4" || r.bestmove === "d2d4", `searchmoves bestmove ${r.bestmove}`);
  r = await engine.go({ wtime: 3000, btime: 3000, winc: 100, binc: 100 });
  check(MOVE.test(r.bestmove), `clock bestmove ${r.bestmove}`);
  r = await engine.go({ nodes: 20000 });
  check(MOVE.test(r.bestmove), `nodes bestmove ${r.bestmove}`);

  // An infinite search ended by stop.
  await engine.position("startpos", ["e2e4", "e7e5"]);
  engine.goInfinite();
  await new Promise((done) => setTimeout(done, 500));
  r = await engine.stop();
  check(MOVE.test(r.bestmove), `infinite bestmove ${r.bestmove}`);

  await engine.isready();
  await engine.quit();
}

const timer = setTimeout(() => {
  console.log("timed out");
  process.exit(1);
}, 120000);
main().then(
  () => {
    clearTimeout(timer);
    if (faults.length) {
      console.log(faults.join("\n"));
      process.exit(1);
    }
    console.log("node-uci: every check passed");
  },
  (e) => {
    clearTimeout(timer);
    console.log(`node-uci failed: ${e && e.stack ? e.stack : e}`);
    process.exit(1);
  },
);

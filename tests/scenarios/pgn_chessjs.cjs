// Reads every game of a PGN file with chess.js in its strict mode, as a
// client would, and holds each game against the library's own view: every
// move text equal to its standard algebraic notation (check and mate marks
// included), the termination marker equal to the Result tag, and a mate or
// stalemate on the board equal to that result.
// Usage: node pgn_chessjs.cjs <chess.js package folder> <file.pgn>
// Prints one line per game and exits 1 when any game fails.
'use strict';
const fs = require('fs');
const { Chess } = require(process.argv[2]);

const text = fs.readFileSync(process.argv[3], 'utf8');
const games = text.split(/\n\n(?=\[Event )/).filter((g) => g.trim() !== '');
let failures = 0;
games.forEach((game, index) => {
    const name = `game ${index + 1}`;
    const tag = (key) => {
        const m = game.match(new RegExp(`^\\[${key} "([^"]*)"\\]$`, 'm'));
        return m ? m[1] : null;
    };
    const body = game.split('\n').filter((line) => line !== '' && !line.startsWith('[')).join(' ');
    const tokens = body.split(/\s+/).filter((t) => t !== '');
    const marker = tokens.pop();
    const moves = tokens.filter((t) => !/^\d+\.(\.\.)?$/.test(t));
    // chess.js plays no Fischer Random castling: such a game is left to pgn-extract.
    if (tag('Variant') === 'Chess960' && moves.some((m) => m.startsWith('O-O'))) {
        console.log(`${name}: skipped, chess.js does not castle in Fischer Random`);
        return;
    }
    let bad = 0;
    const fail = (why) => {
        console.log(`${name}: FAIL ${why}`);
        bad++;
        failures++;
    };
    const chess = new Chess();
    try {
        chess.loadPgn(game, { strict: true });
    } catch (e) {
        fail(`chess.js refused it: ${e.message}`);
        return;
    }
    const theirs = chess.history();
    if (theirs.join(' ') !== moves.join(' ')) fail(`moves "${moves.join(' ')}" where chess.js writes "${theirs.join(' ')}"`);
    const result = tag('Result');
    if (marker !== result) fail(`termination marker ${marker} but [Result "${result}"]`);
    let board = null;
    if (chess.isCheckmate()) board = chess.turn() === 'w' ? '0-1' : '1-0';
    else if (chess.isStalemate()) board = '1/2-1/2';
    if (board && result !== board) fail(`[Result "${result}"] but the board says ${board}`);
    if (!board && result === '*' && chess.isGameOver()) fail('the game is over but its result is *');
    if (!bad) console.log(`${name}: ok (${theirs.length} plies, ${result})`);
});
if (games.length === 0) {
    console.log('no game found');
    failures++;
}
process.exit(failures ? 1 : 0);

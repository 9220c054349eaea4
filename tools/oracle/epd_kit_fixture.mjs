// Fixtures of the EPD kit's tests, made with chess.js as the outside oracle.
//
//   cd tools/oracle && npm install && node epd_kit_fixture.mjs ../../tests/data
//
// epd_kit_san.txt: per line a FEN, a tab, then "from-to[promotion]:SAN" items for every legal move
//   (seeded random playouts plus hand-made positions for the kit's rare forms).
// epd_kit_game.txt: one seeded game from the initial position that has castling, en passant, a
//   promotion, checks and a mate: line 1 the moves as coordinates, line 2 as SAN.
// With "check FILE.pgn", reads a PGN file written by the kit and says whether chess.js reads back the
// game's SAN moves and result.
import { Chess } from 'chess.js';
import { sanLineRecorder } from './pgn_common.mjs';
import { readFileSync, writeFileSync } from 'node:fs';

let seed = 0x0e9d417;
function random(n) {
  // xorshift32: the fixture only changes when this script does.
  seed ^= seed << 13; seed >>>= 0;
  seed ^= seed >>> 17;
  seed ^= seed << 5; seed >>>= 0;
  return seed % n;
}

if (process.argv[2] === 'check') {
  const text = readFileSync(process.argv[3], 'utf8');
  const game = readFileSync(process.argv[4], 'utf8').split('\n');
  const chess = new Chess();
  chess.loadPgn(text, { strict: true });
  const got = chess.history().join(' ');
  const ok = got === game[1].trim() && chess.isCheckmate() && text.trimEnd().endsWith(game[2].trim());
  process.stdout.write(ok ? 'chess.js reads the same game\n' : `differs:\n${got}\n${game[1]}\n`);
  process.exit(ok ? 0 : 1);
}

const out = process.argv[2] || '../../tests/data';

const handMade = [
  '4r1k1/8/8/8/8/8/4N3/1N2K3 w - - 0 1',            // the e2 knight is pinned: Nc3 needs no file
  '4k3/8/8/8/8/n7/8/R3K3 w Q - 0 1',                // O-O-O with only b1 attacked
  '4k3/8/8/8/8/8/8/RN2K3 w Q - 0 1',                // no O-O-O: b1 occupied
  'r3k3/8/N7/8/8/8/8/4K3 b q - 0 1',                // ...O-O-O with only b8 attacked
  '8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1',              // exd3 would expose the king on the rank
  '8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1',      // perft position 3
  'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
  'r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1',
  'rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8',
  '4k3/8/8/8/8/Q7/8/Q1Q1K3 w - - 0 1',              // Qa1c3 needs the whole square
  '4k3/8/8/8/2b5/8/1P6/4K3 w - - 0 1',              // a bishop that checks nothing, a pawn that may push two
  '4k3/8/8/8/8/2n5/1P1B4/4K3 w - - 0 1',            // bxc3 and Bxc3 both legal
  '7k/5K2/8/6Q1/8/8/8/8 w - - 0 1',                 // Qg6 stalemates
  '6k1/5ppp/8/8/8/8/8/R3K3 w Q - 0 1',              // Ra8#
  '3k4/1P6/8/8/8/8/8/4K3 w - - 0 1',                // b8=Q+ and b8=R+
  '1r2k3/P7/8/8/8/8/8/4K3 w - - 0 1',               // a8= and axb8= each four times
];

const { lines, record } = sanLineRecorder();
for (const fen of handMade) record(new Chess(fen));
while (lines.length < 300) {
  const chess = new Chess();
  for (let ply = 0; ply < 300 && !chess.isGameOver() && lines.length < 300; ++ply) {
    const moves = chess.moves();
    chess.move(moves[random(moves.length)]);
    if (random(5) === 0) record(chess);
  }
}
writeFileSync(`${out}/epd_kit_san.txt`, lines.join('\n') + '\n');

// A game with every kind of move: random moves, checks and captures preferred, until a mate; kept only
// when it has castled, taken en passant, promoted and given check.
for (;;) {
  const chess = new Chess();
  for (let ply = 0; ply < 400 && !chess.isGameOver(); ++ply) {
    const moves = chess.moves({ verbose: true });
    const mate = moves.find(m => m.san.endsWith('#'));
    const sharp = moves.filter(m => m.san.includes('+') || m.captured || m.promotion || m.san.startsWith('O-'));
    const pool = sharp.length && random(3) === 0 ? sharp : moves;
    chess.move(mate ?? pool[random(pool.length)]);
  }
  const history = chess.history({ verbose: true });
  const has = f => history.some(f);
  if (chess.isCheckmate() && has(m => m.san.startsWith('O-O')) && has(m => m.isEnPassant()) &&
      has(m => m.promotion) && has(m => m.san.endsWith('+'))) {
    const coordinates = history.map(m => `${m.from}${m.to}${m.promotion ?? ''}`).join(' ');
    const san = history.map(m => m.san).join(' ');
    const result = chess.turn() === 'w' ? '0-1' : '1-0';
    writeFileSync(`${out}/epd_kit_game.txt`, `${coordinates}\n${san}\n${result}\n`);
    process.stderr.write(`${lines.length} positions; game of ${history.length} plies, ${result}\n`);
    break;
  }
}

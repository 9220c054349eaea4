// Writes the legal-move fixture: positions reached by random playouts, each with its sorted legal moves
// in coordinate notation, as computed by chess.js (an independent move generator).
//   npm install && node legal_moves.mjs ../../tests/data/oracle_legal_moves.txt
// Line format: "<FEN>|<move> <move> ..." (an empty move list for mate and stalemate).
import { Chess } from 'chess.js';
import { writeFileSync } from 'node:fs';

// Fixed-seed generator (mulberry32), so the fixture is the same on every run.
let seed = 0x7015a4;
function random() {
  seed = (seed + 0x6d2b79f5) >>> 0;
  let t = seed;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}

const starts = [
  'rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1',
  'r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1',
  '8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1',
  'r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1',
  'rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8',
  '4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w - - 0 1',
  'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1',
  'R4Q2/1K1Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNB2R1 w - - 0 1',
];

const wanted = Number(process.argv[3] || 3000);
const lines = [];
const seen = new Set();
function record(chess) {
  const fen = chess.fen().split(' ').slice(0, 4).join(' ');
  if (seen.has(fen)) return;
  seen.add(fen);
  const moves = chess.moves({ verbose: true }).map((m) => m.from + m.to + (m.promotion || ''));
  moves.sort();
  lines.push(fen + '|' + moves.join(' '));
}

let game = 0;
while (lines.length < wanted) {
  const chess = new Chess(starts[game % starts.length]);
  game += 1;
  record(chess);
  for (let ply = 0; ply < 300 && !chess.isGameOver() && lines.length < wanted; ply += 1) {
    const moves = chess.moves();
    chess.move(moves[Math.floor(random() * moves.length)]);
    if (random() < 0.06 || chess.isCheck() || chess.isGameOver()) record(chess);
  }
}
writeFileSync(process.argv[2], lines.join('\n') + '\n');
console.log(`${lines.length} positions from ${game} playouts`);

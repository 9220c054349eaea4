// Writes positions for the evaluation symmetry test ("evtest"): seeded random playouts from the initial
// position, with a position kept every few plies, so openings, middle games and bare endings all occur.
// The outside library only guarantees that every position is a legal one.
//
//   cd tools/oracle && npm install && node eval_fixture.mjs > ../../tests/data/eval_symmetry.epd
//
// Each line: the four FEN fields, then "id" and a name.
import { Chess } from 'chess.js';

let seed = 977;
function random(n) {
  // xorshift32: deterministic, so the fixture only changes when this script does.
  seed ^= seed << 13; seed >>>= 0;
  seed ^= seed >>> 17;
  seed ^= seed << 5; seed >>>= 0;
  return seed % n;
}

// Captures are preferred now and then so that playouts reach sparse endings.
function pick(chess) {
  const moves = chess.moves({ verbose: true });
  if (random(3) === 0) {
    const captures = moves.filter(m => m.captured);
    if (captures.length) return captures[random(captures.length)];
  }
  return moves[random(moves.length)];
}

const wanted = 3000;
const lines = [];
const seen = new Set();
while (lines.length < wanted) {
  const chess = new Chess();
  for (let ply = 0; ply < 400 && !chess.isGameOver(); ++ply) {
    chess.move(pick(chess));
    if (random(6) !== 0) continue;
    const key = chess.fen().split(' ').slice(0, 4).join(' ');
    if (seen.has(key)) continue;
    seen.add(key);
    lines.push(`${key} id p${lines.length + 1}`);
    if (lines.length >= wanted) break;
  }
}
process.stdout.write(lines.join('\n') + '\n');

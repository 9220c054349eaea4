// Writes the analyze-mode fixture: short random games, and for each one a number of half-moves to take
// back, with the FEN chess.js gives after the moves and after taking them back (more than the game
// holds gives the initial position).
//   npm install && node analyze_fixture.mjs ../../tests/data/analyze_oracle.txt
// Line format: "<SAN moves separated by blanks>|<half-moves back>|<FEN after the moves>|<FEN after back>",
// FENs with their four position fields.
import { Chess } from 'chess.js';
import { writeFileSync } from 'node:fs';

let seed = 0xa4a1;
function random() {
  seed = (seed + 0x6d2b79f5) >>> 0;
  let t = seed;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}

const fields = (chess) => chess.fen().split(' ').slice(0, 4).join(' ');
const lines = [];
for (const back of [1, 2, 3, 3, 5, 20]) {
  const chess = new Chess();
  const plies = 5 + Math.floor(random() * 10);
  const moves = [];
  for (let ply = 0; ply < plies && !chess.isGameOver(); ply += 1) {
    const legal = chess.moves();
    moves.push(chess.move(legal[Math.floor(random() * legal.length)]).san);
  }
  const after = fields(chess);
  for (let i = 0; i < back; i += 1) chess.undo();
  lines.push([moves.join(' '), back, after, fields(chess)].join('|'));
}
writeFileSync(process.argv[2], lines.join('\n') + '\n');
console.log(`${lines.length} games`);

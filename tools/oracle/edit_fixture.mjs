// Writes the board-editor fixture: positions reached by random playouts, each with the editor lines a
// front end sends to set it up ("#", White's men, "c", Black's men, "."), and the FEN placement and side
// to move that chess.js gives for it.
//   npm install && node edit_fixture.mjs ../../tests/data/edit_oracle.txt
// Line format: "<placement> <side>|<edit line>,<edit line>,...".
import { Chess } from 'chess.js';
import { writeFileSync } from 'node:fs';

let seed = 0x3d17;
function random() {
  seed = (seed + 0x6d2b79f5) >>> 0;
  let t = seed;
  t = Math.imul(t ^ (t >>> 15), t | 1);
  t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
  return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
}

// One man as an editor word, in the spellings the editor takes: "Pe4", "pe4" and "e4" for a pawn,
// either case for a piece letter.
function word(piece) {
  const letter = random() < 0.5 ? piece.type.toUpperCase() : piece.type;
  if (piece.type === 'p' && random() < 0.4) return piece.square;
  return letter + piece.square;
}

const wanted = Number(process.argv[3] || 24);
const lines = [];
while (lines.length < wanted) {
  const chess = new Chess();
  const plies = 10 + Math.floor(random() * 60) + (lines.length % 2);  // alternate the side to move
  for (let ply = 0; ply < plies && !chess.isGameOver(); ply += 1) {
    const moves = chess.moves();
    chess.move(moves[Math.floor(random() * moves.length)]);
  }
  if (chess.isGameOver()) continue;
  const men = { w: [], b: [] };
  for (const row of chess.board()) for (const piece of row) if (piece) men[piece.color].push(piece);
  for (const side of ['w', 'b']) men[side].sort(() => random() - 0.5);
  const edit = ['#', ...men.w.map(word)];
  // A man put and taken away again leaves its square empty.
  edit.push('Qd5', 'xd5');
  const d5 = chess.get('d5');
  if (d5 && d5.color === 'w') edit.push(word({ ...d5, square: 'd5' }));
  edit.push('c', ...men.b.map(word));
  if (d5 && d5.color === 'b') edit.push(word({ ...d5, square: 'd5' }));
  edit.push('.');
  const fen = chess.fen().split(' ');
  lines.push(fen[0] + ' ' + fen[1] + '|' + edit.join(','));
}
writeFileSync(process.argv[2], lines.join('\n') + '\n');
console.log(`${lines.length} positions`);

// Fixture of the EPD glue's tests, made with chess.js as the outside oracle.
//
//   cd tools/oracle && npm install && node epd_glue_fixture.mjs ../../tests/data
//
// epd_glue_game.txt: the game of epd_kit_game.txt replayed by chess.js; per half-move k (0 = the
//   initial position) a line "k<TAB>the SAN that led here (- for none)<TAB>chess.js's FEN". chess.js
//   writes an en passant square only when a capture there is legal.
import { Chess } from 'chess.js';
import { readFileSync, writeFileSync } from 'node:fs';

const out = process.argv[2] || '../../tests/data';
const game = readFileSync(`${out}/epd_kit_game.txt`, 'utf8').split('\n');
const chess = new Chess();
const lines = [`0\t-\t${chess.fen()}`];
game[1].trim().split(/\s+/).forEach((san, i) => {
  const move = chess.move(san);
  lines.push(`${i + 1}\t${move.san}\t${chess.fen()}`);
});
writeFileSync(`${out}/epd_glue_game.txt`, lines.join('\n') + '\n');

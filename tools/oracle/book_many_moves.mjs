// Writes a PGN file of one-move games, one for every legal move of a position with 218 legal moves, for
// the book test of a root position with more book moves than 200 (the test run itself needs no node):
//
//   cd tools/oracle && npm install && node book_many_moves.mjs > ../../tests/data/book_many_moves.pgn
import { Chess } from 'chess.js';

const fen = 'R6R/3Q4/1Q4Q1/4Q3/2Q4Q/Q4Q2/pp1Q4/kBNN1KB1 w - - 0 1';
const chess = new Chess(fen);
const out = [];
chess.moves().forEach((san, i) => {
  out.push(`[Event "many"]`, `[Site "${i + 1}"]`, `[Result "*"]`, `[FEN "${fen}"]`, `[SetUp "1"]`, '', `1. ${san} *`, '');
});
process.stdout.write(out.join('\n'));

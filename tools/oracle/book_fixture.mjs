// Replays the games of a PGN file with an outside chess library and counts what a book built from it
// must hold, for the book tests (the test run itself needs no node):
//
//   cd tools/oracle && npm install
//   node book_fixture.mjs ../../../shared/data/pgn/twic0920.pgn > ../../tests/data/book_twic0920.txt
//   (npm run book-twic)
//
// Output lines, for each ply limit 60 and 20: "plies <limit> <moves>" (moves played within the limit),
// "distinct <limit> <n>" (distinct pairs of position before the move and move), then for limit 20 the
// moves from the initial position: "first <san> <games> <white won> <black won> <drawn> <unfinished>".
// A position is its first four FEN fields, with the en passant square only when a capture onto it is
// legal (as the book keys hold it).
import { readFileSync } from 'node:fs';
import { Chess } from 'chess.js';
import { splitGames } from './pgn_common.mjs';

function positionOf(chess) {
  const [placement, side, castling, ep] = chess.fen().split(' ');
  let square = '-';
  if (ep !== '-' && chess.moves({ verbose: true }).some(m => m.to === ep && m.piece === 'p' && m.from[0] !== m.to[0]))
    square = ep;
  return `${placement} ${side} ${castling} ${square}`;
}

const file = process.argv[2];
const games = splitGames(readFileSync(file, 'utf8'));
const lines = [];
for (const limit of [60, 20]) {
  let moves = 0;
  const pairs = new Set();
  const first = new Map();
  for (const text of games) {
    const result = (text.match(/\[Result "([^"]*)"\]/) || [])[1] || '*';
    const replay = new Chess();
    replay.loadPgn(text, { strict: false });
    const history = replay.history();
    const chess = new Chess();
    history.slice(0, limit).forEach((san, ply) => {
      pairs.add(positionOf(chess) + '|' + san);
      if (ply === 0) {
        const row = first.get(san) || [0, 0, 0, 0, 0];
        row[0] += 1;
        row[result === '1-0' ? 1 : result === '0-1' ? 2 : result === '1/2-1/2' ? 3 : 4] += 1;
        first.set(san, row);
      }
      chess.move(san);
      moves += 1;
    });
  }
  lines.push(`plies ${limit} ${moves}`, `distinct ${limit} ${pairs.size}`);
  if (limit === 20)
    for (const [san, row] of [...first.entries()].sort()) lines.push(`first ${san} ${row.join(' ')}`);
}
process.stdout.write(lines.join('\n') + '\n');

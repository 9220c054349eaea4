// Writes the SAN of every legal move of a few hundred positions, as an outside chess library sees them,
// for the move-text test. Positions come from seeded random playouts plus a few made by hand for rare
// forms (disambiguation by square, under-promotion with capture, en passant, mates).
//
//   cd tools/oracle && npm install && node san_fixture.mjs > ../../tests/data/san_oracle.txt
//
// Each output line: FEN, a tab, then "from-to[promotion]:SAN" items separated by blanks.
import { Chess } from 'chess.js';
import { sanLineRecorder } from './pgn_common.mjs';

let seed = 20240611;
function random(n) {
  // xorshift32: deterministic, so the fixture only changes when this script does.
  seed ^= seed << 13; seed >>>= 0;
  seed ^= seed >>> 17;
  seed ^= seed << 5; seed >>>= 0;
  return seed % n;
}

const handMade = [
  '8/8/8/7k/8/Q7/8/Q1Q1K3 w - - 0 1',                // Qa1b2 needs the whole square
  '4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1',                // Nbd2 / Nfd2
  '4k3/8/8/R7/8/8/8/R3K3 w - - 0 1',                  // R1a3 / R5a3
  '4k3/8/8/8/8/5N2/8/1N1QK2r w - - 0 1',              // in check from h1: only Ng1 blocks
  '2r1k3/1P6/8/8/8/8/8/4K3 w - - 0 1',                // promotions with and without capture
  'rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3',  // en passant
  '4k3/4P3/4K3/8/8/8/8/8 b - - 0 1',                  // stalemate: no moves
  '6k1/5ppp/8/8/8/8/8/R3K3 w Q - 0 1',                // Ra8#
  'r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1',             // both castlings
  '5k2/8/8/8/8/8/8/4K2R w K - 0 1',                   // O-O+
  '3k4/1P6/8/8/8/8/8/4K3 w - - 0 1',                  // b8=Q+ and b8=R+
  '8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1',                // en passant by Black
];

const { lines, record } = sanLineRecorder();

for (const fen of handMade) record(new Chess(fen));

// Random playouts; every few plies a position is kept, so openings, middle games and endings with
// promotions all appear.
const wanted = 400;
while (lines.length < wanted) {
  const chess = new Chess();
  for (let ply = 0; ply < 300 && !chess.isGameOver(); ++ply) {
    const moves = chess.moves();
    chess.move(moves[random(moves.length)]);
    if (random(7) === 0) record(chess);
    if (lines.length >= wanted) break;
  }
}

process.stdout.write(lines.join('\n') + '\n');

const all = lines.flatMap(l => l.split('\t')[1].split(' ').filter(Boolean).map(i => i.split(':')[1]));
const count = re => all.filter(s => re.test(s)).length;
process.stderr.write(`${lines.length} positions, ${all.length} moves; ` +
  `file ${count(/^[NBRQK][a-h]x?[a-h][1-8]/)}, rank ${count(/^[NBRQK][1-8]x?[a-h][1-8]/)}, ` +
  `square ${count(/^[NBRQK][a-h][1-8]x?[a-h][1-8]/)}, promotions ${count(/=/)}, ` +
  `checks ${count(/\+$/)}, mates ${count(/#$/)}, castles ${count(/^O-O/)}\n`);

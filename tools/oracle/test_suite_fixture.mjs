// Writes the test-suite fixtures: mates in two from the shared mate suite, and mates in one from it and
// from the positions after a mate in two's key and a reply, each with a solution that chess.js proves
// unique (the only mating move; the only move after which every reply allows a mate in one, with no mate
// in one on the board), in both formats of the "test" command.
//   npm install && node test_suite_fixture.mjs ../../../shared/data/epd/mates2000.epd ../../tests/data
// Writes mates.epd (EPD lines with "bm" and one "am" line) and mates.tst (title/setboard/solution/end).
import { Chess } from 'chess.js';
import { readFileSync, writeFileSync } from 'node:fs';

const [source, outDir] = process.argv.slice(2);
const perKind = 4;

function mates(chess) {
  return chess.moves({ verbose: true }).filter((m) => {
    chess.move(m);
    const mate = chess.isCheckmate();
    chess.undo();
    return mate;
  });
}

// Keys of a mate in two: every reply leaves a mate in one (a move that mates at once is no key here).
function mateInTwoKeys(chess) {
  return chess.moves({ verbose: true }).filter((m) => {
    chess.move(m);
    let forced = !chess.isGameOver();
    for (const reply of forced ? chess.moves({ verbose: true }) : []) {
      chess.move(reply);
      forced = mates(chess).length > 0;
      chess.undo();
      if (!forced) break;
    }
    chess.undo();
    return forced;
  });
}

// Positions the engine's set-up takes: at most eight pawns and sixteen men a side, promoted men within
// the missing pawns, no pawn on the first or last rank.
function plausible(chess) {
  for (const colour of ['w', 'b']) {
    const count = { p: 0, n: 0, b: 0, r: 0, q: 0, k: 0 };
    for (const row of chess.board()) for (const man of row) if (man && man.color === colour) count[man.type] += 1;
    const extra = Math.max(0, count.n - 2) + Math.max(0, count.b - 2) + Math.max(0, count.r - 2) + Math.max(0, count.q - 1);
    if (count.k !== 1 || count.p + extra > 8) return false;
  }
  return !/[pP]/.test(chess.fen().split(' ')[0].split('/')[0] + chess.fen().split(' ')[0].split('/')[7]);
}

const ones = [];
const twos = [];
for (const line of readFileSync(source, 'utf8').split('\n')) {
  const match = line.match(/^(\S+ [wb] \S+ \S+) bm #([12]);/);
  if (!match || (match[2] === '1' ? ones : twos).length >= perKind) continue;
  const fen = match[1];
  let chess;
  try {
    chess = new Chess(fen + ' 0 1');
  } catch {
    continue;
  }
  if (!plausible(chess)) continue;
  const inOne = mates(chess);
  if (match[2] === '1') {
    if (inOne.length === 1) ones.push({ fen, san: inOne[0].san, all: chess.moves() });
  } else if (inOne.length === 0) {
    const keys = mateInTwoKeys(chess);
    if (keys.length === 1) twos.push({ fen, san: keys[0].san, all: chess.moves() });
  }
}
// More mates in one: after a mate in two's key and a reply, with one mating move left.
for (const two of twos) {
  const chess = new Chess(two.fen + ' 0 1');
  chess.move(two.san);
  for (const reply of chess.moves()) {
    if (ones.length >= perKind) break;
    chess.move(reply);
    const inOne = mates(chess);
    const fen = chess.fen().split(' ').slice(0, 4).join(' ');
    if (inOne.length === 1 && plausible(chess) && !ones.some((p) => p.fen === fen))
      ones.push({ fen, san: inOne[0].san, all: chess.moves() });
    chess.undo();
  }
}
if (ones.length < perKind || twos.length < perKind) throw new Error('not enough unique mates in ' + source);

const epd = [];
const tst = ['title mates in one and two, each with one solution', 'sd 5'];
ones.forEach((p, i) => {
  epd.push(`${p.fen} bm ${p.san}; id "mate1.${i + 1}";`);
  tst.push(`setboard ${p.fen}`, `solution ${p.san}`);
});
twos.forEach((p, i) => {
  epd.push(`${p.fen} bm ${p.san}; id "mate2.${i + 1}";`);
  tst.push(`setboard ${p.fen}`, `solution ${p.san}`);
});
// A move to avoid: any move but the only mate of the first mate in one.
const avoid = ones[0].all.find((san) => san !== ones[0].san);
epd.push(`${ones[0].fen} am ${avoid}; id "avoid.1";`);
// The same position again: as a move to avoid (right), as the move to play (wrong); then a solution that
// is no legal move at all (wrong).
tst.push(`setboard ${ones[0].fen}`, `solution ${avoid}?`, `solution ${avoid}`, 'solution Zz9', 'end',
         'title never reached');
writeFileSync(`${outDir}/mates.epd`, epd.join('\n') + '\n');
writeFileSync(`${outDir}/mates.tst`, tst.join('\n') + '\n');
console.log(`${ones.length} mates in one, ${twos.length} mates in two`);

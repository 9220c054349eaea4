// Replays every game of PGN files with an outside chess library and writes the final position of each,
// for the PGN reader tests (the test run itself needs no node).
//
//   cd tools/oracle && npm install
//   node pgn_fixture.mjs ../../../shared/data/pgn/twic0920.pgn > ../../tests/data/pgn_twic0920_final.txt
//   node pgn_fixture.mjs ../../../shared/data/pgn/parser-tests/*.pgn > ../../tests/data/pgn_parser_tests_final.txt
//   node pgn_fixture.mjs ../../tests/data/annotate/*.can ../../tests/data/annotate/games.pgn \
//     ../../tests/data/annotate/short.pgn > ../../tests/data/annotate/can_final.txt
//   node pgn_fixture.mjs ../../tests/data/savegame/*.pgn > ../../tests/data/savegame/final.txt
//   (npm run pgn-final does all four; with several files each line starts with the file's base name)
//
// Each output line: [file name, tab,] game number (from 1), tab, half-moves played, tab, the first four
// FEN fields of the final position; or "error" and the library's message instead of the last two.
// Games are split where a tag line follows movetext, as PGN lays them out. A game the library refuses
// is tried again without its brace comments (the library refuses two comments in a row; such lines say
// "uncommented" after the FEN), then with comments, variations, glyphs and escape lines all taken out (it
// also rejects a few other legal layouts, such as a variation right after a comment: "stripped").
import { readFileSync } from 'node:fs';
import { basename } from 'node:path';
import { Chess } from 'chess.js';
import { splitGames } from './pgn_common.mjs';

// The movetext without comments, variations, glyphs and escape lines; of the tags only FEN and SetUp
// stay (the library also refuses escaped quotes in tag values).
function stripped(game) {
  const lines = game.split('\n').filter(l => !l.startsWith('%'));
  const tags = lines.filter(l => /^\s*\[(FEN|SetUp) /.test(l));
  const body = lines.filter(l => !l.trimStart().startsWith('[')).join('\n');
  let text = '';
  for (let i = 0; i < body.length; ++i) {
    if (body[i] === '{') {
      while (i < body.length && body[i] !== '}') ++i;
      text += ' ';
    } else if (body[i] === ';') {
      while (i < body.length && body[i] !== '\n') ++i;
      text += '\n';
    } else {
      text += body[i];
    }
  }
  let prev;
  do {
    prev = text;
    text = text.replace(/\([^()]*\)/g, ' ');
  } while (text !== prev);
  text = text.replace(/\$\d+/g, ' ');
  return tags.join('\n') + '\n\n' + text;
}

// Only the brace comments taken out: the library refuses two comments in a row, which PGN allows.
function uncommented(game) {
  return game.replace(/\{[^}]*\}/g, ' ');
}

function replay(game) {
  const chess = new Chess();
  chess.loadPgn(game, { strict: false });
  return `${chess.history().length}\t${chess.fen().split(' ').slice(0, 4).join(' ')}`;
}

const files = process.argv.slice(2);
const out = [];
for (const file of files) {
  const prefix = files.length > 1 ? basename(file) + '\t' : '';
  splitGames(readFileSync(file, 'utf8')).forEach((game, i) => {
    try {
      out.push(`${prefix}${i + 1}\t${replay(game)}`);
    } catch (e) {
      try {
        out.push(`${prefix}${i + 1}\t${replay(uncommented(game))}\tuncommented`);
      } catch (e1) {
        try {
          out.push(`${prefix}${i + 1}\t${replay(stripped(game))}\tstripped`);
        } catch (e2) {
          out.push(`${prefix}${i + 1}\terror\t${String(e2.message).split('\n')[0]}`);
        }
      }
    }
  });
}
process.stdout.write(out.join('\n') + '\n');

// Helpers the oracle scripts share.

// The games of a PGN text, each as its lines: a game ends where a tag line follows movetext.
export function splitGames(text) {
  const games = [];
  let current = [];
  let inMovetext = false;
  for (const line of text.replace(/^\uFEFF/, '').split(/\r?\n/)) {
    const isTag = line.trimStart().startsWith('[');
    if (isTag && inMovetext) {
      games.push(current.join('\n'));
      current = [];
      inMovetext = false;
    }
    if (!isTag && line.trim() !== '' && !line.startsWith('%')) inMovetext = true;
    current.push(line);
  }
  if (current.some(l => l.trim() !== '')) games.push(current.join('\n'));
  return games;
}

// Lines "FEN<tab>from-to[promotion]:SAN ..." of the positions given to record, each position (its first
// four FEN fields) once.
export function sanLineRecorder() {
  const lines = [];
  const seen = new Set();
  function record(chess) {
    const fen = chess.fen();
    const key = fen.split(' ').slice(0, 4).join(' ');
    if (seen.has(key)) return;
    seen.add(key);
    const items = chess.moves({ verbose: true }).map(m => `${m.from}${m.to}${m.promotion ?? ''}:${m.san}`);
    lines.push(`${fen}\t${items.join(' ')}`);
  }
  return { lines, record };
}

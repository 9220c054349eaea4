#include "main/annotate.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/game_state.h"
#include "board/notation.h"
#include "board/output.h"
#include "board/pgn_reader.h"
#include "board/position.h"
#include "board/setup.h"
#include "main/game_history.h"
#include "main/game_records.h"
#include "main/interpreter.h"
#include "platform/file.h"
#include "search/search.h"
#include "search/search_state.h"
#include "search/transref.h"

namespace tolvak {

namespace {

enum class Format { kPgn, kHtml, kLatex };

// An integer at the front of text; fallback when there is none or it does not fit an int.
int LeadingInt(const char* text, int fallback, const char** end = nullptr) {
  errno = 0;
  char* stop = nullptr;
  long long v = std::strtoll(text, &stop, 10);
  if (end) *end = stop;
  if (stop == text || errno == ERANGE || v < INT_MIN || v > INT_MAX) return fallback;
  return static_cast<int>(v);
}

// A real number times scale, rounded to the nearest integer and kept within the int range.
int ScaledRound(const char* text, double scale) {
  double v = std::strtod(text, nullptr) * scale;
  if (!std::isfinite(v)) v = 0;
  if (v > INT_MAX / 2) v = INT_MAX / 2;
  if (v < INT_MIN / 2) v = INT_MIN / 2;
  return static_cast<int>(std::lround(v));
}

std::string EscapePgn(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p == '"' || *p == '\\') out += '\\';
    out += *p;
  }
  return out;
}

struct Result {
  int value;
  PrincipalVariation line;
};

// Everything the command keeps from its arguments.
struct Job {
  Format format = Format::kPgn;
  std::string colour;  // a colour code of at most two characters, or a player name
  bool player = false;
  int first = 1, last = 999;
  int margin = 0;
  int time = 0;
  int nmoves = 1;
  const char* line_end = "";
  std::FILE* in = nullptr;
  std::FILE* out = nullptr;
  int saved_swindle = 0;
  int saved_depth = 0;
};

// Text of the game's tags as the output format needs it.
std::string TagText(const Job& job, const char* value) {
  switch (job.format) {
    case Format::kHtml: return EscapeHtml(value);
    case Format::kLatex: return EscapeLatex(value);
    default: return EscapePgn(value);
  }
}

const char* SideText(const Job& job) {
  if (job.colour == "bw" || job.colour == "wb") return "annotating both black and white moves.";
  if (job.colour.find('b') != std::string::npos) return "annotating only black moves.";
  if (job.colour.find('w') != std::string::npos) return "annotating only white moves.";
  return nullptr;
}

void WriteGameHeader(const Job& job) {
  std::FILE* out = job.out;
  const char* le = job.line_end;
  if (job.format == Format::kLatex) {
    std::fprintf(out, "\\textbf{\\sc %s %s -- %s %s}%s\n", TagText(job, PgnWhite).c_str(),
                 TagText(job, PgnWhiteElo).c_str(), TagText(job, PgnBlack).c_str(), TagText(job, PgnBlackElo).c_str(),
                 le);
    std::fprintf(out, "{\\em %s, %s}%s\n", TagText(job, PgnSite).c_str(), TagText(job, PgnDate).c_str(), le);
    std::fprintf(out, "{\\small %s, Round: %s}%s\n", TagText(job, PgnEvent).c_str(), TagText(job, PgnRound).c_str(),
                 le);
    std::fprintf(out, "\\begin{mainline}{%s}{Tolvak v%s}\n", TagText(job, GameResult).c_str(), Version);
    return;
  }
  const std::pair<const char*, const char*> tags[] = {
      {"Event", PgnEvent}, {"Site", PgnSite},   {"Date", PgnDate},         {"Round", PgnRound},
      {"White", PgnWhite}, {"WhiteElo", PgnWhiteElo}, {"Black", PgnBlack}, {"BlackElo", PgnBlackElo},
      {"Result", GameResult}};
  for (const auto& [name, value] : tags) std::fprintf(out, "[%s \"%s\"]%s\n", name, TagText(job, value).c_str(), le);
  // A game that began from its own position says so, or the copy would not replay (PGN copy only).
  if (job.format == Format::kPgn && InitialPositionText[0])
    std::fprintf(out, "[SetUp \"1\"]\n[FEN \"%s\"]\n", FenTagText(InitialPositionText).c_str());
  std::fprintf(out, "[Annotator \"Tolvak v%s\"]%s\n", Version, le);
  if (job.player) {
    std::string name = job.format == Format::kHtml ? EscapeHtml(job.colour.c_str()) : job.colour;
    std::fprintf(out, "{annotating for player %s}%s\n", name.c_str(), le);
  } else if (const char* side = SideText(job)) {
    std::fprintf(out, "{%s}%s\n", side, le);
  }
  std::fprintf(out, "{using a scoring margin of %s pawns.}%s\n", FormatScore(job.margin, 1), le);
  std::fprintf(out, "{search time limit is %s}%s\n%s\n", FormatElapsedTime(static_cast<std::uint32_t>(job.time)), le,
               le);
}

// The game's own closing lines; the document end follows once, when the file is finished.
void WriteGameEnd(const Job& job, SearchBlock* root) {
  std::FILE* out = job.out;
  const char* le = job.line_end;
  std::fprintf(out, "\n       %s %s\n", job.format == Format::kPgn ? GameResult : TagText(job, GameResult).c_str(),
               le);
  if (job.format == Format::kHtml) {
    std::fprintf(out, "%s\n", le);
  } else if (job.format == Format::kLatex) {
    WriteAnnotateLatexBoard(out, root, WhiteToMove);
    std::fputs("\\end{mainline}\n", out);
    std::fputs("\\begin{flushright}{\\small ", out);
    if (job.player) {
      std::fprintf(out, "annotating for player %s%s\n", EscapeLatex(job.colour.c_str()).c_str(), le);
    } else if (const char* side = SideText(job)) {
      std::fprintf(out, "%s%s\n", side, le);
    }
    std::fprintf(out, "using a scoring margin of %s pawns.%s\n", FormatScore(job.margin, 1), le);
    std::fprintf(out, "search time limit is %s%s\n", FormatElapsedTime(static_cast<std::uint32_t>(job.time)), le);
    std::fputs(" } \\end{flushright}\n\n", out);
  }
}

// A game given up after its header: the LaTeX main line that the header opened is closed, so that the
// document stays balanced.
void EndGameEarly(const Job& job) {
  if (job.format == Format::kLatex) std::fputs("\\end{mainline}\n", job.out);
}

// Closes both files (the output with its document end) and puts the settings back.
void Finish(Job& job) {
  if (job.out) {
    if (job.format == Format::kHtml) WriteAnnotateHtmlFooter(job.out);
    if (job.format == Format::kLatex) WriteAnnotateLatexFooter(job.out);
    std::fclose(job.out);
  }
  if (job.in) std::fclose(job.in);
  job.out = job.in = nullptr;
  SearchTimeLimit = 0;
  SearchDepthLimit = job.saved_depth;
  AnnotateActive = 0;
  SwindleMode = job.saved_swindle;
}

// One annotation search on the game position: the state of ply 0 goes to ply 1 first, the hash tables
// are cleared. The value, and the line in the root block's pv[0].
int Search(int wtm, int root_list_ready) {
  SearchBlock* root = SearchBlocks[0];
  root->position_state[1] = root->position_state[0];
  ClearHashTables();
  return IterativeDeepening(wtm, 4, root_list_ready);
}

void RemoveRootMove(Move move) {
  for (int i = 0; i < RootMoveCount; ++i) {
    if (RootMoves[i].move != move) continue;
    for (int j = i; j + 1 < RootMoveCount; ++j) RootMoves[j] = RootMoves[j + 1];
    --RootMoveCount;
    return;
  }
}

void WriteVariation(const Job& job, SearchBlock* root, int wtm, const Result& r) {
  std::FILE* out = job.out;
  const int html = job.format == Format::kHtml, latex = job.format == Format::kLatex;
  if (latex)
    std::fprintf(out, "   \\begin{variation}\\{%d:%s\\}", r.line.pathd, FormatScore(r.value, wtm));
  else
    std::fprintf(out, "                ({%d:%s}", r.line.pathd, FormatScore(r.value, wtm));
  std::fprintf(out, " %s", FormatVariationText(root, wtm, r.line));
  if (latex)
    std::fprintf(out, " %s\n   \\end{variation}\n", ScoreToAnnotationSymbol(r.value, wtm, html, latex));
  else
    std::fprintf(out, " %s)%s\n", ScoreToAnnotationSymbol(r.value, wtm, html, latex), job.line_end);
}

}  // namespace

std::string EscapeHtml(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    switch (*p) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += *p;
    }
  }
  return out;
}

std::string EscapeLatex(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    switch (*p) {
      case '_': case '&': case '#': case '%': case '$': case '{': case '}':
        out += '\\';
        out += *p;
        break;
      case '~': out += "\\textasciitilde{}"; break;
      case '^': out += "\\textasciicircum{}"; break;
      case '\\': out += "\\textbackslash{}"; break;
      default: out += *p;
    }
  }
  return out;
}

const char* ScoreToAnnotationSymbol(int score, int wtm, int html, int latex) {
  const int s = wtm ? score : -score;
  struct Row {
    const char *pgn, *html, *latex;
  };
  static constexpr Row rows[] = {{"$18", "+-", "\\wdecisive"},  {"$16", "+/-", "\\wupperhand"},
                                 {"$14", "+=", "\\wbetter"},    {"$19", "-+", "\\bdecisive"},
                                 {"$17", "-/+", "\\bupperhand"}, {"$15", "=+", "\\bbetter"},
                                 {"$10", "=", "\\equal"}};
  int row = 6;
  if (s > 150)
    row = 0;
  else if (s > 70)
    row = 1;
  else if (s > 30)
    row = 2;
  else if (s < -150)
    row = 3;
  else if (s < -70)
    row = 4;
  else if (s < -30)
    row = 5;
  if (latex) return rows[row].latex;
  return html ? rows[row].html : rows[row].pgn;
}

const char* FormatVariationText(SearchBlock* block, int wtm, const PrincipalVariation& variation) {
  static std::string text;
  text.clear();
  const bool numbers = (DisplayOptions & kDisplayMoveNumbers) != 0;
  int n = MoveNumber;
  char piece[32];
  if (numbers) {
    std::snprintf(piece, sizeof piece, " %d.", n);
    text += piece;
    if (!wtm) text += " ...";
  }
  block->position_state[1] = block->position_state[0];
  int side = wtm;
  int made = 0;
  for (int ply = 1; ply <= variation.pathl && ply < 64; ++ply) {
    const Move move = variation.path[ply];
    if (!MoveIsLegal(block, ply, side, move)) break;
    text += ' ';
    text += MoveToSan(block, move, ply, side);
    MakeMove(block, ply, move, side);
    ++made;
    side ^= 1;
    if (side) ++n;
    if (numbers && side && ply < variation.pathl) {
      std::snprintf(piece, sizeof piece, " %d.", n);
      text += piece;
    }
  }
  for (int ply = made; ply >= 1; --ply) {
    side ^= 1;
    UnmakeMove(block, ply, variation.path[ply], side);
  }
  return text.c_str();
}

void WriteAnnotateHtmlHeader(std::FILE* out, const char* title) {
  std::fputs("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"\n", out);
  std::fputs("          \"http://www.w3.org/TR/REC-html40/loose.dtd\">\n", out);
  std::fputs("<HTML>\n", out);
  std::fprintf(out, "<HEAD><TITLE>%s</TITLE>\n", EscapeHtml(title).c_str());
  std::fputs("<LINK rev=\"made\" href=\"mailto:tolvak@localhost\"></HEAD>\n", out);
  std::fputs("<BODY BGColor=\"#ffffff\" text=\"#000000\" link=\"#0000ee\" vlink=\"#551a8b\">\n", out);
}

void WriteAnnotateLatexHeader(std::FILE* out) {
  static constexpr const char* kLines[] = {
      "\\documentclass[12pt,twocolumn]{article}\n",
      "% This is a LaTeX file generated by Tolvak \n",
      "% You must have the \"chess12\" package to typeset this file.\n",
      "\n",
      "\\usepackage{times}\n",
      "\\usepackage{a4wide}\n",
      "\\usepackage{chess}\n",
      "\\usepackage{bdfchess}\n",
      "\\usepackage[T1]{fontenc}\n",
      "\n",
      "\\setlength{\\columnsep}{7mm}\n",
      "\\setlength{\\parindent}{0pt}\n",
      "\n",
      "% Macros for variations and diagrams:\n",
      "\\newenvironment{mainline}[2]{\\bf\\newcommand{\\result}{#1}%\n",
      "\\newcommand{\\commentator}{#2}\\begin{chess}}%\n",
      "{\\end{chess}\\finito{\\result}{\\commentator}}\n",
      "\\newenvironment{variation}{[\\begingroup\\rm\\ignorespaces}%\n",
      "{\\endgroup]\\ignorespaces\\newline}\n",
      "\\newcommand{\\finito}[2]{{\\bf\\hfill#1\\hfill[#2]\\par}}\n",
      "\\setlength{\\parindent}{0pt}\n",
      "\\newenvironment{diagram}{\\begin{nochess}}{$$\\showboard$$\\end{nochess}}\n",
      "\n\n\\begin{document}\n\n",
  };
  for (const char* line : kLines) std::fputs(line, out);
}

void WriteAnnotateHtmlBoard(std::FILE* out, SearchBlock* block, int wtm) {
  static constexpr const char* kCodes[13] = {"bk", "bq", "br", "bb", "bn", "bp", "sq",
                                             "wp", "wn", "wb", "wr", "wq", "wk"};
  static constexpr const char* kAlt[13] = {"*K", "*Q", "*R", "*B", "*N", "*P", " ", "P", "N", "B", "R", "Q", "K"};
  std::fputs("<br>\n", out);
  std::fputs("<TABLE Border=1 CellSpacing=0 CellPadding=0>\n\n", out);
  for (int rank = 7; rank >= 0; --rank) {
    std::fputs("<TR>\n", out);
    for (int file = 0; file < 8; ++file) {
      const int code = block->pos.board[rank * 8 + file] + 6;
      const char* shade = (rank + file) % 2 ? "w" : "b";
      std::fprintf(out, "<TD><IMG ALT=\"%s\" SRC=\"bitmaps/%s%s.gif\"></TD>\n", kAlt[code], shade, kCodes[code]);
    }
    std::fputs("</TR>\n\n", out);
  }
  std::fputs("</TABLE>\n", out);
  std::fputs(wtm ? "<H2>White to move.</H2>\n" : "<H2>Black to move.</H2>\n", out);
  std::fputs("<BR>\n", out);
}

void WriteAnnotateLatexBoard(std::FILE* out, SearchBlock* block, int wtm) {
  static constexpr char kLetters[] = "kqrbnp PNBRQK";
  std::fputs("\\begin{diagram}\n\\board\n", out);
  for (int rank = 7; rank >= 0; --rank) {
    std::fputs("   {", out);
    for (int file = 0; file < 8; ++file) {
      const int code = block->pos.board[rank * 8 + file];
      char c = kLetters[code + 6];
      if (code == 0) c = (rank + file) % 2 ? ' ' : '*';
      std::fputc(c, out);
    }
    std::fputs("}\n", out);
  }
  std::fputs("\\end{diagram}\n", out);
  std::fputs("\\begin{center} \\begin{nochess}\n  {\\small ", out);
  std::fputs(wtm ? "White to move.\n" : "Black to move.\n", out);
  std::fputs("}\n \\end{nochess}\\end{center} \n\n", out);
  std::fputs("\n", out);
}

void WriteAnnotateHtmlFooter(std::FILE* out) {
  std::fputs("</BODY>\n", out);
  std::fputs("</HTML>\n", out);
}

void WriteAnnotateLatexFooter(std::FILE* out) { std::fputs("\\end{document}\n", out); }

int CommandAnnotate(SearchBlock*) {
  if (Thinking || Pondering) return kRefused;
  AnnotateGame();
  return kDone;
}

namespace {

// Start, steps 1 to 6: the arguments, the two files and the document head. false (after its message)
// when the command goes no further.
bool OpenJob(Job& job) {
  static char words[kMaxArgs][kArgSize];
  char line[kCommandLineSize];
  std::snprintf(line, sizeof line, "%s", CommandLine);
  const int count = TokenizeLine(line, words, " \t;");
  if (count < 6) {
    std::printf("usage: annotate <file> <color> <moves> <margin> <time> [nmoves]\n");
    std::fflush(stdout);
    return false;
  }
  if (std::strcmp(words[0], "annotateh") == 0) job.format = Format::kHtml;
  if (std::strcmp(words[0], "annotatet") == 0) job.format = Format::kLatex;
  job.line_end = job.format == Format::kHtml ? "<br>" : job.format == Format::kLatex ? "\\\\" : "";
  job.in = OpenRegularFile(words[1]);
  if (!job.in) {
    Print(kDisplayAlways, "unable to open %s for input\n", words[1]);
    return false;
  }
  const char* suffix = job.format == Format::kHtml ? ".html" : job.format == Format::kLatex ? ".tex" : ".can";
  const std::string output_name = std::string(words[1]) + suffix;
  job.out = std::fopen(output_name.c_str(), "w");
  if (!job.out) {
    Print(kDisplayAlways, "unable to open %s for output\n", output_name.c_str());
    std::fclose(job.in);
    job.in = nullptr;
    return false;
  }
  if (job.format == Format::kHtml) WriteAnnotateHtmlHeader(job.out, output_name.c_str());
  if (job.format == Format::kLatex) WriteAnnotateLatexHeader(job.out);
  job.colour = words[2];
  job.player = job.colour.size() > 2;
  // Move range: "first-last" or "first" (to 999); a bound that is no number keeps its default.
  const char* end = nullptr;
  job.first = LeadingInt(words[3], 1, &end);
  if (std::strchr(words[3], '-')) {
    const char* dash = std::strchr(end && *end == '-' ? end : words[3], '-');
    job.last = LeadingInt(dash + 1, 999);
  }
  job.margin = ScaledRound(words[4], PieceValues[kPawn][kWhite]);
  job.time = ScaledRound(words[5], 100);
  job.nmoves = count > 6 ? LeadingInt(words[6], 1) : 1;
  return true;
}

// Each game, step 3: 0 black, 1 white, 2 both; -1 (after its message) when the colour code is bad or
// the player name is in neither name tag.
int SideToAnnotate(const Job& job) {
  if (job.player) {
    if (std::strstr(PgnWhite, job.colour.c_str())) return 1;
    if (std::strstr(PgnBlack, job.colour.c_str())) return 0;
    Print(kDisplayAlways, "Player name doesn't match any PGN name tag, retry\n");
    return -1;
  }
  if (job.colour == "w") return 1;
  if (job.colour == "b") return 0;
  if (job.colour == "wb" || job.colour == "bw") return 2;
  Print(kDisplayAlways, "invalid color specification, retry\n");
  return -1;
}

// What the searches of one main-line move found: the best moves in the order found, of which the first
// `kept` are shown as alternatives (a last one within the margin of the played move is not), and the
// played move's own value and line.
struct MoveSearches {
  std::vector<Result> found;
  std::size_t kept = 0;
  Result played{-999999, {}};
};

// Each move, step 5: the best-move searches, then the played move alone when they did not reach it.
void SearchMainLineMove(const Job& job, int wtm, Move move, MoveSearches& searches) {
  SearchBlock* root = SearchBlocks[0];
  const int best_searches = job.nmoves < 0 ? -job.nmoves : job.nmoves;
  Thinking = 1;
  LastPV.pathl = LastPV.pathd = 0;
  root->position_state[1] = root->position_state[0];
  BuildRootMoveList(wtm);
  SearchTimeLimit = job.time;
  SearchDepthLimit = job.saved_depth;
  bool played_found = false;
  for (int i = 0; best_searches >= 1; ++i) {
    Print(kDisplayAlways, "\n              Searching all legal moves.");
    Print(kDisplayAlways, "----------------------------------\n");
    Result r;
    r.value = Search(wtm, 1);
    r.line = root->pv[0];
    searches.found.push_back(r);
    const Move first_move = r.line.path[1];
    if (first_move == move) {
      searches.played = r;
      played_found = true;
    }
    RemoveRootMove(first_move);
    searches.kept = searches.found.size();
    if (RootMoveCount == 0) break;
    if (job.margin >= 0 && job.nmoves > 0 && played_found && job.margin + searches.played.value > r.value) {
      searches.kept = searches.found.size() - 1;
      break;
    }
    if (i + 1 >= best_searches) break;
    SearchTimeLimit = 3 * job.time;
    SearchDepthLimit = searches.found[0].line.pathd;
  }
  if (!played_found) {
    Print(kDisplayAlways, "\n              Searching only the move played in game.");
    Print(kDisplayAlways, "--------------------\n");
    RootMoveCount = 1;
    RootMoves[0] = RootMove{0, move, 0};
    SearchOnlyMove = move;
    const int depth = searches.found.empty() ? job.saved_depth : searches.found[0].line.pathd;
    SearchDepthLimit = depth;
    SearchTimeLimit = depth == job.saved_depth ? job.time : 3 * job.time;
    searches.played.value = Search(wtm, 1);
    searches.played.line = root->pv[0];
    SearchOnlyMove = 0;
  }
  SearchDepthLimit = job.saved_depth;
  SearchTimeLimit = job.time;
  Thinking = 0;
}

// Each move, step 6: whether the played move falls short of the best by more than the margin.
bool WorthAnnotating(const Job& job, const MoveSearches& searches) {
  const Result& played = searches.played;
  if (played.line.pathd <= 1 || played.line.pathl <= 0) return false;
  // nmoves 0: the played move alone, with nothing to compare; only a negative margin shows it.
  if (searches.found.empty()) return job.margin < 0;
  const Result& best = searches.found[0];
  if (job.margin + played.value >= best.value) return false;
  return !(best.line.path[1] == played.line.path[1] && job.margin >= 0 && job.nmoves == 1);
}

// Each move, step 7: the diagram, the played move's line and the best moves' lines.
void WriteAnnotation(const Job& job, int wtm, Move move, const MoveSearches& searches, bool& line_open) {
  SearchBlock* root = SearchBlocks[0];
  if (wtm) {
    std::fprintf(job.out, "%s\n", job.line_end);
    line_open = true;
  } else {
    line_open = false;
  }
  if (job.format == Format::kHtml) WriteAnnotateHtmlBoard(job.out, root, wtm);
  if (job.format == Format::kLatex) WriteAnnotateLatexBoard(job.out, root, wtm);
  WriteVariation(job, root, wtm, searches.played);
  for (std::size_t i = 0; i < searches.kept; ++i)
    if (searches.found[i].line.path[1] != move) WriteVariation(job, root, wtm, searches.found[i]);
  if (job.format == Format::kHtml) std::fputs("<br>\n", job.out);
}

// Each move, step 9: the moves named in the game's comments and variations, each searched alone in the
// position before the main-line move. Returns the first item after them.
int SearchSuggestedMoves(const Job& job, int wtm, const MoveSearches& searches, bool& line_open) {
  SearchBlock* root = SearchBlocks[0];
  int item = ReadPGNItem(job.in, 1);
  for (; item == kPgnSuggestion; item = ReadPGNItem(job.in, 1)) {
    const int suggested = ParsePGNMoveToken(root, CommandLine, 0, wtm);
    if (suggested <= 0) continue;
    Thinking = 1;
    Print(kDisplayAlways, "\n              Searching only the move suggested.");
    Print(kDisplayAlways, "--------------------\n");
    SearchOnlyMove = static_cast<Move>(suggested);
    SearchTimeLimit = 3 * job.time;
    SearchDepthLimit = searches.found.empty() ? job.saved_depth : searches.found[0].line.pathd;
    const int v = Search(wtm, 0);
    SearchDepthLimit = job.saved_depth;
    SearchTimeLimit = job.time;
    SearchOnlyMove = 0;
    Thinking = 0;
    const PrincipalVariation& pv = root->pv[0];
    if (pv.pathd <= 1 || pv.pathl <= 0) continue;
    if (wtm && !line_open) {
      std::fprintf(job.out, "%s\n", job.line_end);
      line_open = true;
    }
    std::fprintf(job.out, "                ({suggested %d:%s}", pv.pathd, FormatScore(v, wtm));
    root->position_state[1] = root->position_state[0];
    int side = wtm, made = 0;
    for (int ply = 1; ply <= pv.pathl && ply < 64; ++ply) {
      if (!MoveIsLegal(root, ply, side, pv.path[ply])) break;
      std::fprintf(job.out, " %s", MoveToSan(root, pv.path[ply], ply, side));
      MakeMove(root, ply, pv.path[ply], side);
      ++made;
      side ^= 1;
    }
    for (int ply = made; ply >= 1; --ply) {
      side ^= 1;
      UnmakeMove(root, ply, pv.path[ply], side);
    }
    std::fprintf(job.out, " %s)%s\n",
                 ScoreToAnnotationSymbol(v, wtm, job.format == Format::kHtml, job.format == Format::kLatex),
                 job.line_end);
  }
  return item;
}

// The main line of one game, from the move token in CommandLine (item). Returns the item that ended
// it: a tag of the next game or the end of the file.
int AnnotateMainLine(const Job& job, int side_to_annotate, int item) {
  SearchBlock* root = SearchBlocks[0];
  bool line_open = false;  // the output line of a White move was ended early
  while (item == kPgnMove) {
    // 1. The move; a result, "exit" or a move that cannot be read ends the game.
    std::fflush(job.out);
    const int wtm = WhiteToMove;
    const int parsed = ParsePGNMoveToken(root, CommandLine, 0, wtm);
    if (parsed <= 0) {
      // The rest of a game after a move that cannot be read belongs to no position we have.
      if (parsed == 0 && !PgnResultToken(CommandLine)) {
        ReportIllegalPgnToken(MoveNumber, CommandLine);
        return SkipToNextGame(job.in);
      }
      return ReadPGNItem(job.in, 0);
    }
    const Move move = static_cast<Move>(parsed);

    // 2-3. Its text to the history, the console and the copy.
    char text[16];
    std::snprintf(text, sizeof text, "%s", MoveToSan(root, move, 0, wtm));
    WriteHistorySlot(HistoryFile, HistorySlotIndex(MoveNumber, wtm), text);
    Print(kDisplayAlways, "%s(%d): %s\n", wtm ? "White" : "Black", MoveNumber, text);
    if (wtm)
      std::fprintf(job.out, "%3d.%8s", MoveNumber, text);
    else if (!line_open)
      std::fprintf(job.out, "%8s\n", text);
    else
      std::fprintf(job.out, "%3d.%s%8s\n", MoveNumber, "     ...", text);

    // 4-7. Within the range and for the chosen side: search, decide, annotate.
    MoveSearches searches;
    const bool chosen = job.first <= MoveNumber && MoveNumber <= job.last &&
                        (side_to_annotate == 2 || side_to_annotate == wtm);
    if (!chosen) {
      line_open = false;
    } else {
      SearchMainLineMove(job, wtm, move, searches);
      if (WorthAnnotating(job, searches)) WriteAnnotation(job, wtm, move, searches, line_open);
    }

    // 9. The suggested moves of the comments and variations after it.
    item = SearchSuggestedMoves(job, wtm, searches, line_open);

    // 10. The move is made; the next item goes on with the game when it is a move.
    if (line_open && job.format != Format::kLatex) std::fprintf(job.out, "%s\n", job.line_end);
    MakeGameMove(root, move, wtm);
    WhiteToMove ^= 1;
    if (WhiteToMove) ++MoveNumber;
  }
  return item;
}

}  // namespace

void AnnotateGame() {
  Job job;
  if (!OpenJob(job)) return;
  // Start, step 7: the settings for the searches, then the first item.
  AnnotateActive = 1;
  job.saved_swindle = SwindleMode;
  SwindleMode = 0;
  PonderingEnabled = 0;
  job.saved_depth = SearchDepthLimit;
  SearchBlock* root = SearchBlocks[0];
  ReadPGNItem(nullptr, 0);
  int item = ReadPGNItem(job.in, 0);
  while (item != kPgnEnd) {
    // Each game, step 1: its first tag (if any) is read already and has emptied the stored start
    // position; the rest of its tags are read (a FEN tag sets the position and the side to move up).
    ponder_move = 0;
    LastPV.pathl = LastPV.pathd = 0;
    root->pv[0].pathl = root->pv[0].pathd = 0;
    StartGameFromInitialPosition(root);
    while (item == kPgnTag) item = ReadPGNItem(job.in, 0);
    if (item == kPgnEnd) break;
    // Steps 2-3: the header, then the side to annotate.
    WriteGameHeader(job);
    const int side_to_annotate = SideToAnnotate(job);
    if (side_to_annotate < 0) {
      EndGameEarly(job);
      Finish(job);
      return;
    }
    // The moves, then step 11: the game's end.
    item = AnnotateMainLine(job, side_to_annotate, item);
    WriteGameEnd(job, root);
  }
  Finish(job);
}

}  // namespace tolvak

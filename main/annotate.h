// Game annotation: "annotate", "annotateh" and "annotatet" replay every game of a PGN file, search the
// chosen side's moves and write a copy of the games with the engine's variations where a move falls
// short of the best one: PGN with glyphs (".can"), an HTML 4.0 page (".html") or LaTeX for the chess12
// package (".tex").
#pragma once

#include <cstdio>
#include <string>

#include "board/search_block.h"

namespace tolvak {

// The three rows of the keyword chain.
int CommandAnnotate(SearchBlock* block);

// "annotate <file> <color> <moves> <margin> <time> [nmoves]" from the current command line.
void AnnotateGame();

// The evaluation symbol of a score (side to move's view; wtm 1 White): PGN glyph, HTML text or LaTeX
// macro. Static text.
const char* ScoreToAnnotationSymbol(int score, int wtm, int html, int latex);
// The moves of a variation from ply 1, with move numbers when the "movenum" display bit is set; the
// position (game state at ply 0) is unchanged afterwards. Static text, overwritten by the next call.
const char* FormatVariationText(SearchBlock* block, int wtm, const PrincipalVariation& variation);

void WriteAnnotateHtmlHeader(std::FILE* out, const char* title);
void WriteAnnotateLatexHeader(std::FILE* out);
void WriteAnnotateHtmlBoard(std::FILE* out, SearchBlock* block, int wtm);
void WriteAnnotateLatexBoard(std::FILE* out, SearchBlock* block, int wtm);
// The end of the whole document, written once when the output file is finished.
void WriteAnnotateHtmlFooter(std::FILE* out);
void WriteAnnotateLatexFooter(std::FILE* out);

// Text of PGN tags made safe for the page: '<', '>', '&', '"' as HTML entities; the LaTeX specials
// _ & # % $ { } ~ ^ \ as commands that print them.
std::string EscapeHtml(const char* text);
std::string EscapeLatex(const char* text);

}  // namespace tolvak

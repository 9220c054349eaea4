/*
 * Splits a typed line into words, finds the first word in a fixed command table and runs that
 * command's handler. The words live in one global chain that EGIsEPDCommand rebuilds for each
 * line; the handlers take no arguments and read their parameters from it after checking their
 * number. A handler answers 1 or 0, and EGCommand turns a 0 into a fault message and flushes the
 * output. EGInit has to run first, because the index lookup goes through the global name list it
 * fills. Formatted messages pass through one shared output buffer.
 */
#include "epd/glue.h"

#include "board/command_number.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "epd/kit_pgn.h"
#include "epd/kit_record.h"
#include "epd/link.h"

namespace tolvak {

namespace {

using Handler = int16 (*)();

// One command: a row's place in the table is also its index in EGCommandNames,
// EGCommandDescriptions and kHelpParagraphs.
struct CommandRow {
  const char* name;
  const char* description;
  Handler handler;  // null: succeeds at once whatever follows
};

// The order has to match kHelpParagraphs, since epdmore finds its paragraph by the row number: a
// command put in here needs its paragraph at the same place there. For example epdbfix is row 1 in
// both. Several names may share a handler, as epdcics and epdlink do.
const CommandRow kCommands[kEGCommandCount] = {
    {"epdapgn", "Append PGN game to <file>", EGProcessAPGN},
    {"epdbfix", "Fix <file1> data for Bookup input <file2>", EGProcessBFIX},
    {"epdcert", "Display certain score for the current position", nullptr},
    {"epdcics", "Slave to ICS at <hostname> and <portnumber>", EGProcessCICS},
    {"epdcomm", "Slave to Duplex using <pipefile-basename>", EGProcessCOMM},
    {"epddpgn", "Display game using PGN", EGProcessDPGN},
    {"epddsml", "Display SAN move list", EGProcessDSML},
    {"epddstr", "Display PGN Seven Tag Roster", EGProcessDSTR},
    {"epddtpv", "Display PGN tag pair <tag-name> value", EGProcessDTPV},
    {"epdenum", "Enumerate to <depth> from <file1> to <file2>", EGProcessENUM},
    {"epdhelp", "Display EPD glue command descriptions", EGProcessHELP},
    {"epdlink", "Slave to Argus at <hostname> and <portnumber>", EGProcessCICS},
    {"epdlpgn", "Load PGN game from <file>", EGProcessLPGN},
    {"epdlrec", "Load EPD record from <file> <line-number>", EGProcessLREC},
    {"epdmore", "Display more help for <command>", EGProcessMORE},
    {"epdnoop", "No operation", nullptr},
    {"epdpfdn", "Normalize EPD data from <file1> to <file2>", EGProcessPFDN},
    {"epdpfdr", "Repair EPD data from <file1> to <file2>", EGProcessPFDR},
    {"epdpfga", "Analyze EPD data from <file1> to <file2>", EGProcessPFGA},
    {"epdpflc", "Locate mating cooks in result <file>", EGProcessPFLC},
    {"epdpfop", "Purge EPD <opcode> from <file1> to <file2>", EGProcessPFOP},
    {"epdscor", "Score benchmark EPD results from <file>", EGProcessSCOR},
    {"epdshow", "Show EPD four fields for the current position", EGProcessSHOW},
    {"epdspgn", "Save PGN game to <file>", EGProcessSPGN},
    {"epdstpv", "Set PGN tag pair <tag-name> to <value>", EGProcessSTPV},
    {"epdtest", "EPD glue developer testing", EGProcessTEST},
};

// Help paragraphs of "epdmore", in command order: the heading, then the lines (an empty line is
// printed between them). The help text as the program has always printed it, misspellings included.
const char* const kHelpParagraphs[kEGCommandCount][24] = {
    {"epdapgn: Append the game to a PGN file",
     "This command is used to append the current game to a file",
     "using Portable Game Notation (PGN) format.  It takes one",
     "parameter which is the file name of interest.",
     nullptr},
    {"epdbfix: Fix an EPD file for import into Bookup",
     "This command takes two parameters.  Both parameters are",
     "names of EPD files.  The first is an existing EPD file with",
     "analysis data.  The second is the EPD file to be created",
     "from the first by removing all operations except the ce and",
     "pv operations.  This second file can then be imported into",
     "the Bookup program.",
     nullptr},
    {"epdcert: Try to display a certain evaluation",
     "This command takes no parameters.  The current position is",
     "examined for legality, and if legal, an attempt is made to",
     "return an absolute certain evaluation.  An absolute certain",
     "evaluation is available for checkmates, stalemates, draws by",
     "insufficient material, and mate in one positions.  Also,",
     "if there are only a few chessmen on the board, then the",
     "current position is used as an index into an external file",
     "corresponding to the active color and the distribution of",
     "pieces.  If the appropriate external file is available, the",
     "position is evaluated by a single file look-up operation.",
     "These files are called tablebases and they should appear in",
     "the TB subdirectory of the current working directory.  These",
     "files may be obtained via ftp from the ftp.tolvak.org site",
     "in the pub/chess/TB directory.",
     nullptr},
    {"epdcics: Slave to an Internet Chess Server",
     "This command causes the host program Tolvak to becomed slaved",
     "to an Internet Chess Server (ICS).  This means that the host",
     "program will follow directions from the indicated Internet",
     "Chess Server until either the ICS tells the program to exit",
     "slave mode or the program is interrupted by the user.  This",
     "command takes two parameters.  The first is the name of the",
     "machine running the ICS and the second is the port number in",
     "use by the ICS.",
     nullptr},
    {"epdcomm: Slave to the Duplex referee program",
     "This command causes the host program Tolvak to becomed slaved",
     "to the simple referee program Duplex.  Duplex must be started",
     "prior to entering this command.  Once the host program is",
     "slaved to Duplex, it will remain so until it is instructed",
     "by Duplex to terminate or is interrupted by the user.  This",
     "command is used to support the Duplex function of controlling",
     "automatic play between two host programs on the same Unix",
     "system.  The communication used is based on named pipes which",
     "are special files that support FIFO data operation.  This",
     "command takes one parameter which is a base name for a pair",
     "of named pipes.  The host output pipe name is generated by",
     "adding a \".pc0\" suffix to the base name and the host input",
     "pipe name is generated by addint a \".pc1\" suffix to the",
     "base name.  (Both pipe files are created and later removed",
     "automatically by the Duplex program.)  The Duplex program is",
     "given three parameters to run a series of games between two",
     "host programs: the first is the base name given to the first",
     "host program, the second is the base name given to the second",
     "host program, and the third is the count of the number of",
     "games to be played.",
     nullptr},
    {"epddpgn: Display the game using PGN",
     "This command displays the current game using Portable Game",
     "Notation (PGN).  It takes no parameters.",
     nullptr},
    {"epddsml: Display SAN move list",
     "This command displays the ASCII sorted list of available",
     "moves using SAN (Standard Algebraic Notation).  The count",
     "of moves is also displayed.  This command takes no",
     "parameters.",
     nullptr},
    {"epddstr: Display the PGN Seven Tag Roster",
     "This command displays the current values of each of the tag",
     "pairs of the PGN Seven Tag Roster.  These tags are: Event, ",
     "Site, Date, Round, White, Black, and Result.  This command",
     "takes no parameters.",
     nullptr},
    {"epddtpv: Display a PGN tag pair value",
     "This command displays the current value for the indicated",
     "PGN tag pair.  These available tag pair names are: Event, ",
     "Site, Date, Round, White, Black, and Result.  This command",
     "takes a single parameter which is the name of the tag pair",
     "to be displayed.",
     nullptr},
    {"epdenum: Enumerate positions in an EPD file",
     "This command takes three parameters.  The first is a non-",
     "negative integer that gives a ply depth limit.  The second",
     "is an input EPD file with positions to be enumerated to the",
     "given depth.  The third parameter is the result EPD file",
     "with enumeration data given with the acd, acn, and acs",
     "operations.  The grand total of all enumerations is printed",
     "to the standard output.",
     nullptr},
    {"epdhelp: Display available epdglue commands",
     "This command takes no parameters.  It displays a list",
     "of all the epdglue commands with a single line description",
     "of each command.  The epdmore command gives a detailed",
     "description of a specified command.",
     nullptr},
    {"epdlink: Slave to the Argus moderator program",
     "This command used to slave the host program to the Argus",
     "tournament referee program.  It takes two parameters.  The",
     "first is the name of the machine running the Argus referee",
     "and the second is the port number in use by Argus on the",
     "indicated machine.  The Argus program must be started prior",
     "to using this command.  Argus acts as a general tournament",
     "supervisor and mediator for any number of chessplaying",
     "programs competing in a compuer chess event.  It supplies",
     "the participating program entrants with everything needed",
     "for an entire tournament.",
     nullptr},
    {"epdlpgn: Load the game from a PGN file",
     "This command loads a single game from a Portable Game",
     "Notation (PGN) file.  If there is more than one game in the",
     "file, then only the first one is loaded.  This command tales",
     "a single parameter which is the name of the file containing",
     "the PGN data of interest.",
     nullptr},
    {"epdlpgn: Load a selected EPD record from a file",
     "This command loads an EPD record from a file and causes it",
     "to become the current position in the host program.  This",
     "command takes two parameters.  The first is the name of the",
     "file with EPD records and the second is the record number",
     "of interest.  The epdlrec command is intended to assist with",
     "benchmark analysis by making it easy to select and load the",
     "Nth record of a benchmark file.",
     nullptr},
    {"epdmore: Display detailed help for a given command",
     "This command takes a single parameter which is the name",
     "of one of the available epdglue commands.  A brief paragraph",
     "of helpful assistance is displayed.",
     nullptr},
    {"epdnoop: No operation",
     "This command performs no operation.  It is provided for",
     "development purposes.",
     nullptr},
    {"epdpfdn:  Process file: data normalization",
     "This command takes two parameters.  The first is the name of",
     "an input EPD data file.  The second is the name of the EPD",
     "output file to be produced from normalizing the input.  The",
     "normalization process produces a canonical external",
     "representation for each EPD input record.",
     nullptr},
    {"epdpfdr:  Process file: data repair",
     "This command takes two parameters.  The first is the name of",
     "an input EPD data file.  The second is the name of the EPD",
     "output file to be produced from repairing the input.  The",
     "repair process attempts to map all chess move data present",
     "in the input into Standard Algebraic Notation.  This repair",
     "effort affects the am, bm, pm, pv, sm, and sv operations.",
     nullptr},
    {"epdpfga:  Process file: general analysis",
     "This command takes two parameters.  The first is the name of",
     "an input EPD data file.  The second is the name of the EPD",
     "output file to be produced from applying general analysis",
     "to each position in the input file.  The output analysis is",
     "contained in the acd, acn, acs, ce, and pv operations.",
     nullptr},
    {"epdpflc:  Process file: locate cooks",
     "This command is used to scan an EPD file and report on any",
     "checkmating cooks.  The signle parameter is the name of the",
     "EPD file to be scanned.  Each record is scanned and if the",
     "centipawn evaluation indicates a forced mate, then the move",
     "appearing as the result of a search is checked against the",
     "moves appearing in the bm (best moves) operation on the same",
     "record.  If the result move does not appear in the bm list,",
     "then the record is reported as a cook.",
     nullptr},
    {"epdpfop:  Process file: operation purge",
     "This command takes threee parameters.  The first is the name",
     "of an EPD operation mnemonic to be purged.  The second is the",
     "name fo the input EPD file, and the third is the name of the",
     "EPD output to be produced by purging the specified operation",
     "from the input file.",
     nullptr},
    {"epdscor:  Score EPD analysis file",
     "This command takes one parameter.  It is the name of an input",
     "EPD data file containing analysis result data.  The input",
     "data analysis is scanned and a brief statistical report is",
     "displayed.",
     nullptr},
    {"epdshow:  Show EPD four fields for the current position",
     "This command takes no parameters.  It causes the EPD four",
     "data fields for the current position to be displayed.",
     nullptr},
    {"epdspgn: Save the game to a PGN file",
     "This command is used to save the current game to a file",
     "using Portable Game Notation (PGN) format.  It takes one",
     "parameter which is the file name of interest.  The previous",
     "copy of the file, if any, is overwritten.",
     nullptr},
    {"epdstpv: Set a PGN tag pair value",
     "This command sets the current value for the indicated",
     "PGN tag pair.  These available tag pair names are: Event, ",
     "Site, Date, Round, White, Black, and Result.  This command",
     "takes two parameters.  The first which is the name of the",
     "tag pair of interest and the second is the value to be",
     "assigned.  Underscore characters in the value are mapped",
     "to blanks; this allows embedded spaces to appear in the",
     "received value.",
     nullptr},
    {"epdtest:  Developer testing",
     "This command takes no parameters.  It is used for developer",
     "testing purposes.",
     nullptr},
};

// Lists the characters itself, so the result does not depend on the locale and a char with a
// negative value needs no cast, as it would for isspace.
bool IsGlueSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

// Adds no line end and does not flush; a caller that then waits for input has to flush itself.
void EGPrint(const char* text) { std::fputs(text, stdout); }

void EGPrintLine(const char* text) {
  EGPrint(text);
  EGPrint("\n");
}

void EGPrintBuffer() { EGPrint(EGOutputBuffer); }

// The text is built in the global EGOutputBuffer, so an argument must not point into that buffer,
// and each call replaces the text of the one before.
void EGPrintFormatted(const char* format, ...) {
  std::va_list args;
  va_start(args, format);
  // A word the user typed may be longer than the buffer: the message is cut, never overrun.
  const int length = std::vsnprintf(EGOutputBuffer, sizeof EGOutputBuffer, format, args);
  va_end(args);
  // A cut line still ends its line.
  const std::size_t format_length = std::strlen(format);
  // vsnprintf returns the length the whole text would have had. With a buffer of 8, a text of 10
  // characters keeps 7 and the null at index 7, so index 6 becomes the line end. The size is cast
  // to int because a negative error result would otherwise compare as a huge unsigned number.
  if (length >= static_cast<int>(sizeof EGOutputBuffer) && format_length > 0 && format[format_length - 1] == '\n')
    EGOutputBuffer[sizeof EGOutputBuffer - 2] = '\n';
  EGPrintBuffer();
}

// The node owns a copy of the text, so the caller's string may go away. Node and text are two
// allocations, and EPDReleaseTokenChain releases both. The node comes back unlinked.
EPDToken* EPDNewTokenNode(const char* text) {
  EPDToken* node = static_cast<EPDToken*>(EPDMemoryGrab(sizeof(EPDToken)));
  node->text = EPDStringDuplicate(text);
  node->prev = nullptr;
  node->next = nullptr;
  return node;
}

// Ends the life of each pointer that EPDTokenChainItem has handed out. An empty chain simply stays
// empty.
void EPDReleaseTokenChain() {
  EPDToken* node = EPDTokenChainHead;
  while (node) {
    EPDToken* next = node->next;
    EPDMemoryRelease(node->text);
    EPDMemoryRelease(node);
    node = next;
  }
  // Both ends are cleared so that EPDBuildTokenChain starts with a first node again and a second
  // release finds nothing.
  EPDTokenChainHead = EPDTokenChainTail = nullptr;
}

// Cuts at white space only, with no quoting, so a file name with a space becomes two words.
// "epdpfop pv a.epd b.epd" gives items 0 to 3, and a blank line gives an empty chain. The text
// must not be a word of the old chain, which is released before the text is read.
void EPDBuildTokenChain(const char* text) {
  EPDReleaseTokenChain();
  const char* p = text;
  std::string word;
  while (*p) {
    while (*p && IsGlueSpace(*p)) ++p;
    if (!*p) break;
    const char* start = p;
    while (*p && !IsGlueSpace(*p)) ++p;
    word.assign(start, p);
    EPDToken* node = EPDNewTokenNode(word.c_str());
    // Appends at the tail, so the words keep their order; a null tail means that this node is also
    // the head.
    node->prev = EPDTokenChainTail;
    if (EPDTokenChainTail)
      EPDTokenChainTail->next = node;
    else
      EPDTokenChainHead = node;
    EPDTokenChainTail = node;
  }
}

// Item 0 is the command word and the parameters start at 1. An index past the end or below 0 gives
// null. The text belongs to the chain and lasts until the next line is split.
const char* EPDTokenChainItem(int index) {
  if (index < 0) return nullptr;
  EPDToken* node = EPDTokenChainHead;
  while (node && index > 0) {
    node = node->next;
    --index;
  }
  return node ? node->text : nullptr;
}

// Counts the command word as well, so a command with two parameters has length 3.
int EPDTokenChainLength() {
  int n = 0;
  for (EPDToken* node = EPDTokenChainHead; node; node = node->next) ++n;
  return n;
}

// Compares whole words, and case matters. Names that are still null are skipped, and a null or
// unknown word gives -1, so callers must test the result before using it as an index.
int16 EPDGlueCommandIndex(const char* word) {
  if (!word) return -1;
  for (int i = 0; i < kEGCommandCount; ++i)
    if (EGCommandNames[i] && std::strcmp(EGCommandNames[i], word) == 0) return static_cast<int16>(i);
  return -1;
}

// Both too few and too many words fail. Once this returns 1 the items 1 to count exist, which is
// why the handlers use them without a null test. For epdpfop count is 3 and the chain must have 4
// words.
int EGCheckParameterCount(int count) {
  if (EPDTokenChainLength() == count + 1) return 1;
  static const char* const kMessages[4] = {
      "This command takes no parameters.", "This command takes one parameter.",
      "This command takes two parameters", "This command takes three parameters"};
  // Keeps the index within the four messages; another count fails without a message.
  if (count >= 0 && count < 4) EGPrintLine(kMessages[count]);
  return 0;
}

// On failure value is left as it was. The limits are of type long, so a number within them also
// fits the long that receives it, whatever the width of long.
int EGParseInteger(const char* text, long low, long high, long* value) {
  std::int64_t n = 0;
  if (!ParseWholeNumber(text, low, high, &n)) return 0;
  *value = static_cast<long>(n);
  return 1;
}

// Fills the global name and description lists from the table and creates the current game once the
// kit is set up. EGCommand depends on these names to find a command's index.
void EGInit() {
  EGPrintLine("EPD Kit revision date: 1996.04.21");
  std::fflush(stdout);
  EPDInit();
  for (int i = 0; i < kEGCommandCount; ++i) {
    EGCommandNames[i] = kCommands[i].name;
    EGCommandDescriptions[i] = kCommands[i].description;
  }
  EGCurrentGame = EPDGameCreate();
}

// Replaces the token chain whether or not the line is a command, so words taken from the chain
// before the call are no longer valid. It reads the table itself and not the lists that EGInit
// fills.
int EGIsEPDCommand(const char* line) {
  EPDBuildTokenChain(line);
  const char* first = EPDTokenChainItem(0);
  if (!first) return 0;
  for (int i = 0; i < kEGCommandCount; ++i)
    if (kCommands[i].name && std::strcmp(kCommands[i].name, first) == 0) return 1;
  return 0;
}

// Returns the handler's result, or 0 when the first word is no command. Rows without a handler
// succeed with any number of parameters, because the count is checked in the handlers.
int EGCommand(const char* line) {
  // EGIsEPDCommand splits the line, and only after it does item 0 belong to this line.
  int index = EGIsEPDCommand(line) ? EPDGlueCommandIndex(EPDTokenChainItem(0)) : -1;
  if (index < 0) {
    EGPrintLine("EG fault: can't locate valid EG command");
    std::fflush(stdout);
    return 0;
  }
  int result = 1;
  if (kCommands[index].handler) {
    // The handler may search, and input read during the search rebuilds the chain: keep the word.
    std::string word = kCommands[index].name;
    result = kCommands[index].handler();
    // Comes on top of any message the handler printed; a wrong parameter count, for example, gives
    // two lines.
    if (result == 0) EGPrintFormatted("EG fault: a problem occurred during %s processing\n", word.c_str());
  }
  // Output through a pipe is fully buffered; a front end waits for these lines.
  std::fflush(stdout);
  return result;
}

int16 EGProcessHELP() {
  if (!EGCheckParameterCount(0)) return 0;
  EGHostPause();
  for (int i = 0; i < kEGCommandCount; ++i) {
    // Starts a page at rows 0, 10, 20 and so on; the prompt and the wait come before each page but
    // the first, which had its wait above.
    if (i % 10 == 0) {
      if (i > 0) {
        EGPrintLine("");
        EGPrintLine("Press <return> for more command help");
        // The prompt has to leave the buffer before the wait, or a reader behind a pipe would not
        // see it.
        std::fflush(stdout);
        EGHostPause();
        EGPrintLine("");
      }
      EGPrintLine("Available EPD glue command list");
      EGPrintLine("-------------------------------");
    }
    EGPrintFormatted("%s: %s\n", EGCommandNames[i], EGCommandDescriptions[i]);
  }
  return 1;
}

int16 EGProcessMORE() {
  if (!EGCheckParameterCount(1)) return 0;
  const char* word = EPDTokenChainItem(1);
  int16 index = EPDGlueCommandIndex(word);
  if (index < 0) {
    EGPrintFormatted("Unknown command: %s\n", word);
    return 0;
  }
  // Entry 0 is the heading. The null that ends each paragraph stops the loop below, so a paragraph
  // has room for at most 23 strings.
  const char* const* paragraph = kHelpParagraphs[index];
  EGPrintLine(paragraph[0]);
  EGPrintLine("");
  for (int i = 1; paragraph[i]; ++i) EGPrintLine(paragraph[i]);
  return 1;
}

int16 EGProcessSHOW() {
  if (!EGCheckParameterCount(0)) return 0;
  // The kit keeps its own board, which may lag behind the engine's; it is brought up to date
  // before the text is made.
  EGGetHostPosition();
  char* text = EPDCurrentPositionString();
  EGPrintFormatted("%s\n", text);
  // The position string is allocated for the caller, who has to release it.
  EPDMemoryRelease(text);
  return 1;
}

// Records are counted from 1. The engine's position changes only in the last step, so a missing
// file, a bad number, a short file, an undecodable record or an illegal position leaves it as it
// was.
int16 EGProcessLREC() {
  if (!EGCheckParameterCount(2)) return 0;
  std::FILE* file = std::fopen(EPDTokenChainItem(1), "r");
  if (!file) return 0;
  long n = 0;
  if (!EGParseInteger(EPDTokenChainItem(2), 1, LONG_MAX, &n)) {
    std::fclose(file);
    return 0;
  }
  std::string line;
  EPDLineStatus status = EPDLineStatus::kEnd;
  // Reads through the file and keeps the last line read: for n = 3 the loop leaves the third line,
  // and a file with two records ends with kEnd and fails below. Earlier lines need not be usable,
  // since their status is overwritten.
  for (long i = 0; i < n; ++i) {
    status = EPDReadRecordLine(file, line);
    if (status == EPDLineStatus::kEnd) break;
  }
  std::fclose(file);
  if (status != EPDLineStatus::kLine) return 0;
  EPDRecord* record = EPDDecode(line.c_str());
  if (!record) return 0;
  // An illegal position never reaches the engine's board; the kit keeps the position it had.
  int16 board[64];
  // EPDRealize overwrites the kit's position, and the legality test works on that position, so
  // board and state are saved first.
  std::memcpy(board, EPDCurrentBoard, sizeof board);
  EPDPositionState state = EPDCurrentState;
  EPDRealize(record);
  // The position now lives in the kit, so the record can go before the test and neither way out
  // has to release it.
  EPDReleaseRecord(record);
  if (!EPDIsLegal()) {
    std::memcpy(EPDCurrentBoard, board, sizeof board);
    EPDCurrentState = state;
    return 0;
  }
  EGPutHostPosition();
  return 1;
}

int16 EGProcessTEST() {
  if (!EGCheckParameterCount(0)) return 0;
  EGPrintLine("This command is not yet implemented.");
  return 0;
}

int16 EGProcessLPGN() {
  if (!EGCheckParameterCount(1)) return 0;
  EGPrintLine("This command is not yet implemented.");
  return 0;
}

int16 EGProcessCICS() {
  if (!EGCheckParameterCount(2)) return 0;
  EGPrintLine("This command is not yet implemented.");
  return 0;
}

}  // namespace tolvak

// libFuzzer harness for EPD records: every input line goes through the kit's strict decoder, and a
// record that decodes is encoded, decoded again and must encode to the same text; a legal one becomes
// the kit's position, whose move operands are read, written and read back. The whole input is then an
// EPD file for the glue's file jobs that do not search (normalise, repair, bookup fix, score, purge,
// load a record), and every line is given to "setboard" and as a bare FEN line; after each the engine's
// position is cross-checked.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/board.h"
#include "epd/glue.h"
#include "epd/kit.h"
#include "epd/kit_record.h"
#include "epd/kit_san.h"
#include "tools/fuzz/fuzz_engine.h"

using namespace tolvak;
using tolvak_fuzz::Check;
using tolvak_fuzz::CheckEnginePosition;

namespace {

constexpr int kMaxLines = 16;

void CheckMoveOperands(const EPDRecord* record, const std::string& line) {
  EPDRealize(record);
  if (!EPDIsLegal()) return;
  EPDGenerateMoves();
  for (const EPDOperation* op = record->op_head; op; op = op->next)
    for (const EPDOperand* operand = op->operand_head; operand; operand = operand->next) {
      EPDMove* found = EPDSANDecode(operand->text);
      if (!found) continue;
      EPDMove move = *found;
      char san[kEPDSANSize];
      EPDSANEncode(&move, san);
      EPDMove* back = EPDSANDecode(san);
      Check(back && EPDMoveEqual(back, &move), "kit move read back from its own SAN", line.c_str());
    }
  EPDEnumerate(2);
}

void CheckRecord(const std::string& line) {
  EPDRecord* record = EPDDecode(line.c_str());
  if (!record) return;
  char* first = EPDEncode(record);
  EPDRecord* again = EPDDecode(first);
  Check(again != nullptr, "an encoded record decodes", line.c_str());
  char* second = EPDEncode(again);
  Check(std::strcmp(first, second) == 0, "an encoded record encodes to itself", line.c_str());
  CheckMoveOperands(record, line);
  EPDMemoryRelease(second);
  EPDMemoryRelease(first);
  EPDReleaseRecord(again);
  EPDReleaseRecord(record);
}

// Whether the interpreter reads the line as a bare FEN line (and not as a glue or other command).
bool IsBareFenLine(const std::string& line) {
  static char words[kMaxArgs][kArgSize];
  if (line.empty() || line[0] == '!') return false;
  int slashes = 0;
  for (char c : line) slashes += c == '/';
  if (TokenizeLine(line.c_str(), words, slashes >= 7 ? " \t;=" : " \t;=/") == 0 || words[0][0] == '#')
    return false;
  if (EGIsEPDCommand(line.c_str())) return false;
  const KeywordRow* row = FindKeywordRow(words[0], words[1]);
  return row && row->handler == CommandFenLine;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  tolvak_fuzz::StartEngine(argc, argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 16384) return -1;
  tolvak_fuzz::ClearScratch();
  tolvak_fuzz::ResetEngine();
  std::string text(reinterpret_cast<const char*>(data), size);
  std::size_t start = 0;
  for (int lines = 0; start <= text.size() && lines < kMaxLines; ++lines) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // What a reader of lines hands over: no NUL inside, the first carriage return a blank.
    line = line.substr(0, line.find('\0'));
    const std::size_t cr = line.find('\r');
    if (cr != std::string::npos) line[cr] = ' ';
    CheckRecord(line);
    if (line.size() >= kCommandLineSize - 16) continue;
    RunCommandLine(("setboard " + line).c_str());
    CheckEnginePosition("setboard");
    tolvak_fuzz::ResetEngine();
    if (!IsBareFenLine(line)) continue;  // any other command
    RunCommandLine(line.c_str());
    CheckEnginePosition("bare FEN line");
    tolvak_fuzz::ResetEngine();
  }

  tolvak_fuzz::WriteScratchFile("in.epd", data, size);
  for (const char* job : {"epdpfdn in.epd n.epd", "epdpfdr in.epd r.epd", "epdbfix in.epd b.epd",
                          "epdpfop bm in.epd p.epd", "epdscor r.epd", "epdpflc r.epd", "epdlrec in.epd 1",
                          "epdlrec r.epd 2"}) {
    RunCommandLine(job);
    CheckEnginePosition(job);
  }
  return 0;
}

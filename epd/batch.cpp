/*
 * Runs EPD files through one loop that decodes a line, hands the record to a job's callback,
 * writes the result if there is an output file and releases the record. The callbacks score,
 * purge, report, analyse, repair, enumerate or reduce; those that need a board first load the
 * record into the kit's single current position. The command handlers take their file names from
 * the token chain, so the word count is checked before a word is used. A failed record ends its
 * job.
 */
#include "epd/batch.h"

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <string>

#include "board/game_state.h"
#include "board/search_block.h"
#include "epd/glue.h"
#include "epd/kit_record.h"
#include "epd/kit_san.h"
#include "epd/link.h"
#include "search/search_state.h"

namespace tolvak {

namespace {

// Work on one record: 1 to go on (writing the record when the job has an output), 0 to fail the job.
// The work may replace the record; the loop releases whatever it holds afterwards.
using RecordWork = std::function<int(EPDRecord*& record, long number)>;

struct LoopOptions {
  bool open_messages = false;  // "Can't open ..." lines for this job
  bool flush_each = false;     // flush the output after every record
};

// Succeeds only when the whole file was read and no record failed, so an empty file gives 1.
// Reading stops at the first line that does not decode or at the first 0 from work; the records
// written before it stay in the output.
int RecordLoop(const char* in_name, const char* out_name, LoopOptions options, const RecordWork& work) {
  std::FILE* in = std::fopen(in_name, "r");
  if (!in) {
    if (options.open_messages) EGPrintFormatted("Can't open %s for reading\n", in_name);
    return 0;
  }
  std::FILE* out = nullptr;
  if (out_name) {
    // Has to come before the open below, because mode "w" truncates the file at once.
    if (EPDSameFile(in, out_name)) {
      std::fclose(in);
      return 0;
    }
    out = std::fopen(out_name, "w");
    if (!out) {
      if (options.open_messages) EGPrintFormatted("Can't open %s for writing\n", out_name);
      std::fclose(in);
      return 0;
    }
  }
  int ok = 1;
  long number = 0;
  std::string line;
  for (;;) {
    EPDLineStatus status = EPDReadRecordLine(in, line);
    if (status == EPDLineStatus::kEnd) break;
    ++number;
    EPDRecord* record = status == EPDLineStatus::kLine ? EPDDecode(line.c_str()) : nullptr;
    if (!record) {
      ok = 0;
      break;
    }
    int done = work(record, number);
    if (done && out) {
      char* text = EPDEncode(record);
      std::fputs(text, out);
      std::fputc('\n', out);
      if (options.flush_each) std::fflush(out);
      EPDMemoryRelease(text);
    }
    // The work gets the pointer by reference, so this releases the record it left there, also when
    // it failed.
    EPDReleaseRecord(record);
    if (!done) {
      ok = 0;
      break;
    }
  }
  std::fclose(in);
  if (out) std::fclose(out);
  return ok;
}

// The text still belongs to the record and is gone once the record is released. A missing
// operation, one without operands and an operand without text all give null.
const char* FirstOperandText(const EPDRecord* record, int index) {
  const EPDOperation* op = EPDLocateOperationByIndex(record, index);
  if (!op || !op->operand_head || !op->operand_head->text) return nullptr;
  return op->operand_head->text;
}

// The move a search gave: the first of pv, pm, sv, sm that has a first operand.
const char* ResultMove(const EPDRecord* record) {
  for (int index : {kEPDOpPv, kEPDOpPm, kEPDOpSv, kEPDOpSm})
    if (const char* text = FirstOperandText(record, index)) return text;
  return nullptr;
}

// The count must not be zero; the callers test it first. Also used as a rate: 5000 nodes in 2
// seconds give 2500.00 Hz.
double Mean(std::int64_t sum, std::int64_t count) {
  return static_cast<double>(sum) / static_cast<double>(count);
}

// Repairs one operand's move text against the current move list; the found move, or null.
EPDMove* RepairOperand(EPDOperand* operand) {
  if (!operand || !operand->text) return nullptr;
  // The text is read against the kit's current move list, so the caller must have generated the
  // moves of the right position.
  EPDMove* found = EPDSANDecode(operand->text);
  if (!found) return nullptr;
  EPDMove copy = *found;
  char san[kEPDSANSize];
  EPDSANEncode(&copy, san);
  if (std::strcmp(san, operand->text) != 0) EPDSetOperandString(operand, san);
  return found;
}

void PrintScoreGroup(const char* label, std::int64_t count, std::int64_t acd, std::int64_t acn,
                     std::int64_t acs, const EPDScoreStats& s) {
  if (s.acd_present) EGPrintFormatted("%s acd: %ld   mean %s acd: %.2f\n", label, static_cast<long>(acd), label, Mean(acd, count));
  if (s.acn_present) EGPrintFormatted("%s acn: %ld   mean %s acn: %.2f\n", label, static_cast<long>(acn), label, Mean(acn, count));
  if (s.acs_present) EGPrintFormatted("%s acs: %ld   mean %s acs: %.2f\n", label, static_cast<long>(acs), label, Mean(acs, count));
  if (s.acn_present && s.acs_present && acs != 0)
    EGPrintFormatted("%s mean node frequency: %.2f Hz\n", label, Mean(acn, acs));
}

// Copies of the handler's words: a search reads input, and input rebuilds the token chain.
std::string Word(int index) {
  const char* text = EPDTokenChainItem(index);
  return text ? text : "";
}

}  // namespace

// Expects the kit to stand at the position the line starts from. path[1] is the first move and at
// most 64 moves are taken; each one is looked up and written with a freshly generated list,
// because both depend on the position after the moves before it. The caller receives the operation
// and has to append or free it.
EPDOperation* EPDPVOperationFromHost(const PrincipalVariation& line) {
  EPDOperation* pv = EPDNewOperationByIndex(kEPDOpPv);
  for (int i = 1; i <= line.pathl && i < 65; ++i) {
    EPDGenerateMoves();
    EPDMove move = EGMapFromHostMove(line.path[i]);
    // A move the kit cannot find ends the line here rather than the program.
    if (!EPDFindMove(&move)) break;
    EPDCopyMoveFlags(&move);
    char san[kEPDSANSize];
    EPDSANEncode(&move, san);
    EPDAppendOperand(pv, EPDNewStringOperand(san));
    EPDExecuteUpdate(&move);
  }
  EPDRetractAll();
  return pv;
}

// A file that cannot be examined, such as an output that does not exist yet, counts as different.
// Comparing device and inode also catches the same file under another path or a hard link.
int EPDSameFile(std::FILE* input, const char* output_name) {
  struct stat a {}, b {};
  if (fstat(fileno(input), &a) != 0 || stat(output_name, &b) != 0) return 0;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Records with neither am nor bm, or with no result move, are left out of the counts altogether.
// Each present flag starts at 1 and drops for good at the first scored record without that field,
// so a sum is complete only while its flag is still 1.
int EPDScoreFile(const char* name, EPDScoreStats* s) {
  *s = EPDScoreStats{};
  s->acd_present = s->acn_present = s->acs_present = 1;
  return RecordLoop(name, nullptr, {}, [s](EPDRecord*& record, long) {
    const EPDOperation* am = EPDLocateOperationByIndex(record, kEPDOpAm);
    const EPDOperation* bm = EPDLocateOperationByIndex(record, kEPDOpBm);
    if (!am && !bm) return 1;
    const char* move = ResultMove(record);
    if (!move) return 1;
    // With am the move must be absent from the list, with bm present in it, and with both
    // operations both must hold. For bm "Nf3 e4" a result of e4 is right and d4 is wrong.
    const bool right = (!am || !EPDLocateOperand(am, move)) && (!bm || EPDLocateOperand(bm, move));
    const char* acd = FirstOperandText(record, kEPDOpAcd);
    const char* acn = FirstOperandText(record, kEPDOpAcn);
    const char* acs = FirstOperandText(record, kEPDOpAcs);
    // The flags are cleared before add runs, so add never converts a null text.
    if (!acd) s->acd_present = 0;
    if (!acn) s->acn_present = 0;
    if (!acs) s->acs_present = 0;
    s->total_count += 1;
    auto add = [right](int16 present, const char* text, std::int64_t& total, std::int64_t& solve, std::int64_t& unsol) {
      if (!present) return;
      const std::int64_t v = std::atoll(text);
      total += v;
      (right ? solve : unsol) += v;
    };
    add(s->acd_present, acd, s->total_acd, s->solve_acd, s->unsol_acd);
    add(s->acn_present, acn, s->total_acn, s->solve_acn, s->unsol_acn);
    add(s->acs_present, acs, s->total_acs, s->solve_acs, s->unsol_acs);
    (right ? s->solve_count : s->unsol_count) += 1;
    return 1;
  });
}

int16 EGProcessSCOR() {
  if (!EGCheckParameterCount(1)) return 0;
  EPDScoreStats s;
  if (!EPDScoreFile(EPDTokenChainItem(1), &s)) return 0;
  EGPrintFormatted("total: %ld\n", static_cast<long>(s.total_count));
  if (s.total_count == 0) return 1;
  if (s.acd_present)
    EGPrintFormatted("total acd: %ld   mean total acd: %.2f\n", static_cast<long>(s.total_acd), Mean(s.total_acd, s.total_count));
  if (s.acn_present)
    EGPrintFormatted("total acn: %ld   mean total acn: %.2f\n", static_cast<long>(s.total_acn), Mean(s.total_acn, s.total_count));
  if (s.acs_present)
    EGPrintFormatted("total acs: %ld   mean total acs: %.2f\n", static_cast<long>(s.total_acs), Mean(s.total_acs, s.total_count));
  if (s.acn_present && s.acs_present && s.total_acs != 0)
    EGPrintFormatted("total mean node frequency: %.2f Hz\n", Mean(s.total_acn, s.total_acs));
  EGPrintFormatted("solve: %ld   solve percent: %.2f\n", static_cast<long>(s.solve_count), 100.0 * Mean(s.solve_count, s.total_count));
  if (s.solve_count != 0) PrintScoreGroup("solve", s.solve_count, s.solve_acd, s.solve_acn, s.solve_acs, s);
  EGPrintFormatted("unsol: %ld   unsol percent: %.2f\n", static_cast<long>(s.unsol_count), 100.0 * Mean(s.unsol_count, s.total_count));
  if (s.unsol_count != 0) PrintScoreGroup("unsol", s.unsol_count, s.unsol_acd, s.unsol_acn, s.unsol_acs, s);
  return 1;
}

int EPDPurgeOperationFile(const char* opcode, const char* name1, const char* name2) {
  return RecordLoop(name1, name2, {}, [opcode](EPDRecord*& record, long) {
    // At most one operation goes from each record. It is unlinked first, since the record may
    // still be encoded after this and must not reach freed memory.
    if (EPDOperation* op = EPDLocateOperation(record, opcode)) {
      EPDUnlinkOperation(record, op);
      EPDFreeOperation(op);
    }
    return 1;
  });
}

int16 EGProcessPFOP() {
  if (!EGCheckParameterCount(3)) return 0;
  return static_cast<int16>(EPDPurgeOperationFile(EPDTokenChainItem(1), EPDTokenChainItem(2), EPDTokenChainItem(3)));
}

int16 EGProcessPFLC() {
  if (!EGCheckParameterCount(1)) return 0;
  LoopOptions options;
  options.open_messages = true;
  return static_cast<int16>(RecordLoop(EPDTokenChainItem(1), nullptr, options, [](EPDRecord*& record, long n) {
    const char* ce = FirstOperandText(record, kEPDOpCe);
    const char* pv = FirstOperandText(record, kEPDOpPv);
    const EPDOperation* bm = EPDLocateOperationByIndex(record, kEPDOpBm);
    // A record is reported when ce is at least 30720 and the first pv move is not in the bm list;
    // 30719 is passed over, and so is a record without ce, pv or bm.
    if (ce && std::atol(ce) >= 30720 && pv && bm && !EPDLocateOperand(bm, pv)) {
      EGPrintFormatted("PFLC: record %ld:   cook: %s", n, pv);
      if (const char* id = FirstOperandText(record, kEPDOpId)) EGPrintFormatted("   ID: %s", id);
      EGPrint("\n");
    }
    return 1;
  }));
}

int16 EGProcessPFGA() {
  if (!EGCheckParameterCount(2)) return 0;
  const std::string name1 = Word(1), name2 = Word(2);
  LoopOptions options;
  options.open_messages = true;
  options.flush_each = true;
  return static_cast<int16>(RecordLoop(name1.c_str(), name2.c_str(), options, [](EPDRecord*& record, long n) {
    EPDRealize(record);
    if (!EPDIsLegal()) return 0;
    const char* id = FirstOperandText(record, kEPDOpId);
    EGPrintFormatted("PFGA: EPD record: %ld", n);
    if (id) EGPrintFormatted("   ID: %s", id);
    EGPrint("\n");
    std::fflush(stdout);
    if (LogFile) {
      std::fprintf(LogFile, "PFGA: EPD record: %ld", n);
      if (id) std::fprintf(LogFile, "   ID: %s", id);
      std::fprintf(LogFile, "\n");
    }
    EGPutHostPosition();
    SearchBlock* root = SearchBlocks[0];
    root->position_state[1] = root->position_state[0];
    IterationDepth = 0;
    PonderingEnabled = 0;
    const std::time_t start = std::time(nullptr);
    const int value = EGIterate(EGMapToHostColor(EPDFetchActiveColor()));
    const std::time_t elapsed = std::time(nullptr) - start;
    // The kit takes the position back from the engine, because the pv below is played out from the
    // kit's current position.
    EGGetHostPosition();
    // A zero is written as 1, so a search that ends before the second counter moves still records
    // acs 1, and later scoring has a nonzero time to divide by.
    EPDAddIntegerOperation(record, kEPDOpAcd, IterationDepth != 0 ? IterationDepth : 1);
    const std::int64_t nodes = static_cast<std::int64_t>(root->nodes_searched);
    EPDAddIntegerOperation(record, kEPDOpAcn, nodes != 0 ? nodes : 1);
    EPDAddIntegerOperation(record, kEPDOpAcs, elapsed != 0 ? static_cast<std::int64_t>(elapsed) : 1);
    EPDAddIntegerOperation(record, kEPDOpCe, EGMapFromHostScore(value));
    // Old results go first: ResultMove looks at pv and then pm, and a leftover would compete with
    // the new line.
    EPDPurgeOperationByIndex(record, kEPDOpPm);
    EPDPurgeOperationByIndex(record, kEPDOpPv);
    EPDOperation* pv = EPDPVOperationFromHost(root->pv[0]);
    EPDAppendOperation(record, pv);
    return 1;
  }));
}

// am, bm, pm and sm hold moves of the record's own position, so one generated list serves them.
// The variations play moves forward, and the steps after pv rely on EPDRepairVariation taking them
// back. Operands that cannot be read do not fail the record; an illegal position does.
int EPDRepairRecord(EPDRecord* record) {
  EPDRealize(record);
  if (!EPDIsLegal()) return 0;
  EPDGenerateMoves();
  if (EPDOperation* op = EPDLocateOperationByIndex(record, kEPDOpAm)) EPDRepairMoveList(op);
  if (EPDOperation* op = EPDLocateOperationByIndex(record, kEPDOpBm)) EPDRepairMoveList(op);
  if (EPDOperation* op = EPDLocateOperationByIndex(record, kEPDOpPm)) EPDRepairMove(op);
  if (EPDOperation* op = EPDLocateOperationByIndex(record, kEPDOpPv)) EPDRepairVariation(op);
  if (EPDOperation* op = EPDLocateOperationByIndex(record, kEPDOpSm)) EPDRepairMove(op);
  if (EPDOperation* op = EPDLocateOperationByIndex(record, kEPDOpSv)) EPDRepairVariation(op);
  return 1;
}

void EPDRepairMoveList(EPDOperation* op) {
  for (EPDOperand* operand = op->operand_head; operand; operand = operand->next) RepairOperand(operand);
}

void EPDRepairMove(EPDOperation* op) { RepairOperand(op->operand_head); }

// Each operand is read in the position after the ones before it, so the first unreadable move ends
// the repair and the rest of the line keeps its text.
void EPDRepairVariation(EPDOperation* op) {
  for (EPDOperand* operand = op->operand_head; operand; operand = operand->next) {
    // The kit's stacks end the program when they overflow: a very long line is repaired as far as
    // they reach, with room for the nested lists that the legality and mate tests generate.
    const long tree_used = (EPDCurrentList.base + EPDCurrentList.count) - EPDMoveTree;
    // tree_used counts the entries up to the end of the current list. Three lists of 256 take 768,
    // so with 2000 entries in use the loop stops if the limit is 2768 or lower.
    if (EPDPlayedCount + 3 >= kEPDMaxPlayed || tree_used + 3 * 256 >= kEPDMoveTreeLimit) break;
    EPDMove* found = RepairOperand(operand);
    if (!found) break;
    EPDMove* entry = EPDFindMove(found);
    if (!entry) EPDFatalError("EPDRepairVariation: can't find move");
    EPDCurrentList.current = entry;
    EPDExecute(entry);
    EPDGenerateMoves();
  }
  // Reached from each break as well as from the end of the line, so the moves played here are
  // taken back before the next operation is repaired.
  EPDRetractAll();
}

int EPDRepairFile(const char* name1, const char* name2) {
  return RecordLoop(name1, name2, {}, [](EPDRecord*& record, long) { return EPDRepairRecord(record); });
}

int16 EGProcessPFDR() {
  if (!EGCheckParameterCount(2)) return 0;
  return static_cast<int16>(EPDRepairFile(EPDTokenChainItem(1), EPDTokenChainItem(2)));
}

int EPDNormalizeFile(const char* name1, const char* name2) {
  // The work changes nothing: decoding and encoding again is what puts the record into its
  // canonical form.
  return RecordLoop(name1, name2, {}, [](EPDRecord*&, long) { return 1; });
}

int16 EGProcessPFDN() {
  if (!EGCheckParameterCount(2)) return 0;
  return static_cast<int16>(EPDNormalizeFile(EPDTokenChainItem(1), EPDTokenChainItem(2)));
}

int EPDEnumerateFile(int16 depth, const char* name1, const char* name2, std::int64_t* total) {
  *total = 0;
  return RecordLoop(name1, name2, {}, [depth, total](EPDRecord*& record, long) {
    EPDRealize(record);
    if (!EPDIsLegal()) return 0;
    const std::time_t start = std::time(nullptr);
    const std::int64_t count = EPDEnumerate(depth);
    const std::time_t elapsed = std::time(nullptr) - start;
    *total += count;
    EPDAddIntegerOperation(record, kEPDOpAcd, depth);
    EPDAddIntegerOperation(record, kEPDOpAcn, count);
    EPDAddIntegerOperation(record, kEPDOpAcs, static_cast<std::int64_t>(elapsed));
    return 1;
  });
}

int16 EGProcessENUM() {
  if (!EGCheckParameterCount(3)) return 0;
  long depth = 0;
  // The range 0 to 20 is enforced here, which also lets the cast to int16 below keep the value.
  if (!EGParseInteger(EPDTokenChainItem(1), 0, kEPDEnumerateMaxDepth, &depth)) return 0;
  std::int64_t total = 0;
  if (!EPDEnumerateFile(static_cast<int16>(depth), EPDTokenChainItem(2), EPDTokenChainItem(3), &total)) return 0;
  EGPrintFormatted("Enumeration to depth %ld totals %ld\n", depth, static_cast<long>(total));
  return 1;
}

int16 EGProcessBFIX() {
  if (!EGCheckParameterCount(2)) return 0;
  LoopOptions options;
  options.open_messages = true;
  return static_cast<int16>(RecordLoop(EPDTokenChainItem(1), EPDTokenChainItem(2), options, [](EPDRecord*& record, long) {
    // The kept operations are copied because the old record is released here. Putting the new one
    // into record hands it to the loop, which writes and releases it. A record without ce and pv
    // comes out as its header alone.
    EPDRecord* reduced = EPDCopyRecordHeader(record);
    if (const EPDOperation* ce = EPDLocateOperationByIndex(record, kEPDOpCe)) EPDAppendOperation(reduced, EPDCopyOperation(ce));
    if (const EPDOperation* pv = EPDLocateOperationByIndex(record, kEPDOpPv)) EPDAppendOperation(reduced, EPDCopyOperation(pv));
    EPDReleaseRecord(record);
    record = reduced;
    return 1;
  }));
}

}  // namespace tolvak

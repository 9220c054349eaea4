/*
 * Handles the commands that set the thread limit and the splitting rules of the parallel search.
 * Each parses one number, stores it in a shared search setting and confirms it. Only the thread
 * limit is held back during a search, because changing it also ends surplus helper threads.
 */
#include "main/smp_commands.h"

#include <climits>
#include <cstdint>
#include <cstdio>

#include "board/command_number.h"
#include "board/game_state.h"
#include "board/output.h"
#include "main/interpreter.h"
#include "search/parallel.h"
#include "search/search_state.h"

namespace tolvak {

namespace {

constexpr int kMaxSearchThreads = kMaxThreads;

// The first argument as an int; false (after the usage line) when it is missing or out of range.
bool ReadArgument(const char* usage, int* value) {
  // The count is tested first, so a missing argument is never parsed.
  if (CommandArgCount < 2 || !ParseCommandInt(CommandArgs[1], INT_MIN, INT_MAX, value)) {
    std::printf("%s", usage);
    std::fflush(stdout);
    return false;
  }
  return true;
}

}  // namespace

// The limit includes the main thread, so 0 and 1 both mean that no helpers take part.
bool HelpersSearching() { return (Thinking || Pondering) && SmpMaxThreads.load() > 1; }

int CommandSmpMt(SearchBlock*) {
  static constexpr char kUsage[] = "usage:  smpmt=<threads>\n";
  if (CommandArgCount < 2) {
    std::printf("%s", kUsage);
    std::fflush(stdout);
    return kDone;
  }
  // Comes before the first change, so a command that arrives during a search leaves the limit and
  // the threads alone.
  if (Thinking || Pondering) return kRestart;
  std::int64_t n = 0;
  // Any count above the limit is the limit, however long the number.
  if (!ParseCommandNumber(CommandArgs[1], INT_MIN, INT64_MAX, &n)) {
    std::printf("%s", kUsage);
    std::fflush(stdout);
    return kDone;
  }
  // Reached only with a readable number, so a mistyped count leaves the xboard option as it was; a
  // count above the limit still disables it.
  XboardCoresAllowed = 0;
  Print(kDisplayAlways, "Warning--  xboard 'cores' option disabled\n");
  if (n > kMaxSearchThreads) {
    Print(kDisplayAlways, "ERROR - Tolvak was compiled with CPUS=%d.", kMaxSearchThreads);
    Print(kDisplayAlways, "  mt can not exceed this value.\n");
    SmpMaxThreads = kMaxSearchThreads;
    Print(kDisplayGeneral, "max threads set to %d.\n", kMaxSearchThreads);
  } else {
    // The cast is exact: n is at most kMaxSearchThreads here, and the parser's lower bound was
    // INT_MIN.
    SmpMaxThreads = static_cast<int>(n);
    if (n == 0)
      Print(kDisplayGeneral, "parallel threads disabled.\n");
    else
      Print(kDisplayGeneral, "max threads set to %d.\n", static_cast<int>(n));
  }
  // Waits for the surplus helpers to end: a later start must not find an old thread on its number.
  const int count = SmpMaxThreads.load();
  // The main thread counts as one, so "smpmt=4" passes 4, while 0, 1 or a negative count passes 1
  // and leaves no helpers.
  StopHelperThreads(count > 1 ? count : 1);
  return kDone;
}

int CommandSmpGroup(SearchBlock*) {
  int n = 0;
  if (!ReadArgument("usage:  smpgroup <threads>\n", &n)) return kDone;
  SmpGroupSize = n;
  Print(kDisplayGeneral, "maximum thread group size set to %d.\n", n);
  return kDone;
}

int CommandSmpSn(SearchBlock*) {
  int n = 0;
  if (!ReadArgument("usage:  smpsn <nodes>\n", &n)) return kDone;
  SmpMinSplitNodes = n;
  Print(kDisplayGeneral, "minimum nodes before a split %d.\n", n);
  return kDone;
}

int CommandSmpRoot(SearchBlock*) {
  int n = 0;
  if (!ReadArgument("usage:  smproot 0|1\n", &n)) return kDone;
  // The usage line names 0 and 1, but any int is accepted, and each nonzero value gets the first
  // message.
  SmpSplitAtRoot = n;
  Print(kDisplayGeneral, n ? "SMP search split at ply >= 1.\n" : "SMP search split at ply > 1.\n");
  return kDone;
}

int CommandSmpNice(SearchBlock*) {
  int n = 0;
  if (!ReadArgument("usage:  smpnice 0|1\n", &n)) return kDone;
  SmpNice = n;
  Print(kDisplayGeneral, n ? "SMP terminate extra threads when idle.\n" : "SMP keep extra threads spinning when idle.\n");
  return kDone;
}

}  // namespace tolvak

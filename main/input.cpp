#include "main/input.h"

#include <cstdio>
#include <cstring>

#include "board/game_state.h"
#include "board/output.h"
#include "main/interpreter.h"
#include "main/startup.h"
#include "platform/input.h"

namespace tolvak {

namespace {

constexpr std::size_t kReadBlockSize = 2048;
constexpr std::size_t kPendingLimit = kPendingInputSize - 1;

int InputDescriptor() { return InputIsStandard() ? 0 : fileno(InputStream); }

// A line that filled the buffer was cut and taken: the rest of it, up to its newline, is dropped as it
// arrives, so that its tail never runs as a command of its own.
bool dropping_line_tail = false;
// While a command file is current: what standard input had sent but was not yet taken (typed-ahead
// lines, perhaps an incomplete last one). It waits, whole and in order, behind the file's lines.
char held_standard_input[kPendingInputSize];
bool held_dropping_line_tail = false;
// The current command file was named from standard input (directly or through files it named): its
// end hands over to standard input, not the end of all input. Not so for the start-up file.
bool return_to_standard_input = false;
// Standard input has reported its end. A terminal reports it once (Ctrl-D); it must not be lost.
bool standard_input_ended = false;

// A whole line is waiting: one with its newline, or an over-long one that fills the buffer (it is cut
// there and taken as a line, so a full buffer never turns into a zero-byte read).
bool HoldsLine() { return std::strchr(PendingInput, '\n') || std::strlen(PendingInput) >= kPendingLimit; }

void TakeLine(char* out) {
  char* newline = std::strchr(PendingInput, '\n');
  std::size_t length = newline ? static_cast<std::size_t>(newline - PendingInput) : std::strlen(PendingInput);
  std::size_t rest = newline ? length + 1 : length;
  PendingInput[length] = 0;
  if (char* cr = std::strchr(PendingInput, '\r')) *cr = ' ';
  std::memcpy(out, PendingInput, length + 1);
  std::memmove(PendingInput, PendingInput + rest, std::strlen(PendingInput + rest) + 1);
  if (!newline) dropping_line_tail = true;
}

// Standard input is current again: its held bytes come back in front of anything it sends next.
void RestoreStandardInput() {
  std::memcpy(PendingInput, held_standard_input, std::strlen(held_standard_input) + 1);
  held_standard_input[0] = 0;
  dropping_line_tail = held_dropping_line_tail;
  held_dropping_line_tail = false;
  return_to_standard_input = false;
}

int StandardInputIsTerminal() {
  static int terminal = -1;
  if (terminal < 0) terminal = DescriptorIsTerminal(0);
  return terminal;
}

}  // namespace

bool InputIsStandard() { return InputStream == nullptr || InputStream == stdin; }

int ReadInputBlock() {
  if (InputIsStandard() && standard_input_ended) return 0;
  std::size_t used = std::strlen(PendingInput);
  if (used >= kPendingLimit) return 1;
  std::size_t room = kPendingLimit - used;
  if (room > kReadBlockSize) room = kReadBlockSize;
  long n = ReadDescriptor(InputDescriptor(), PendingInput + used, room);
  if (n < 0) {
    Print(kDisplayAlways, "ERROR!  input I/O stream is unreadable, exiting.\n");
    ExitProgram(1);
  }
  if (n == 0) {
    if (InputIsStandard()) {
      standard_input_ended = true;
      return 0;
    }
    std::fclose(InputStream);
    InputStream = nullptr;
    // The file's incomplete last line is never run; the buffer holds nothing else of the file here.
    bool hand_over = return_to_standard_input;
    RestoreStandardInput();
    return hand_over ? 1 : 0;
  }
  // A NUL byte would end the buffer's text there and lose every line after it: it is no text, drop it.
  char* in = PendingInput + used;
  char* out = in;
  for (long i = 0; i < n; ++i)
    if (in[i] != 0) *out++ = in[i];
  *out = 0;
  if (dropping_line_tail) {
    char* newline = std::strchr(in, '\n');
    if (newline) {
      std::memmove(in, newline + 1, std::strlen(newline + 1) + 1);
      dropping_line_tail = false;
    } else {
      *in = 0;
    }
  }
  return 1;
}

int ReadInputLine(int wait, char* out) {
  out[0] = 0;
  if (!HoldsLine()) {
    if (!wait) {
      if (!InputPending()) return 0;
      ReadInputBlock();
      if (!HoldsLine()) return 0;
    } else {
      while (!HoldsLine())
        if (!ReadInputBlock()) return -1;
    }
  }
  TakeLine(out);
  return 1;
}

int InputPending() {
  // A ponder search and an analysis end only by input: they read whatever the source is. While the
  // program searches for its own move a script's lines wait for the move, in order.
  if (Thinking) {
    if (BatchMode || !InputIsStandard()) return 0;
    if (!XboardMode && !StandardInputIsTerminal()) return 0;
  }
  if (HoldsLine() || InputEnded()) return 1;
  // Console, pipe or file: poll says whether a read would return at once. A pipe whose writer has gone
  // counts as input, so the end of the front end is seen at once.
  return DescriptorHasInput(InputDescriptor());
}

int InputEnded() { return InputIsStandard() && standard_input_ended; }

void ClearPendingInput() {
  PendingInput[0] = 0;
  dropping_line_tail = false;
  RestoreStandardInput();
}

void ResetInputState() {
  ClearPendingInput();
  standard_input_ended = false;
}

int CommandInput(SearchBlock*) {
  if (Thinking || Pondering) return kRefused;
  CommandArgCount = TokenizeLine(CommandLine, CommandArgs, " \t=");
  if (CommandArgCount < 2) {
    std::printf("usage:  input <filename>\n");
    std::fflush(stdout);
    return kDone;
  }
  // There is no stack of input files: a file that names another is left for good, and the lines
  // already read from it are never run. Standard input's lines wait until the files are done.
  if (InputIsStandard()) {
    std::memcpy(held_standard_input, PendingInput, std::strlen(PendingInput) + 1);
    held_dropping_line_tail = dropping_line_tail;
    return_to_standard_input = true;
  } else {
    std::fclose(InputStream);
  }
  PendingInput[0] = 0;
  dropping_line_tail = false;
  InputStream = OpenCommandSource(CommandArgs[1]);
  if (!InputStream) {
    RestoreStandardInput();
    std::printf("file does not exist.\n");
    std::fflush(stdout);
  }
  return kDone;
}

int CommandExit(SearchBlock*) {
  if (AnalyzeModeActive) return kNoCommand;
  if (!InputIsStandard()) std::fclose(InputStream);
  InputStream = nullptr;
  // Drops the pending lines of the source that is left; typed-ahead lines of standard input stay.
  ClearPendingInput();
  Print(kDisplayGeneral, "\n");
  return kDone;
}

}  // namespace tolvak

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
// While a file is current: the bytes at the front of the buffer that standard input wrote before the
// file became current (typed-ahead lines, never dropped). Everything after them came from the file.
std::size_t standard_input_bytes = 0;

// The source changes: a cut line's tail belongs to the source that is left.
void SourceChanged() { dropping_line_tail = false; }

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
  standard_input_bytes = standard_input_bytes > rest ? standard_input_bytes - rest : 0;
}

int StandardInputIsTerminal() {
  static int terminal = -1;
  if (terminal < 0) terminal = DescriptorIsTerminal(0);
  return terminal;
}

}  // namespace

bool InputIsStandard() { return InputStream == nullptr || InputStream == stdin; }

int ReadInputBlock() {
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
    if (!InputIsStandard()) {
      std::fclose(InputStream);
      InputStream = nullptr;
      SourceChanged();
      // The file's incomplete last line is never run; it must not be glued to the next source's first line.
      char* last_newline = std::strrchr(PendingInput, '\n');
      if (last_newline)
        last_newline[1] = 0;
      else
        PendingInput[0] = 0;
    }
    return 0;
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
  if (!XboardMode && !StandardInputIsTerminal()) return 0;
  if (BatchMode) return 0;
  if (HoldsLine()) return 1;
  // Console or pipe, in protocol mode or not: poll says whether a read would return at once. A pipe whose
  // writer has gone counts as input, so the end of the front end is seen at once.
  return DescriptorHasInput(0);
}

void ClearPendingInput() {
  PendingInput[0] = 0;
  standard_input_bytes = 0;
  dropping_line_tail = false;
}

int CommandInput(SearchBlock*) {
  if (Thinking || Pondering) return kRefused;
  CommandArgCount = TokenizeLine(CommandLine, CommandArgs, " \t=");
  if (CommandArgCount < 2) {
    std::printf("usage:  input <filename>\n");
    std::fflush(stdout);
    return kDone;
  }
  // The stream that was current is neither closed nor remembered: there is no stack of input files. The
  // lines already read from a file that is left are never run; typed-ahead lines of standard input are.
  if (!InputIsStandard() && standard_input_bytes < std::strlen(PendingInput)) PendingInput[standard_input_bytes] = 0;
  standard_input_bytes = std::strlen(PendingInput);
  SourceChanged();
  InputStream = OpenCommandSource(CommandArgs[1]);
  if (!InputStream) {
    std::printf("file does not exist.\n");
    std::fflush(stdout);
  }
  return kDone;
}

int CommandExit(SearchBlock*) {
  if (AnalyzeModeActive) return kNoCommand;
  if (!InputIsStandard()) std::fclose(InputStream);
  InputStream = nullptr;
  ClearPendingInput();
  Print(kDisplayGeneral, "\n");
  return kDone;
}

}  // namespace tolvak

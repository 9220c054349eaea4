#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include "board/game_state.h"
#include "main/input.h"
#include "main/interpreter.h"

namespace tolvak {
namespace {

// Makes InputStream a pipe that already holds text and whose writer has gone.
class InputTest : public ::testing::Test {
 protected:
  void SetUp() override { ClearPendingInput(); }
  void TearDown() override {
    if (!InputIsStandard()) std::fclose(InputStream);
    InputStream = nullptr;
    ClearPendingInput();
    if (stdin_writer_ >= 0) close(stdin_writer_);
    if (saved_stdin_ >= 0) {
      dup2(saved_stdin_, 0);
      close(saved_stdin_);
    }
    for (const std::string& name : temp_files_) unlink(name.c_str());
  }
  // A file in /tmp that holds text, removed after the test.
  void WriteTempFile(const std::string& text, std::string* name) {
    char path[] = "/tmp/tolvak-input-XXXXXX";
    int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    temp_files_.push_back(path);
    *name = path;
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fd);
  }
  // Standard input is a pipe here; its descriptor is swapped for the test (stdin_writer_ is the
  // writing end) and put back after.
  void PipeAsStandardInput() {
    saved_stdin_ = dup(0);
    ASSERT_GE(saved_stdin_, 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    stdin_writer_ = fds[1];
    ASSERT_EQ(dup2(fds[0], 0), 0);
    close(fds[0]);
  }
  // Closes the writing end: the front end is gone.
  void CloseStandardInputWriter() {
    close(stdin_writer_);
    stdin_writer_ = -1;
  }
  void Feed(const std::string& text) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    ASSERT_EQ(write(fds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
    close(fds[1]);
    InputStream = fdopen(fds[0], "r");
    ASSERT_NE(InputStream, nullptr);
  }
  std::string Line() {
    char out[kPendingInputSize];
    int r = ReadInputLine(1, out);
    return r == 1 ? std::string(out) : "<" + std::to_string(r) + ">";
  }

  int saved_stdin_ = -1;
  int stdin_writer_ = -1;
  std::vector<std::string> temp_files_;
};

TEST_F(InputTest, LinesCarriageReturnsAndIncompleteLastLine) {
  Feed("e2e4\r\nd7d5\na\r\rb\r\n\nlast without newline");
  EXPECT_EQ(Line(), "e2e4 ");
  EXPECT_EQ(Line(), "d7d5");
  EXPECT_EQ(Line(), "a \rb\r");  // only the first carriage return becomes a blank
  EXPECT_EQ(Line(), "");
  EXPECT_EQ(Line(), "<-1>");
  EXPECT_TRUE(InputIsStandard()) << "the file's end makes standard input current";
  // Its incomplete last line is dropped, not left to be glued to the next source's first line.
  EXPECT_STREQ(PendingInput, "");
}

TEST_F(InputTest, OverLongLineWithoutNewlineIsCutNotTakenAsEndOfInput) {
  // 5,000 bytes without a newline overfill the 4,352-byte buffer; the taker must not ask for 0 bytes.
  Feed(std::string(5000, 'x') + "\nok\n");
  EXPECT_EQ(Line(), std::string(4351, 'x'));
  // Regression: the 649 characters after the cut came back as a line of their own.
  EXPECT_EQ(Line(), "ok");
  EXPECT_EQ(Line(), "<-1>");
}

TEST_F(InputTest, TailOfACutLineIsDroppedOverSeveralReads) {
  Feed(std::string(4351, '#') + std::string(9000, 'y') + "\nnext\n" + std::string(4400, 'z') + "\nlast\n");
  EXPECT_EQ(Line(), std::string(4351, '#'));
  EXPECT_EQ(Line(), "next");
  EXPECT_EQ(Line(), std::string(4351, 'z'));
  EXPECT_EQ(Line(), "last");
  EXPECT_EQ(Line(), "<-1>");
}

TEST_F(InputTest, LongInputCrossesSeveralReadBlocks) {
  std::string text, expected_last;
  for (int i = 0; i < 500; ++i) text += "line number " + std::to_string(i) + "\n";
  Feed(text);
  for (int i = 0; i < 500; ++i) ASSERT_EQ(Line(), "line number " + std::to_string(i));
  EXPECT_EQ(Line(), "<-1>");
}

TEST_F(InputTest, NoWaitTakesOnlyBufferedLines) {
  std::strcpy(PendingInput, "one\ntw");
  char out[kPendingInputSize];
  EXPECT_EQ(ReadInputLine(0, out), 1);
  EXPECT_STREQ(out, "one");
  // Standard input of the test is not a terminal and protocol mode is off: the own search does not
  // poll it, so no line.
  Thinking = 1;
  EXPECT_EQ(InputPending(), 0);
  EXPECT_EQ(ReadInputLine(0, out), 0);
  Thinking = 0;
  EXPECT_STREQ(PendingInput, "tw");
}

TEST_F(InputTest, PonderAndAnalysisPollAScriptAndBatchModeToo) {
  Feed("quit\n");
  BatchMode = 1;
  Thinking = 1;
  EXPECT_EQ(InputPending(), 0) << "the own search leaves a script's lines for after the move";
  Thinking = 0;
  Pondering = 1;
  // A ponder search or an analysis at a script used to miss its lines and never end.
  EXPECT_NE(InputPending(), 0);
  char out[kPendingInputSize];
  EXPECT_EQ(ReadInputLine(0, out), 1);
  EXPECT_STREQ(out, "quit");
  Pondering = 0;
  BatchMode = 0;
}

TEST_F(InputTest, CommandFileComesFirstAndHandsBackTypedAheadInput) {
  std::string name;
  ASSERT_NO_FATAL_FAILURE(WriteTempFile("f1\nf2\nf3 no newline", &name));
  ASSERT_NO_FATAL_FAILURE(PipeAsStandardInput());
  // Typed ahead behind the "input" line: a whole line and the start of another.
  std::string typed = std::string("input ") + name + "\ntyped\npi";
  ASSERT_EQ(write(stdin_writer_, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
  char out[kPendingInputSize];
  ASSERT_EQ(ReadInputLine(1, out), 1);
  SetCommandLine(out);
  testing::internal::CaptureStdout();
  EXPECT_EQ(ExecuteOption(nullptr), kDone);
  testing::internal::GetCapturedStdout();
  // "typed" used to run before the file, and the file's first line was glued to "pi".
  EXPECT_EQ(Line(), "f1");
  EXPECT_EQ(Line(), "f2");
  EXPECT_EQ(Line(), "typed") << "the file's end hands back to standard input";
  EXPECT_TRUE(InputIsStandard());
  EXPECT_EQ(ReadInputLine(0, out), 0);
  EXPECT_STREQ(PendingInput, "pi") << "the file's incomplete last line is dropped";
  ASSERT_EQ(write(stdin_writer_, "ng\n", 3), 3);
  EXPECT_EQ(Line(), "ping");
}

TEST_F(InputTest, InputCommandSwitchesStreamsAndExitComesBack) {
  std::string name;
  ASSERT_NO_FATAL_FAILURE(WriteTempFile("from file\n", &name));
  testing::internal::CaptureStdout();
  SetCommandLine("input");
  EXPECT_EQ(ExecuteOption(nullptr), kDone);
  SetCommandLine((std::string("input=") + name).c_str());
  EXPECT_EQ(ExecuteOption(nullptr), kDone);
  EXPECT_FALSE(InputIsStandard());
  EXPECT_EQ(Line(), "from file");
  std::strcpy(PendingInput, "left over\n");
  SetCommandLine("exit");
  EXPECT_EQ(ExecuteOption(nullptr), kDone);
  EXPECT_TRUE(InputIsStandard());
  EXPECT_STREQ(PendingInput, "");
  SetCommandLine("input /no/such/file");
  EXPECT_EQ(ExecuteOption(nullptr), kDone);
  EXPECT_TRUE(InputIsStandard());
  Thinking = 1;
  SetCommandLine((std::string("input ") + name).c_str());
  EXPECT_EQ(ExecuteOption(nullptr), kRefused);
  Thinking = 0;
  AnalyzeModeActive = 1;
  SetCommandLine("exit");
  EXPECT_EQ(ExecuteOption(nullptr), kNoCommand);
  AnalyzeModeActive = 0;
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "usage:  input <filename>\n\nfile does not exist.\n");
}

TEST_F(InputTest, ProtocolModePollsThePipeAndSeesTheFrontEndGo) {
  ASSERT_NO_FATAL_FAILURE(PipeAsStandardInput());
  XboardMode = 1;
  EXPECT_EQ(InputPending(), 0) << "nothing written yet";
  ASSERT_EQ(write(stdin_writer_, "ping 1\n", 7), 7);
  EXPECT_NE(InputPending(), 0);
  BatchMode = 1;
  Thinking = 1;
  EXPECT_EQ(InputPending(), 0) << "batch mode never polls during the own search";
  Thinking = 0;
  BatchMode = 0;
  char out[kPendingInputSize];
  EXPECT_EQ(ReadInputLine(0, out), 1);
  EXPECT_STREQ(out, "ping 1");
  EXPECT_EQ(InputPending(), 0);
  std::strcpy(PendingInput, "buffered\n");
  EXPECT_NE(InputPending(), 0) << "a whole buffered line counts without asking the pipe";
  ClearPendingInput();
  CloseStandardInputWriter();  // the front end is gone: that is input at once, and then the end of input
  EXPECT_NE(InputPending(), 0);
  EXPECT_EQ(ReadInputLine(0, out), 0);
  EXPECT_EQ(ReadInputLine(1, out), -1);
  XboardMode = 0;
}

}  // namespace
}  // namespace tolvak

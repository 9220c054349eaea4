// The parallel search with real helper threads: one thread is the single-thread search exactly, the mate
// table at 4 and 8 threads, a few hundred short searches with thread-count changes, a refused thread,
// and the faults of the thread lifecycle that once hung or lost work. Every case runs under a watchdog: a hang fails it.
// Names hold "Threads": `make test-thread` runs them again under ThreadSanitizer.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "board/game_state.h"
#include "board/output.h"
#include "main/interpreter.h"
#include "platform/thread.h"
#include "search/parallel.h"
#include "search/search.h"
#include "search_test_support.h"
#include "main/startup.h"

namespace tolvak {
namespace {

using testing::FirstIllegalMove;
using testing::LoadMates;
using testing::MateCase;
using testing::SearchPosition;
using testing::SearchRun;

// Ends the process when a case runs longer than its limit: a hung search never returns otherwise.
class Watchdog {
 public:
  explicit Watchdog(int seconds, std::string what) : what_(std::move(what)) {
    thread_ = std::thread([this, seconds] {
      std::unique_lock<std::mutex> lock(mutex_);
      if (!done_cv_.wait_for(lock, std::chrono::seconds(seconds), [this] { return done_; })) {
        std::fprintf(stderr, "watchdog: %s hung\n", what_.c_str());
        std::_Exit(3);
      }
    });
  }
  ~Watchdog() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    thread_.join();
  }

 private:
  std::string what_;
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

class ParallelThreads : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!SearchBlocks[1]) AllocThreadBlocks(0);
    ResetProgramSettings();
  }
  void TearDown() override {
    StopHelperThreads(1);
    SmpIdleThreads = 0;
    ThreadCreationAllowed = nullptr;
    ResetProgramSettings();
  }
};

constexpr const char* kMiddlegame = "r1bqk2r/pp2bppp/2p5/3pP3/P2Q1P2/2N1B3/1PP3PP/R4RK1 b kq - 0 1";

TEST_F(ParallelThreads, OneThreadIsTheSingleThreadSearch) {
  Watchdog dog(120, "one-thread search");
  SearchPosition pos(kMiddlegame);
  SmpMaxThreads = 0;
  SearchRun alone = pos.Search(8);
  SmpMaxThreads = 1;
  SearchRun one = pos.Search(8);
  EXPECT_EQ(one.nodes, alone.nodes);
  EXPECT_EQ(one.pv, alone.pv);
  EXPECT_EQ(one.value, alone.value);
  EXPECT_EQ(SmpSplits.load(), 0);
  EXPECT_EQ(SmpThreadsRunning.load(), 0);
}

// Every mate of the table at its exact distance (reductions and futility off, as in the one-thread
// case), with a first move the outside engine confirms. Each table is run in two halves (even and odd
// rows), so that one case stays well inside its time limit under ThreadSanitizer.
void ExpectMateTable(int threads, std::size_t half) {
  auto cases = LoadMates();
  ASSERT_GE(cases.size(), 15u) << "tests/data/oracle_mates.txt is missing (tools/oracle/mate_fixture.py)";
  // Small trees: split as soon as a move is done, so that the helpers take part.
  SmpMinSplitNodes = 20;
  SmpMaxThreads = threads;
  int splits = 0;
  for (std::size_t i = half; i < cases.size(); i += 2) {
    const MateCase& c = cases[i];
    Watchdog dog(60, c.fen);
    SearchPosition pos(c.fen);
    LmrMinReduction = LmrMaxReduction = 0;
    PruneDepth = 0;
    const int n = c.distance > 0 ? c.distance : -c.distance;
    SearchRun run = pos.Search(2 * n + 3);
    LmrMinReduction = 1;
    LmrMaxReduction = 2;
    PruneDepth = 5;
    splits += SmpSplits.load();
    const int expected = c.distance > 0 ? MATE - 2 * n : 2 * n + 1 - MATE;
    EXPECT_EQ(run.value, expected) << threads << " threads: " << c.fen << " #" << c.distance;
    ASSERT_FALSE(run.pv.empty()) << c.fen;
    EXPECT_TRUE(c.first_moves.count(run.pv[0])) << threads << " threads: " << c.fen << " played " << run.pv[0];
    EXPECT_EQ(FirstIllegalMove(pos.block(), pos.wtm(), run.pv), -1) << c.fen;
  }
  EXPECT_EQ(SmpThreadsRunning.load(), threads - 1) << "helpers are kept while pondering is on";
  EXPECT_GT(splits, 0) << "no node was ever split";
}

TEST_F(ParallelThreads, MateTableAtFourThreadsExactDistancesEvenRows) { ExpectMateTable(4, 0); }
TEST_F(ParallelThreads, MateTableAtFourThreadsExactDistancesOddRows) { ExpectMateTable(4, 1); }
TEST_F(ParallelThreads, MateTableAtEightThreadsExactDistancesEvenRows) { ExpectMateTable(8, 0); }
TEST_F(ParallelThreads, MateTableAtEightThreadsExactDistancesOddRows) { ExpectMateTable(8, 1); }

// Short searches in a row at 8 threads, with "new", "smpmt" and "smpnice" between them: each ends
// (under the watchdog) with a legal move.
TEST_F(ParallelThreads, ShortSearchesInARowWithNewAndThreadCountChanges) {
  const char* fens[] = {kMiddlegame, "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - - 0 1",
                        "r3r1k1/ppqb1ppp/8/4p1NQ/8/2P5/PP3PPP/R3R1K1 b - - 0 1",
                        "4b3/p3kp2/6p1/3pP2p/2pP1P2/4K1P1/P3N2P/8 w - - 0 1"};
  SmpMinSplitNodes = 50;
  RunCommandLine("smpmt 8");
  int splits = 0;
  const int rounds = 240;
  for (int i = 0; i < rounds; ++i) {
    Watchdog dog(30, "search " + std::to_string(i));
    SearchPosition pos(fens[i % 4]);
    switch (i % 12) {
      case 3: {
        // What "new" does while no search runs.
        StopHelperThreads(1);
        ASSERT_EQ(SmpThreadsRunning.load(), 0);
        break;
      }
      case 5:
        RunCommandLine("smpmt 4");
        break;
      case 7:
        RunCommandLine("smpmt 8");
        break;
      case 9:
        SmpNice = 1;
        PonderingEnabled = 0;
        break;
      case 11:
        PonderingEnabled = 1;
        break;
      default:
        break;
    }
    SearchRun run = pos.Search(4 + i % 3, 0);
    splits += SmpSplits.load();
    ASSERT_FALSE(run.pv.empty()) << "search " << i;
    EXPECT_EQ(FirstIllegalMove(pos.block(), pos.wtm(), run.pv), -1) << "search " << i;
    EXPECT_LT(SmpThreadsRunning.load(), SmpMaxThreads.load());
  }
  EXPECT_GT(splits, 0);
}

// Timed searches at 8 threads check the clock often: the time check reads the root list, which helpers at
// a root split change under the root block's lock (ThreadSanitizer reported the unlocked reads).
TEST_F(ParallelThreads, TimeChecksDuringRootSplitsReadTheRootListUnderItsLock) {
  const char* fens[] = {kMiddlegame, "3r1k2/4npp1/1ppr3p/p6P/P2PPPP1/1NR5/5K2/2R5 w - - 0 1"};
  SmpMinSplitNodes = 50;
  SmpMaxThreads = 8;
  int splits = 0;
  for (int i = 0; i < 8; ++i) {
    Watchdog dog(60, "timed search " + std::to_string(i));
    SearchPosition pos(fens[i % 2]);
    testing::UseAsSearchRoot(pos.block());
    // A limit this short checks the clock every hundredth of the nodes per second.
    SearchTimeLimit = 20;
    SearchRun run = pos.Search(40, 0, false);
    splits += SmpSplits.load();
    ASSERT_FALSE(run.pv.empty()) << "search " << i;
    EXPECT_EQ(FirstIllegalMove(pos.block(), pos.wtm(), run.pv), -1) << "search " << i;
  }
  SearchTimeLimit = 0;
  EXPECT_GT(splits, 0);
}

// A thread the system refuses: an error, the count lowered to the threads running, and the search goes
// on (the start-up spin would wait for it for ever).
TEST_F(ParallelThreads, RefusedThreadCreationLowersTheCount) {
  Watchdog dog(60, "refused thread");
  ThreadCreationAllowed = [](int t) { return t < 3; };
  SearchPosition pos(kMiddlegame);
  SmpMaxThreads = 8;
  SearchRun run = pos.Search(6);
  EXPECT_NE(run.output.find("ERROR.  unable to start thread 3, using 3 threads\n"), std::string::npos) << run.output;
  EXPECT_EQ(SmpMaxThreads.load(), 3);
  EXPECT_EQ(SmpThreadsRunning.load(), 2);
  ASSERT_FALSE(run.pv.empty());
  EXPECT_EQ(FirstIllegalMove(pos.block(), pos.wtm(), run.pv), -1);
}

// "new" and "smpmt" stop helpers; when they return, the stopped helpers are gone, so that the next
// search cannot start a second thread on the number of one still running.
TEST_F(ParallelThreads, NewAndThreadCountWaitForStoppedHelpers) {
  Watchdog dog(60, "stopping helpers");
  SearchPosition pos(kMiddlegame);
  RunCommandLine("smpmt 8");
  pos.Search(5);
  ASSERT_EQ(SmpThreadsRunning.load(), 7);
  testing::StdoutOf([] { RunCommandLine("smpmt 4"); });
  EXPECT_EQ(SmpThreadsRunning.load(), 3);
  pos.Search(5);
  EXPECT_EQ(SmpThreadsRunning.load(), 3) << "three helpers were idle: none is started";
  StopHelperThreads(1);
  EXPECT_EQ(SmpThreadsRunning.load(), 0);
  SearchRun run = pos.Search(5);
  EXPECT_EQ(SmpThreadsRunning.load(), 3);
  EXPECT_NE(run.output.find("starting thread 1\n"), std::string::npos);
  EXPECT_NE(run.output.find("starting thread 3\n"), std::string::npos);
}

// "smpnice" on and pondering off: the helpers end after each search.
TEST_F(ParallelThreads, NiceHelpersEndAfterTheSearch) {
  Watchdog dog(60, "smpnice");
  SearchPosition pos(kMiddlegame);
  SmpMaxThreads = 4;
  PonderingEnabled = 0;
  SearchRun run = pos.Search(5);
  EXPECT_NE(run.output.find("terminating SMP processes.\n"), std::string::npos);
  EXPECT_EQ(SmpThreadsRunning.load(), 0);
  EXPECT_EQ(SmpIdleThreads.load(), 0);
}

}  // namespace
}  // namespace tolvak

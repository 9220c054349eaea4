// The tests' three-man generator against Debian's Gaviota tables (a different format and program): every
// legal kqk, krk, kpk, kbk and knk position with either side to move, win, draw or loss and the distance.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/egtb/tb_retrograde.h"

#ifdef TOLVAK_HAVE_GAVIOTA
#include <gtb-probe.h>
#endif

namespace tolvak::tbtest {
namespace {

TEST(ThreeManSolverAgainstGaviota, EveryPosition) {
#ifndef TOLVAK_HAVE_GAVIOTA
  FAIL() << "libgaviotatb-dev is not installed (tools/setup.sh installs it with the gaviotatb tables)";
#else
  struct stat info;
  ASSERT_EQ(stat(TOLVAK_GAVIOTA_TABLES "/kqk.gtb.cp1", &info), 0)
      << "Gaviota's three-man tables are missing in " TOLVAK_GAVIOTA_TABLES " (package gaviotatb)";
  const char** paths = tbpaths_init();
  paths = tbpaths_add(paths, TOLVAK_GAVIOTA_TABLES);
  tb_init(0, tb_CP1, paths);
  tbcache_init(8 << 20, 0);
  const ThreeManSolver& solver = Solver();
  long compared = 0, differ = 0;
  for (int kind = 1; kind <= 5; ++kind)
    for (int wtm = 0; wtm < 2; ++wtm)
      for (int wk = 0; wk < 64; ++wk)
        for (int bk = 0; bk < 64; ++bk)
          for (int man = 0; man < 64; ++man) {
            const int v = solver.Value(kind, wk, bk, man, wtm);
            if (v == kSolverIllegal) continue;
            const unsigned white_squares[] = {static_cast<unsigned>(wk), static_cast<unsigned>(man), tb_NOSQUARE};
            const unsigned black_squares[] = {static_cast<unsigned>(bk), tb_NOSQUARE};
            const unsigned char white_pieces[] = {tb_KING, static_cast<unsigned char>(kind), tb_NOPIECE};
            const unsigned char black_pieces[] = {tb_KING, tb_NOPIECE};
            unsigned info_out = 0, plies = 0;
            const int ok = tb_probe_hard(wtm ? tb_WHITE_TO_MOVE : tb_BLACK_TO_MOVE, tb_NOSQUARE, tb_NOCASTLE,
                                         white_squares, black_squares, white_pieces, black_pieces, &info_out, &plies);
            ASSERT_TRUE(ok) << "Gaviota cannot probe kind " << kind;
            // Gaviota: who mates and in how many plies -> our value from the side to move.
            int expected = 0;
            if (info_out == tb_WMATE || info_out == tb_BMATE) {
              const bool mover_wins = (info_out == tb_WMATE) == (wtm == 1);
              expected = mover_wins ? 32767 - static_cast<int>((plies + 1) / 2) : static_cast<int>(plies / 2) - 32766;
            }
            ++compared;
            if (v != expected && differ++ < 5)
              ADD_FAILURE() << "kind " << kind << " wtm " << wtm << " K" << wk << " k" << bk << " man " << man << ": "
                            << v << " vs Gaviota " << expected << " (info " << info_out << ", plies " << plies << ")";
          }
  tbcache_done();
  tb_done();
  tbpaths_done(paths);
  EXPECT_EQ(differ, 0);
  EXPECT_GT(compared, 1000000);
#endif
}

}  // namespace
}  // namespace tolvak::tbtest

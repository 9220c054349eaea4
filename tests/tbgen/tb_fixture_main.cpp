// Writes generated three-man table files for the end-to-end tests:
//   tolvak_tb_fixture <directory> <table> <side 0|1> <form> [<table> <side> <form> ...]
// form: plain, wide (16-bit entries), emd (<name>.emd), us_emd (<table>_nbw.emd), us_us (<table>_nbw_emd),
// noedot (<table>nbw.emd), short (a plain file one byte short).
#include <cstdio>
#include <string>

#include "tests/egtb/compressed_test_encoder.h"
#include "tests/egtb/tb_retrograde.h"

int main(int argc, char** argv) {
  if (argc < 5 || (argc - 2) % 3 != 0) {
    std::fprintf(stderr, "usage: tolvak_tb_fixture <dir> <table> <side> <form> ...\n");
    return 2;
  }
  const std::string dir = argv[1];
  for (int i = 2; i + 2 < argc; i += 3) {
    const std::string table = argv[i], form = argv[i + 2];
    const int side = std::stoi(argv[i + 1]);
    std::string error;
    std::vector<std::uint8_t> bytes = tolvak::tbtest::PlainThreeManTable(table, side, &error);
    if (bytes.empty()) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    const std::string suffix = side ? "nbb" : "nbw";
    std::string name = table + "." + suffix;
    if (form == "wide") bytes = tolvak::tbtest::Widen(bytes);
    if (form == "short") bytes.pop_back();
    if (form == "plain" || form == "wide" || form == "short") {
      tolvak::test::WriteFile(dir + "/" + name, bytes);
      continue;
    }
    if (form == "emd") name += ".emd";
    else if (form == "us_emd") name = table + "_" + suffix + ".emd";
    else if (form == "us_us") name = table + "_" + suffix + "_emd";
    else if (form == "noedot") name = table + suffix + ".emd";
    else {
      std::fprintf(stderr, "unknown form %s\n", form.c_str());
      return 2;
    }
    tolvak::test::WriteFile(dir + "/" + name, tolvak::test::EncodePlain(bytes).bytes);
  }
  return 0;
}

// kvcvd: writes the availability and price table "kvcvd.kec" from a readable CSV.
//
//   kvcvd encode IN.csv OUT.kec     encodes every row; stops at the first row it cannot store
//   kvcvd encoded IN.csv FILE.kec   exit 0 when FILE.kec is what encode writes
//
// CSV rows: part,colour,min,max,avg,qavg,uq,tq
//   part     part number of the catalogue (no "-", "[", "]", "," or blank)
//   colour   LDraw colour code, 0 or more
//   min, max, avg, qavg   prices in US dollars, non-negative, at most four decimals
//   uq, tq   availability counts (whole numbers, 0 or more)
// A first row beginning with "part," is a header; empty rows and rows starting with "#" are
// skipped. The encoding is engine/base/kvcvd_format.h, shared with the engine's reader.
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/base/kvcvd_format.h"

namespace {

bool encodeFile(const std::string& csvPath, std::string& out) {
  std::ifstream in(csvPath, std::ios::binary);
  if (!in) {
    std::cerr << "kvcvd: cannot read " << csvPath << "\n";
    return false;
  }
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#' || (n == 1 && line.rfind("part,", 0) == 0)) continue;
    auto row = kelvaro::kvcvd::splitCsv(line);
    if (!row) {
      std::cerr << csvPath << ":" << n << ": a row needs eight fields\n";
      return false;
    }
    auto enc = kelvaro::kvcvd::encodeRow(*row);
    if (!enc.error.empty()) {
      std::cerr << csvPath << ":" << n << ": " << enc.error << "\n";
      return false;
    }
    out += enc.line + "\n";
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string cmd = argc > 1 ? argv[1] : "";
  if ((cmd == "encode" || cmd == "encoded") && argc == 4) {
    std::string text;
    if (!encodeFile(argv[2], text)) return 1;
    if (cmd == "encode") {
      std::ofstream out(argv[3], std::ios::binary);
      out << text;
      if (!out) {
        std::cerr << "kvcvd: cannot write " << argv[3] << "\n";
        return 1;
      }
      return 0;
    }
    std::ifstream in(argv[3], std::ios::binary);
    std::string have((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (have == text) return 0;
    std::cout << argv[3] << " is not the encoding of " << argv[2] << ": run kvcvd encode\n";
    return 1;
  }
  std::cerr << "usage: kvcvd encode IN.csv OUT.kec\n       kvcvd encoded IN.csv FILE.kec\n";
  return 2;
}

// ldraw-check: reads a written LDraw model back and reports its elements, overlapping cells,
// cells outside the domain, unknown parts and the pieces that hold together by their studs.
//   ldraw-check [--parts PARTS.JSON] [--domain DOMX DOMY DOMZ] [--brick] [--loose] MODEL.ldr
// With --loose it also prints the line number of every element outside the largest piece.
// Exit status 0 when the model is clean, 1 when it is not (how many pieces it makes is a measure,
// not a fault), 2 on a usage or read error.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "ldraw_check.h"

int main(int argc, char** argv) {
  using namespace kelvaro::ldrawcheck;
  std::string parts = "parts.json", model;
  std::optional<Domain> domain;
  bool brick = false, loose = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--parts" && i + 1 < argc) {
      parts = argv[++i];
    } else if (a == "--domain" && i + 3 < argc) {
      domain = Domain{std::atoi(argv[i + 1]), std::atoi(argv[i + 2]), std::atoi(argv[i + 3])};
      i += 3;
    } else if (a == "--brick") {
      brick = true;
    } else if (a == "--loose") {
      loose = true;
    } else if (model.empty() && !a.empty() && a[0] != '-') {
      model = a;
    } else {
      model.clear();
      break;
    }
  }
  if (model.empty()) {
    std::cerr << "usage: ldraw-check [--parts PARTS.JSON] [--domain DOMX DOMY DOMZ] [--brick] [--loose] MODEL.ldr\n";
    return 2;
  }
  try {
    const Catalogue catalogue = Catalogue::load(parts, brick);
    const Report report = checkFile(model, catalogue, domain);
    std::cout << summary(report);
    if (loose)
      for (int line : report.looseLines) std::cout << "loose line " << line << "\n";
    return report.clean() ? 0 : 1;
  } catch (const std::exception& e) {
    std::cerr << e.what() << "\n";
    return 2;
  }
}

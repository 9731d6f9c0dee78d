// kvl-lint KVL_DIR COLORS_JSON KVCVD_CSV LDRAW_DIR: prints every problem of the landscape data
// and exits 1 when there is one.
#include <iostream>

#include "kvl_lint.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::cerr << "usage: kvl-lint KVL_DIR COLORS_JSON KVCVD_CSV LDRAW_DIR\n";
    return 2;
  }
  const auto problems = kelvaro::kvllint::lint({argv[1], argv[2], argv[3], argv[4]});
  for (const auto& p : problems) std::cout << p << "\n";
  if (!problems.empty()) return 1;
  std::cout << "landscape data: no problems\n";
  return 0;
}

#pragma once
// The find-and-replace page's rules over the settings store, without widgets: the LDraw file
// picked, which starts a new chain of replacements; the colour filter switched on and off; and
// one replacement of the page's texts, the chain taken from the store and put back.
#include <string>
#include <string_view>

#include "frontend/core/store.h"
#include "frontend/tools/core/find_replace.h"

namespace kelvaro::frontend {

// A file picked in the dialog: the next replacement starts a new chain from it.
void pickLdrawFile(Store& store, const std::string& path);

// The colour filter switched; returns whether it is now on (the colour entry enabled).
bool toggleColourFilter(Store& store);

// The page's texts as one replacement of the chain, which the store keeps between replacements.
struct FindReplaceTexts {
  std::string find, replace, color;
};
FindReplaceOutcome replaceFromPage(Store& store, const FindReplaceTexts& texts, const LocalStamp& now,
                                   std::string_view instructionsAddress);

}  // namespace kelvaro::frontend

/*
 * Links the settings store to the find-and-replace chain. Picking a file sets frft so the next
 * replacement starts a chain. replaceFromPage copies the store's chain fields into a
 * FindReplaceChain, runs findReplace, then writes firstTime and currentFile back.
 */
#include "frontend/tools/core/find_replace_fields.h"

namespace kelvaro::frontend {

void pickLdrawFile(Store& s, const std::string& path) {
  s.ldrawFile = path;
  s.filePathFR.path = path;
  s.frft = true;
}

bool toggleColourFilter(Store& s) {
  s.doFRColor = !s.doFRColor;
  return s.doFRColor;
}

FindReplaceOutcome replaceFromPage(Store& s, const FindReplaceTexts& texts, const LocalStamp& now,
                                   std::string_view instructionsAddress) {
  FindReplaceChain chain;
  chain.pickedFile = s.ldrawFile;
  chain.firstTime = s.frft;
  chain.currentFile = s.currFrLdraw;
  FindReplaceRequest request;
  request.find = texts.find;
  request.replace = texts.replace;
  request.colorOnly = s.doFRColor;
  request.color = texts.color;
  FindReplaceOutcome out = findReplace(chain, request, now, instructionsAddress);
  // A refusal or failure leaves the chain untouched, so these writes then keep the store as it
  // was.
  s.frft = chain.firstTime;
  s.currFrLdraw = chain.currentFile;
  return out;
}

}  // namespace kelvaro::frontend

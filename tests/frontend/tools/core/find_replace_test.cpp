/*
 * Tests the part find-and-replace tool on LDraw model text. findReplace runs against a
 * FindReplaceChain. pick sets the chain's start file, and the first success writes a new numbered
 * result next to the picked model. Later rounds rewrite that result until the next pick. Refusals
 * and failures leave the chain and the folder as they were. The lower layers are tested directly:
 * refuseFindReplace checks the typed texts, replaceInLdraw rewrites the bytes and counts the
 * changes, and ldrawPathNames, stampText and frResultText build the names and texts the outcome
 * shows. PickedModel gives each test a fresh folder holding one copied fixture, already picked.
 */
#include "frontend/tools/core/find_replace.h"

#include <sys/resource.h>
#include <sys/stat.h>

#include <csignal>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "frontend/core/file_ops.h"
#include "support/testing.h"

namespace kelvaro::frontend {
namespace {

namespace fs = std::filesystem;
using kelvaro::testing::fileNames;
using kelvaro::testing::readFile;
using kelvaro::testing::TempDir;
using kelvaro::testing::writeFile;
using Status = FindReplaceOutcome::Status;

// The instruction link passed to every findReplace call; the failure test expects it at the end of
// each failure label.
const char* guide = "https://example.org/find-and-replace";

// Resolves a fixture file under sourceDir(), so inputs and golden outputs are read from the source
// tree.
fs::path fixture(const char* name) {
  return kelvaro::testing::sourceDir() / "tests/frontend/tools/core/fixtures/find_replace" / name;
}

// A fixed local stamp for the header comment a replacement writes; stampText shows that a nonzero
// microsecond is printed as a six-digit fraction.
LocalStamp at(int microsecond = 0) { return {2026, 4, 4, 14, 30, 0, microsecond}; }

// A non-empty colour turns the filter on, so request(find, replace) leaves it off with an empty
// colour text.
FindReplaceRequest request(std::string find, std::string replace, std::string color = {}) {
  FindReplaceRequest r;
  r.find = std::move(find);
  r.replace = std::move(replace);
  r.colorOnly = !color.empty();
  r.color = std::move(color);
  return r;
}

// A folder holding a copy of the model fixture, picked as a new chain.
struct PickedModel {
  TempDir dir;
  FindReplaceChain chain;
  // Copies the fixture under the name `as`, so the naming tests can pick names with several dots
  // or no extension, then picks the copy.
  explicit PickedModel(const char* fixtureName = "car.ldr", const char* as = "car.ldr") {
    fs::copy_file(fixture(fixtureName), dir.path() / as);
    chain.pick((dir.path() / as).string());
  }
  // The temporary folder's own name, which the success label quotes as the user's folder.
  std::string folderName() const { return dir.path().filename().string(); }
};

// The fixture holds seven 3001 references, and they become 3002 in car1.ldr beside the picked
// file. After a second pick, the filter on colour 4 matches five of them, and the new result takes
// car2.ldr because car1.ldr now exists.
TEST(FindReplace, GoldenModelWithoutAndWithTheColourFilter) {
  PickedModel m;
  FindReplaceOutcome all = findReplace(m.chain, request("3001", "3002"), at(), guide);
  ASSERT_EQ(all.status, Status::replaced) << all.cause;
  EXPECT_EQ(all.count, 7);
  EXPECT_EQ(all.resultFile, m.dir.path() / "car1.ldr");
  EXPECT_EQ(readFile(all.resultFile), readFile(fixture("car_3001_by_3002.ldr")));
  EXPECT_EQ(all.label,
            "Replaced 7 of part 3001 with part 3002. \nYou can continue replacing elements. The resultant "
            "file is saved as car1.ldr in your \"" +
                m.folderName() + "\" folder and can be imported to Studio, Mecabricks, LDD, and LDraw programs.");
  EXPECT_EQ(readFile(m.dir.path() / "car.ldr"), readFile(fixture("car.ldr"))) << "the picked file is never changed";

  // a new pick, only in colour 4
  m.chain.pick((m.dir.path() / "car.ldr").string());
  FindReplaceOutcome red = findReplace(m.chain, request("3001", "3002", "4"), at(250), guide);
  ASSERT_EQ(red.status, Status::replaced) << red.cause;
  EXPECT_EQ(red.count, 5);
  EXPECT_EQ(red.resultFile, m.dir.path() / "car2.ldr");
  EXPECT_EQ(readFile(red.resultFile), readFile(fixture("car_3001_by_3002_in_red.ldr")));
  // No temporary file is left behind: the folder holds only the picked model and the two results.
  EXPECT_EQ(fileNames(m.dir.path()), (std::set<std::string>{"car.ldr", "car1.ldr", "car2.ldr"}));
}

// After a success the chain keeps working on its result: the second round rewrites car1.ldr in
// place and adds its own header comment below the first.
TEST(FindReplace, ChainContinuesOnItsResultFileUntilTheNextPick) {
  PickedModel m;
  ASSERT_EQ(findReplace(m.chain, request("3001", "3002"), at(), guide).status, Status::replaced);
  // A stamp 65 seconds later, so the two header comments can be told apart.
  FindReplaceOutcome second = findReplace(m.chain, request("3003", "3004"), {2026, 4, 4, 14, 31, 5, 0}, guide);
  ASSERT_EQ(second.status, Status::replaced) << second.cause;
  EXPECT_EQ(second.count, 1);
  EXPECT_EQ(second.resultFile, m.dir.path() / "car1.ldr");
  EXPECT_NE(second.label.find("saved as car1.ldr in your"), std::string::npos) << second.label;
  std::string text = readFile(m.dir.path() / "car1.ldr");
  // Everything before the first part line: the model's own header, one comment per replacement in
  // order, then a single STEP line ahead of the body.
  EXPECT_EQ(text.substr(0, text.find("1 4 0 0 0")),
            "0 Small car\n0 Name: car.ldr\n0 Author: Kelvaro tests\n0 FILE car.ldr\n"
            "0 // Kelvaro: 7 of part 3001 replaced with part 3002 at 2026-04-04 14:30:00\n"
            "0 // Kelvaro: 1 of part 3003 replaced with part 3004 at 2026-04-04 14:31:05\n"
            "0 STEP\n");
  // The fixture's single 3003 reference (count 1) is now 3004, while the first round's 3002 stays.
  EXPECT_NE(text.find("1 4 20 0 0 1 0 0 0 1 0 0 0 1 3004.dat\n"), std::string::npos);
  EXPECT_NE(text.find("1 4 0 0 0 1 0 0 0 1 0 0 0 1 3002.dat\n"), std::string::npos);
  EXPECT_EQ(fileNames(m.dir.path()), (std::set<std::string>{"car.ldr", "car1.ldr"}));

  // picking the model again starts a new chain from the model itself
  m.chain.pick((m.dir.path() / "car.ldr").string());
  // A new pick reads the untouched car.ldr again, so the result has none of the first chain's 3002
  // and takes the next free name, car2.ldr.
  FindReplaceOutcome fresh = findReplace(m.chain, request("3003", "3004"), at(), guide);
  ASSERT_EQ(fresh.status, Status::replaced);
  EXPECT_EQ(fresh.resultFile, m.dir.path() / "car2.ldr");
  EXPECT_EQ(readFile(fresh.resultFile).find("3002.dat"), std::string::npos);
}

// The result name is the picked name up to its first dot plus .ldr. If that name is taken,
// counting goes up from 1 to the first free number. This is why car.ldr, whose plain name is the
// picked file itself, gives car1.ldr.
TEST(FindReplace, ResultNamesNeverReplaceAFile) {
  struct Case {
    const char* picked;
    std::vector<std::string> existing;
    const char* first;
    const char* labelName;
  };
  for (const Case& c : {Case{"my.car.ldr", {}, "my.ldr", "saved as my.ldr in"},
                        Case{"my.car.ldr", {"my.ldr"}, "my1.ldr", "saved as my1.ldr in"},
                        Case{"car.ldr", {"car1.ldr", "car2.ldr"}, "car3.ldr", "saved as car3.ldr in"},
                        Case{"model", {}, "model.ldr", "saved as model.ldr in"}}) {
    SCOPED_TRACE(c.picked);
    PickedModel m("car.ldr", c.picked);
    // Files the user already has under candidate names; their contents are checked afterwards to
    // show that none was overwritten.
    for (const std::string& name : c.existing) writeFile(m.dir.path() / name, "user's " + name);
    FindReplaceOutcome o = findReplace(m.chain, request("3001", "3002"), at(), guide);
    ASSERT_EQ(o.status, Status::replaced) << o.cause;
    EXPECT_EQ(o.resultFile, m.dir.path() / c.first);
    EXPECT_NE(o.label.find(c.labelName), std::string::npos) << o.label;
    for (const std::string& name : c.existing) EXPECT_EQ(readFile(m.dir.path() / name), "user's " + name);
  }
}

// Each case makes car.ldr unusable in a different way. findReplace must fail with a cause that
// names the file. It must leave the chain in its first-time state and add no file to the folder.
TEST(FindReplace, FailuresShowTheFailureTextKeepTheChainAndWriteNothing) {
  struct Case {
    const char* name;
    std::function<void(const fs::path&)> prepare;  // makes "car.ldr" in the folder
    const char* cause;
  };
  for (const Case& c : {
           Case{"no type-1 line", [](const fs::path& d) { fs::copy_file(fixture("no_parts.ldr"), d / "car.ldr"); },
                "has no part line (no line of type 1)"},
           Case{"missing", [](const fs::path&) {}, "No such file or directory"},
           Case{"a folder", [](const fs::path& d) { fs::create_directory(d / "car.ldr"); }, "Is a directory"},
           Case{"empty file", [](const fs::path& d) { writeFile(d / "car.ldr", ""); },
                "has no part line (no line of type 1)"},
           // a file that would keep the page waiting for a writer, or reading for ever
           Case{"a named pipe", [](const fs::path& d) { ASSERT_EQ(::mkfifo((d / "car.ldr").c_str(), 0600), 0); },
                "it is not a regular file (a pipe, a device or a socket)"},
           Case{"a link to an endless device",
                [](const fs::path& d) { fs::create_symlink("/dev/zero", d / "car.ldr"); },
                "it is not a regular file (a pipe, a device or a socket)"},
           Case{"larger than a file may be",
                [](const fs::path& d) {
                  // The expected text puts maxReadBytes at 1073741824 bytes, so a file one byte
                  // longer must be refused by its size.
                  writeFile(d / "car.ldr", "");
                  fs::resize_file(d / "car.ldr", maxReadBytes + 1);  // sparse: nothing is written
                },
                "the file is 1073741825 bytes, more than the 1073741824 bytes a file may have here"},
       }) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    c.prepare(dir.path());
    // Listed after prepare, so only files that findReplace itself leaves count as a change.
    std::set<std::string> before = fileNames(dir.path());
    FindReplaceChain chain;
    chain.pick((dir.path() / "car.ldr").string());
    FindReplaceOutcome o = findReplace(chain, request("3001", "3002"), at(), guide);
    EXPECT_EQ(o.status, Status::failed);
    EXPECT_EQ(o.label,
              "The replacement failed: " + o.cause + ".\nFor instructions, visit https://example.org/find-and-replace");
    EXPECT_NE(o.cause.find(c.cause), std::string::npos) << o.cause;
    EXPECT_NE(o.cause.find("car.ldr"), std::string::npos) << o.cause;
    // A failed first round leaves the chain as if no replacement had run, with no current file.
    EXPECT_TRUE(chain.firstTime);
    EXPECT_EQ(chain.currentFile, "");
    EXPECT_EQ(fileNames(dir.path()), before);
  }
}

// Moving the result away makes the second round fail. The chain stays on the vanished result
// rather than going back to car.ldr, and nothing new is written.
TEST(FindReplace, FailureInTheMiddleOfAChainKeepsItsResultFile) {
  PickedModel m;
  ASSERT_EQ(findReplace(m.chain, request("3001", "3002"), at(), guide).status, Status::replaced);
  std::string result = m.chain.currentFile;
  fs::rename(result, m.dir.path() / "moved away.ldr");
  FindReplaceOutcome o = findReplace(m.chain, request("3003", "3004"), at(), guide);
  EXPECT_EQ(o.status, Status::failed);
  EXPECT_FALSE(m.chain.firstTime);
  EXPECT_EQ(m.chain.currentFile, result);
  EXPECT_EQ(fileNames(m.dir.path()), (std::set<std::string>{"car.ldr", "moved away.ldr"}));
}

// The picked model is padded with 20000 line ends, so its rewrite passes the 4096-byte limit set
// below. The write fails, the cause carries the system's error text, and no partial file may
// remain.
TEST(FindReplace, TemporaryFileThatCannotBeWrittenIsRemoved) {
  PickedModel m;
  writeFile(m.dir.path() / "car.ldr", readFile(fixture("car.ldr")) + std::string(20000, '\n'));
  // With SIGXFSZ ignored, a write past the file size limit fails with EFBIG instead of ending the
  // test process.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Only the soft limit is lowered, so the saved limits can be set back afterwards.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  FindReplaceOutcome o = findReplace(m.chain, request("3001", "3002"), at(), guide);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(o.status, Status::failed);
  EXPECT_NE(o.cause.find("File too large"), std::string::npos) << o.cause;
  EXPECT_TRUE(m.chain.firstTime);
  EXPECT_EQ(fileNames(m.dir.path()), std::set<std::string>{"car.ldr"});
}

// A user's file with a name like the temporary file's must keep its content, and no other file may
// remain beside the result.
TEST(FindReplace, UserFileNamedLikeTheTemporaryFileStaysUntouched) {
  PickedModel m;
  writeFile(m.dir.path() / "kmodel143000.txt", "my notes");
  FindReplaceOutcome o = findReplace(m.chain, request("3001", "3002"), at(), guide);
  ASSERT_EQ(o.status, Status::replaced) << o.cause;
  EXPECT_EQ(readFile(m.dir.path() / "kmodel143000.txt"), "my notes");
  EXPECT_EQ(fileNames(m.dir.path()), (std::set<std::string>{"car.ldr", "car1.ldr", "kmodel143000.txt"}));
}

// Each case breaks one input rule. The refusal names the field and carries that field's message,
// and it comes before any file work, so the chain stays first-time and the folder holds only
// car.ldr.
TEST(FindReplace, TextsTheReplacementCannotTakeAreRefusedBeforeTheFileIsRead) {
  const std::string find = "Part ID to find must be a part ID on one line of at most 64 characters, such as 3001.";
  const std::string replace =
      "Replacement part ID must be a part ID on one line of at most 64 characters, such as 3001.";
  const std::string colour =
      "Color ID must be a colour code (a whole number of at least 0) or a direct colour such as 0x2FF0000.";
  struct Case {
    std::string find, replace, color;  // a colour: the filter is on
    FrField field;
    std::string message;
  };
  std::vector<Case> cases = {
      {"", "3002", "", FrField::find, find},
      {" \t ", "3002", "", FrField::find, find},
      {"3001", "", "", FrField::replace, replace},
      {"3001", "  ", "", FrField::replace, replace},
      {"", "", "", FrField::find, find},
      {"30\n01", "3002", "", FrField::find, find},
      {"3001\r", "3002", "", FrField::find, find},
      {"3001", "3002\r\n", "", FrField::replace, replace},
      {"3001", "30\v02", "", FrField::replace, replace},
      {"3001", "3002\xe2\x80\xa8", "", FrField::replace, replace},
      {"3001\xc2\x85", "3002", "", FrField::find, find},
      // a file name's ending alone names no part
      {".dat", "3002", "", FrField::find, find},
      {"3001", " .DAT ", "", FrField::replace, replace},
      {std::string(65, '9'), "3002", "", FrField::find, find},
      {std::string(5000, '9'), "3002", "", FrField::find, find},
      {"3001", std::string(40, 'a') + std::string(25, 'b'), "", FrField::replace, replace},
  };
  // with the filter on, the colour is read whole: text that is no colour code from 0 up and no
  // direct colour is refused
  for (std::string typed : {"", " ", "abc", "1,5", "12abc", "0x10", "nan", "inf", "1e999", "-1", "4.0", "4 4",
                            "0x1FF0000", "0x8FF0000", "0x2FF00", "0x2FF00000", "0x2GG0000", "#2FF0000"})
    cases.push_back({"3001", "3002", typed, FrField::color, colour});
  // Long colour texts, 5000 digits or 5000 letters, are refused as well.
  cases.push_back({"3001", "3002", std::string(5000, '4'), FrField::color, colour});
  cases.push_back({"3001", "3002", std::string(5000, 'a'), FrField::color, colour});
  for (const Case& c : cases) {
    // The colour is cut to 12 characters in the trace so that the 5000-character cases stay
    // readable.
    SCOPED_TRACE("find \"" + c.find + "\", replace \"" + c.replace + "\", colour \"" + c.color.substr(0, 12) + "\"");
    PickedModel m;
    FindReplaceRequest r = request(c.find, c.replace);
    // The filter is on only for the colour cases; for the others the colour text is empty.
    r.colorOnly = c.field == FrField::color;
    r.color = c.color;
    FindReplaceOutcome o = findReplace(m.chain, r, at(), guide);
    EXPECT_EQ(o.status, Status::refused);
    EXPECT_EQ(o.refusedField, c.field);
    EXPECT_EQ(o.label, c.message);
    EXPECT_TRUE(m.chain.firstTime);
    EXPECT_EQ(fileNames(m.dir.path()), std::set<std::string>{"car.ldr"});
  }
  // 64 characters are a part ID, blanks around them aside, and so are 64 letters of two bytes each
  EXPECT_EQ(refuseFindReplace(request(" " + std::string(64, '9') + " ", "3002")), std::nullopt);
  // Sixty-four two-byte characters make 128 bytes and still pass, so the limit of 64 counts
  // characters, not bytes.
  std::string wide;
  for (int k = 0; k < 64; ++k) wide += "\xc3\xa9";
  EXPECT_EQ(refuseFindReplace(request("3001", wide)), std::nullopt);
  // colours that read as the number they are; a filter that is off reads no colour at all
  for (const char* typed : {"4", " 4 ", "+4", "04", "-0", "0x2FF0000", "0X2ff0000", " 0x3000000 "}) {
    FindReplaceRequest r = request("3001", "3002", typed);
    EXPECT_EQ(refuseFindReplace(r), std::nullopt) << typed;
  }
  // With the filter off, even a colour text that is no number passes.
  FindReplaceRequest off = request("3001", "3002");
  off.color = "abc";
  EXPECT_EQ(refuseFindReplace(off), std::nullopt);
}

// replaceInLdraw works on raw bytes, and every case uses find 3001 and replace 3002. Non-UTF-8
// text, CR LF or CR-only line ends, NUL bytes, trailing blanks and a missing final line end all
// survive. The added header comment and STEP use the file's own line end, and a comment that
// mentions 3001.dat is left alone.
TEST(ReplaceInLdraw, KeepsEveryByteOfAFileInAnyEncodingButTheReferences) {
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
    int count;
  };
  // A type-1 line up to its file name: colour 4, position 0 0 0 and the identity rotation.
  const std::string part = "1 4 0 0 0 1 0 0 0 1 0 0 0 1 ";
  for (const Case& c : {
           Case{"Latin-1 and CR LF, no final line end",
                "0 Caf\xe9 \xff\xfe model\r\n0 STEP\r\n" + part + "3001.dat\r\n0 // \xe9t\xe9 3001.dat\r\n" + part +
                    "3001.dat",
                "0 Caf\xe9 \xff\xfe model\r\n0 // Kelvaro: 2 of part 3001 replaced with part 3002 at T\r\n0 STEP\r\n" +
                    part + "3002.dat\r\n0 // \xe9t\xe9 3001.dat\r\n" + part + "3002.dat",
                2},
           Case{"CR only", part + "3001.dat\r" + part + "3003.dat\r\r",
                "0 // Kelvaro: 1 of part 3001 replaced with part 3002 at T\r0 STEP\r" + part + "3002.dat\r" + part +
                    "3003.dat\r\r",
                1},
           Case{"NUL bytes and trailing blanks", std::string("0 a\0b\n", 6) + part + "3001.dat \t\n",
                std::string("0 a\0b\n", 6) + "0 // Kelvaro: 1 of part 3001 replaced with part 3002 at T\n0 STEP\n" +
                    part + "3002.dat \t\n",
                1},
       }) {
    SCOPED_TRACE(c.name);
    // Starts at -1, so a count left unwritten would show.
    int count = -1;
    // The third argument is the stamp text that ends the header comment, as the expected outputs
    // show.
    std::optional<std::string> out = replaceInLdraw(c.input, request("3001", "3002"), "T", count);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, c.expected);
    EXPECT_EQ(count, c.count);
  }
}

// A byte-order mark before the first line is skipped as LDraw readers skip it, so a part line
// right after it is a part line; only the header's STEP meta-commands are dropped, whatever their
// spacing, and a comment that mentions one stays.
TEST(ReplaceInLdraw, ReadsTheFileAsAnLDrawReaderDoes) {
  const std::string part = "1 4 0 0 0 1 0 0 0 1 0 0 0 1 ";
  // The block replaceInLdraw puts in front of the first part line: its comment and one STEP line.
  const std::string head = "0 // Kelvaro: 2 of part 3001 replaced with part 3002 at T\n0 STEP\n";
  struct Case {
    const char* name;
    std::string input, expected;
  } cases[] = {
      {"a byte-order mark before a part line", "\xEF\xBB\xBF" + part + "3001.dat\n" + part + "3001.dat\n",
       "\xEF\xBB\xBF" + head + part + "3002.dat\n" + part + "3002.dat\n"},
      {"a byte-order mark before the header",
       "\xEF\xBB\xBF"
       "0 Car\n" +
           part + "3001.dat\n" + part + "3001.dat\n",
       "\xEF\xBB\xBF"
       "0 Car\n" +
           head + part + "3002.dat\n" + part + "3002.dat\n"},
      {"STEP lines of the header, and comments that mention one",
       "0 Car\n0 STEP\n  0   STEP  \n0\tSTEP\n0 // build notes: put a 0 STEP after each layer\n0 STEPS\n0 STEP 2\n" +
           part + "3001.dat\n0 STEP\n" + part + "3001.dat\n",
       "0 Car\n0 // build notes: put a 0 STEP after each layer\n0 STEPS\n0 STEP 2\n" + head + part +
           "3002.dat\n0 STEP\n" + part + "3002.dat\n"},
  };
  // In the third case, three header lines read as STEP whatever their spacing, and they are
  // dropped. 0 STEPS and 0 STEP 2 stay, and the STEP after the first part line is in the body and
  // stays.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int count = -1;
    std::optional<std::string> out = replaceInLdraw(c.input, request("3001", "3002"), "T", count);
    ASSERT_TRUE(out);
    EXPECT_EQ(*out, c.expected);
    // Both part lines match in every case, the first even right after a byte-order mark.
    EXPECT_EQ(count, 2);
  }
}

// A line is replaced only when it is type 1 with exactly fourteen fields, the last being the file
// name. Its colour must also pass the filter. Finally, its name, less one trailing .dat of any
// case, must equal the find ID less the same, ignoring case. The written extension is kept.
TEST(ReplaceInLdraw, ReplacesEveryReferenceAnLDrawReaderReadsAsThePartAndNothingElse) {
  struct Case {
    std::string line;
    const char* find;
    const char* color;     // the filter's colour, or nullptr
    std::string replaced;  // the line afterwards; empty: unchanged
  };
  // The position and rotation fields between colour and file name, with a blank on each side.
  const std::string m = " 0 0 0 1 0 0 0 1 0 0 0 1 ";
  const Case cases[] = {
      {"1 4" + m + "3001.dat", "3001", nullptr, "1 4" + m + "3002.dat"},
      // file names in any case; the file's own extension stays as it was written
      {"1 4" + m + "3001.DAT", "3001", nullptr, "1 4" + m + "3002.DAT"},
      {"1 4" + m + "3001a.dat", "3001A", nullptr, "1 4" + m + "3002.dat"},
      // any run of blanks or tabs between the fields, leading and trailing blanks
      {"   1 4" + m + "3001.dat", "3001", nullptr, "   1 4" + m + "3002.dat"},
      {"1\t4\t0\t0\t0\t1 0 0 0 1 0 0 0 1\t\t3001.dat", "3001", nullptr, "1\t4\t0\t0\t0\t1 0 0 0 1 0 0 0 1\t\t3002.dat"},
      {"1  4" + m + "  3001.dat  ", "3001", nullptr, "1  4" + m + "  3002.dat  "},
      // the part ID typed with blanks around it, or as its file name
      {"1 4" + m + "3001.dat", " 3001\t", nullptr, "1 4" + m + "3002.dat"},
      {"1 4" + m + "3001.dat", "3001.dat", nullptr, "1 4" + m + "3002.dat"},
      {"1 4" + m + "3001.DAT", " 3001.Dat ", nullptr, "1 4" + m + "3002.DAT"},
      {"1 4" + m + "3001.dat.dat", "3001.dat.dat", nullptr, "1 4" + m + "3002.dat"},
      // the colour filter reads the colour as a number
      {"1 04" + m + "3001.dat", "3001", "4", "1 04" + m + "3002.dat"},
      {"1 14" + m + "3001.dat", "3001", "4", ""},
      {"1 0x2FF0000" + m + "3001.dat", "3001", "4", ""},
      // a direct colour, in either case of its hex digits
      {"1 0x2FF0000" + m + "3001.dat", "3001", "0x2ff0000", "1 0x2FF0000" + m + "3002.dat"},
      {"1 0x2ff0000" + m + "3001.dat", "3001", "0x2FF0000", "1 0x2ff0000" + m + "3002.dat"},
      {"1 0x2FF0001" + m + "3001.dat", "3001", "0x2FF0000", ""},
      {"1 4" + m + "3001.dat", "3001", "0x2FF0000", ""},
      // no reference to the part
      {"1 4" + m + "13001.dat", "3001", nullptr, ""},
      {"1 4" + m + "3001a.dat", "3001", nullptr, ""},
      {"1 4" + m + "3001.ldr", "3001", nullptr, ""},
      {"1 4" + m + "s/3001.dat", "3001", nullptr, ""},
      {"1 4" + m + "3001.dat 3001.dat", "3001", nullptr, ""},  // one file name holding a blank
      {"0 // 3001.dat", "3001", nullptr, ""},
      {"2 24 0 0 0 1 0 0 3001.dat", "3001", nullptr, ""},
      {"1 4 0 0 0 3001.dat", "3001", nullptr, ""},  // too few fields
      {"11 4" + m + "3001.dat", "3001", nullptr, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    FindReplaceRequest r = request(c.find, "3002", c.color ? c.color : "");
    int count = -1;
    // a part line first, so that the line is in the body
    std::optional<std::string> out = replaceInLdraw("1 4" + m + "x.dat\n" + c.line + "\n", r, "T", count);
    ASSERT_TRUE(out);
    // Skips the inserted header up to and including its STEP line (seven bytes with the line end),
    // leaving only the body.
    const std::string body = out->substr(out->find("0 STEP\n") + 7);
    const std::string& expected = c.replaced.empty() ? c.line : c.replaced;
    EXPECT_EQ(body, "1 4" + m + "x.dat\n" + expected + "\n");
    // Only the tested line may count; x.dat never matches 3001.
    EXPECT_EQ(count, c.replaced.empty() ? 0 : 1);
  }
  // a replacement by the same part still counts the line
  int count = 0;
  replaceInLdraw("1 4" + m + "3001.dat\n", request("3001", "3001"), "T", count);
  EXPECT_EQ(count, 1);
  // the head names the part IDs without their blanks
  std::optional<std::string> out = replaceInLdraw("1 4" + m + "3001.dat\n", request(" 3001 ", "3002\t"), "T", count);
  EXPECT_EQ(out->substr(0, out->find('\n')), "0 // Kelvaro: 1 of part 3001 replaced with part 3002 at T");
  // a replacement typed as its file name writes the part's name once, not "3002.dat.dat"
  out = replaceInLdraw("1 4" + m + "3001.DAT\n", request("3001.dat", "3002.dat"), "T", count);
  EXPECT_EQ(*out, "0 // Kelvaro: 1 of part 3001 replaced with part 3002 at T\n0 STEP\n1 4" + m + "3002.DAT\n");
}

// IDs typed with .DAT or .dat and blanks reach the same seven replacements and golden file as
// plain 3001 and 3002, and the label names the bare IDs.
TEST(FindReplace, APartIdTypedAsItsFileNameIsThePart) {
  PickedModel m;
  FindReplaceOutcome o = findReplace(m.chain, request("3001.DAT", " 3002.dat "), at(), guide);
  ASSERT_EQ(o.status, Status::replaced) << o.label;
  EXPECT_EQ(o.count, 7);
  EXPECT_EQ(o.label.substr(0, o.label.find('\n')), "Replaced 7 of part 3001 with part 3002. ");
  EXPECT_EQ(readFile(o.resultFile), readFile(fixture("car_3001_by_3002.ldr")));
}

TEST(FindReplaceNames, PathComponentsAndStamps) {
  struct Case {
    const char* path;
    std::optional<LdrawPathNames> names;
  };
  for (const Case& c : {Case{"/photos/my.car.ldr", LdrawPathNames{"/photos/", "photos", "my"}},
                        Case{"/home/u/Models/car", LdrawPathNames{"/home/u/Models/", "Models", "car"}},
                        Case{"C:\\Models\\car.ldr", LdrawPathNames{"C:\\Models\\", "Models", "car"}},
                        Case{"/car.ldr", LdrawPathNames{"/", "", "car"}}, Case{"car.ldr", std::nullopt}}) {
    SCOPED_TRACE(c.path);
    std::optional<LdrawPathNames> names = ldrawPathNames(c.path);
    ASSERT_EQ(names.has_value(), c.names.has_value());
    if (!names) continue;
    EXPECT_EQ(names->folderPath, c.names->folderPath);
    EXPECT_EQ(names->folderName, c.names->folderName);
    EXPECT_EQ(names->baseName, c.names->baseName);
  }
  // Whole seconds print without a fraction; 250 microseconds print as .000250.
  EXPECT_EQ(stampText({2024, 5, 1, 9, 7, 3, 0}), "2024-05-01 09:07:03");
  EXPECT_EQ(stampText({2024, 12, 31, 23, 59, 59, 250}), "2024-12-31 23:59:59.000250");
  // The number 0 gives my.ldr with no suffix, the form of the first free result name.
  EXPECT_EQ(frResultText(2, "3001", "3002", "my", 0, "Models"),
            "Replaced 2 of part 3001 with part 3002. \nYou can continue replacing elements. The resultant file is "
            "saved as my.ldr in your \"Models\" folder and can be imported to Studio, Mecabricks, LDD, and LDraw "
            "programs.");
}

}  // namespace
}  // namespace kelvaro::frontend

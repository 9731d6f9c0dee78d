// The estimate and the engine run through the window, with scripted console programs: the
// generation page and its notice, the result pages and their logs, the fatal page, saving, and a
// long run that keeps the window alive and stops when the window closes.
#include "frontend/core/runs.h"

#include <csignal>
#include <fstream>

#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QtTest>
#include <nlohmann/json.hpp>

#include "frontend/core/json_text.h"
#include "frontend/shell/engine_run.h"
#include "support/ui_support.h"

using namespace kelvaro::uitest;
namespace fs = std::filesystem;

namespace {

// an engine that writes a working file and prints the given lines after it; RESULT in a line
// stands for the working file's path
std::string engineScript(const std::vector<std::string>& lines) {
  // Builds a shell script that writes a one-line-header LDraw working file at
  // $here/KelvaroWorking01.02.03.ldr and then prints each given line in order. The script uses
  // $here but never sets it itself. The results tests expect this exact working path back in the
  // log and as the file to save.
  std::string s =
      "w=\"$here/KelvaroWorking01.02.03.ldr\"\n"
      "printf '0 Kelvaro model\\n1 15 0 0 0 1 0 0 0 1 0 0 0 1 3024.dat\\n' > \"$w\"\n";
  for (const std::string& line : lines) {
    // the shell sees the line in double quotes: "$" stays a "$"
    std::string l;
    for (char c : line) {
      // Each "$" gets a backslash so the shell prints it as is. For example, "shape.$Time elapsed"
      // is printed as "shape.$Time elapsed", which the log keeps and the result page shows with a
      // line break in its place.
      if (c == '$') l += '\\';
      l += c;
    }
    // RESULT is replaced only after escaping, so the inserted "$w" keeps its "$" and expands to
    // the working path. Escaping afterwards would print "$w" literally. Each search restarts from
    // the front, and it ends because "$w" holds no RESULT.
    for (std::size_t k = l.find("RESULT"); k != std::string::npos; k = l.find("RESULT")) l.replace(k, 6, "$w");
    // The line goes in as printf's argument, not its format, so a "%" in a scripted line is
    // printed rather than read as a conversion.
    s += "printf '%s\\n' \"" + l + "\"\n";
  }
  return s;
}

QString labelText(App& app, const char* name) {
  auto* l = find<QLabel>(app, name);
  return l ? l->text() : QString("<none>");
}

// Returns the text of a file in home/Logs whose name starts with the prefix (rfind at 0 is a
// starts-with test), or "<no log>" if none does. Directory order is unspecified, so with several
// matching files any one of them may come back.
std::string logWith(const fs::path& home, const std::string& prefix) {
  for (const auto& e : fs::directory_iterator(home / "Logs"))
    if (e.path().filename().string().rfind(prefix, 0) == 0) return readFile(e.path());
  return "<no log>";
}

}  // namespace

// Each test slot gets a fresh temporary home through init and cleanup. The estimator there is
// replaced by a script unless a test writes its own first.
class RunsTest : public QObject {
  Q_OBJECT
  TempHome* home_ = nullptr;

  // the program on the generation page of a small OBJ model, studs up
  Started atGenerationPage() {
    // A one-vertex OBJ is enough to carry the run through the file and settings pages. The
    // estimator is whatever script is in place when this is called, so tests that need a
    // particular estimate must fake it beforehand.
    fs::path model = home_->path() / "m" / "cube.obj";
    writeFile(model, "v 0 0 0\n");
    Started s = startProgram(home_->path());
    handleFilePathData(s.app(), model.string());
    s.store().fileFormat = "obj";
    genSpecs(s.app());
    settle();
    click(s.app(), "genB");
    // qFatal aborts the whole test executable rather than failing one slot, because nothing later
    // can run without the generation page.
    if (!QTest::qWaitFor([&] { return find(s.app(), "genButton") != nullptr; }, 10000)) qFatal("no generation page");
    return s;
  }

  // waitFor names the object that marks the end of the run: "text" for the complete or
  // unsuccessful page, "fatal" for the fatal page. Generation gets 20 s, twice the wait for
  // reaching the page.
  void generate(Started& s, const char* waitFor = "text") {
    click(s.app(), "genButton");
    if (!QTest::qWaitFor([&] { return find(s.app(), waitFor) != nullptr; }, 20000)) {
      QStringList all;
      for (auto* l : s.app().root()->findChildren<QLabel*>()) all << l->objectName() + "=" + l->text().left(40);
      // On timeout this dumps everything useful to a hung run: each label's name with its first 40
      // characters, window visibility, the child pointer and the interface log.
      qFatal("the run does not end; visible %d; child %p; labels: %s; log: %s", s.app().root()->isVisible(),
             (void*)s.app().child(), qPrintable(all.join(" | ")), readFile(s.program->state->log.path()).c_str());
    }
    settle();
  }

 private slots:
  void init() {
    home_ = new TempHome;
    // A default estimate that reads, so the settings page can move on to the generation page.
    fakeProgram(home_->path(), "KelvaroEstimator", "echo '0:00:01,7'");
  }
  void cleanup() {
    delete home_;
    home_ = nullptr;
  }

  // Each script either prints something that is not a readable estimate or exits with failure, and
  // every case must end on the "unreadable" notice. Only a model fault gets a reason under it,
  // with the "model: " prefix removed; a preferences fault gets none.
  void theEstimateNoticeForOutputThatDoesNotRead() {
    const char* modelReason = "model: /m/cube.obj line 3: a face needs at least three corners";
    const char* keyFault = "Estimator preferences: the key \"dim\" must be a number";
    const struct {
      std::string script;
      const char* reason;  // what stands under the notice, or nullptr
    } cases[] = {
        {"", nullptr},
        {"echo '1,2,3'", nullptr},
        {"echo 'x,abc'", nullptr},
        {"echo '0:00:01,nan'", nullptr},
        {"exit 3", nullptr},
        {std::string("echo '") + modelReason + "' >&2\nexit 2",
         "/m/cube.obj line 3: a face needs at least three corners"},
        // a fault of the preferences the estimator was given is the program's: its key names stay in the log
        {std::string("echo '") + keyFault + "' >&2\nexit 2", nullptr},
    };
    for (const auto& c : cases) {
      fakeProgram(home_->path(), "KelvaroEstimator", c.script);
      fs::remove(home_->path() / "kconfigs.txt");
      Started s = startProgram(home_->path());
      genSpecs(s.app());
      settle();
      click(s.app(), "genB");
      QTRY_VERIFY(find(s.app(), "unreadable"));
      // 4.5:1 is the WCAG AA contrast minimum for normal text.
      QVERIFY(contrastRatio(find<QLabel>(s.app(), "unreadable")) >= 4.5);
      QCOMPARE(labelText(s.app(), "unreadableReason"), c.reason ? QString(c.reason) : QString("<none>"));
      // The key name from the preferences fault must not reach any visible text; it stays only in
      // the log.
      for (const QString& shown : shownTexts(s.app())) QVERIFY2(!shown.contains("\"dim\""), qPrintable(shown));
      QVERIFY(!fs::exists(home_->path() / "kconfigs.txt"));  // not written after a failed estimate
      // After a failed estimate, Back returns to the file-type page, not to the settings.
      click(s.app(), "backButton");
      QVERIFY(find(s.app(), "fileTypeText"));
    }
  }

  // An estimator error starting with "settings: " becomes the "unbuildable" page in place of the
  // generation page. The prefix is removed from the reason shown under it.
  void aSizeTheEngineCannotBuildIsSaidBeforeGenerateAndLeadsBackToTheSettings() {
    fakeProgram(home_->path(), "KelvaroEstimator",
                "echo 'settings: The domain of 1e+301 x 5 x 5 studs is too large to build.' >&2\nexit 2");
    Started s = startProgram(home_->path());
    // Set so the way back must lead to the SNOT settings; without it the title would be the
    // studs-up one.
    s.store().doSNOT = true;
    genSpecs(s.app());
    settle();
    click(s.app(), "genB");
    QTRY_VERIFY(find(s.app(), "unbuildable"));
    QVERIFY(contrastRatio(find<QLabel>(s.app(), "unbuildable")) >= 4.5);
    QVERIFY(!find(s.app(), "genButton"));
    QCOMPARE(labelText(s.app(), "unbuildable"),
             QString("Your model cannot be built at this size.\nPlease go back and choose another size or scale."));
    QCOMPARE(labelText(s.app(), "unbuildableReason"),
             QString("The domain of 1e+301 x 5 x 5 studs is too large to build."));
    // Return goes back as the button does: to the settings of the model's style
    key(s.app(), Qt::Key_Return);
    QCOMPARE(labelText(s.app(), "title"), QString("SNOT Generation Options"));
  }

  // Checks the sentence built from the estimator's output and the JSON the estimator was given.
  // The format is obj and dim is 30 for this setup.
  void theEstimatorsArgumentAndTheSentence() {
    fakeProgram(home_->path(), "KelvaroEstimator", "echo '0:05:00,630'");
    Started s = atGenerationPage();
    QCOMPARE(labelText(s.app(), "estimate"),
             QString("With current settings, the sculpture will take roughly 2 minutes to generate."));
    auto arg = nlohmann::ordered_json::parse(fakeArgument(home_->path(), "KelvaroEstimator"));
    QCOMPARE(arg["format"].get<std::string>(), std::string("obj"));
    QCOMPARE(arg["dim"].get<int>(), 30);
    QVERIFY(arg["active"].get<int>() > 0);
    QVERIFY(fs::exists(home_->path() / "kconfigs.txt"));  // written after the estimate
    // Three newlines set each estimation apart in the interface log.
    QVERIFY(logWith(home_->path(), "Kelvaro Interface Log").find("\n\n\nStarting estimation: ") != std::string::npos);
  }

  // A kvvs model skips the estimator entirely: its argument file stays empty and the sentence is
  // the fixed "a few seconds" one.
  void aKvvsModelStartsNoEstimate() {
    Started s = startProgram(home_->path());
    s.store().fileFormat = "kvvs";
    s.store().filePath = (home_->path() / "v.kvvs").string();
    genPage(s.app());
    settle();
    QCOMPARE(labelText(s.app(), "estimate"),
             QString("With current settings, the sculpture will take a few seconds to generate."));
    QCOMPARE(fakeArgument(home_->path(), "KelvaroEstimator"), std::string());
    click(s.app(), "backButton");
    QCOMPARE(labelText(s.app(), "title"), QString("Studs-up Generation Options"));
  }

  // The engine's output holds a "Placed" progress line and a line after the result. The expected
  // log below leaves both out but keeps the version line, the bare FINISHED and the result line
  // with its literal "$".
  void aSuccessfulRunItsPageAndItsLog() {
    fakeProgram(home_->path(), "KelvaroCore",
                engineScript({"Kelvaro 2.3", "Placed 3 FINISHED", "FINISHED",
                              "RESULT (8965429) 1 (8965429) Created a model with dimensions 1 x 1 x 1 studs using 1 "
                              "element in 1 shape.$Time elapsed: 0s",
                              "after the result"}));
    Started s = atGenerationPage();
    generate(s);
    App& app = s.app();
    QCOMPARE(labelText(app, "text"), QString("Generation complete."));
    QCOMPARE(labelText(app, "finalText"),
             QString("Created a model with dimensions 1 x 1 x 1 studs using 1 element in 1 shape.\nTime elapsed: 0s"));
    QVERIFY(labelText(app, "text3").startsWith("Your model will be saved as an LDraw (.ldr) file."));
    QVERIFY(find(app, "save"));
    std::string working = (home_->path() / "KelvaroWorking01.02.03.ldr").string();
    // The log starts with the two lines the interface adds before launching; RESULT in the script
    // became the working file's path.
    QCOMPARE(logWith(home_->path(), "Kelvaro Log "),
             "Preparing...\nLaunching sculpture engine\nKelvaro 2.3\nFINISHED\n" + working +
                 " (8965429) 1 (8965429) Created a model with dimensions 1 x 1 x 1 studs using 1 element in 1 "
                 "shape.$Time elapsed: 0s\n");
    // The in-memory log buffer is emptied once it has been written to the log file.
    QVERIFY(s.program->state->logText.empty());
    // the argument is the whole document the program built for the run, as one text
    const std::string argument = fakeArgument(home_->path(), "KelvaroCore");
    // The engine's argument is the run's document serialised by jsonText. Parsing with
    // ordered_json keeps key order, so base_size must be written first.
    QCOMPARE(argument, kelvaro::frontend::jsonText(s.program->state->ep));
    QCOMPARE(nlohmann::ordered_json::parse(argument).begin().key(), std::string("base_size"));
  }

  // A second field of 0 makes the page unsuccessful: no save button and an empty text3. Return
  // goes to the start page instead.
  void anEngineThatPlacedNothing() {
    fakeProgram(home_->path(), "KelvaroCore",
                engineScript({"FINISHED",
                              "RESULT (8965429) 0 (8965429) Generation has failed. Your model may be too small at the "
                              "length you selected.$Time elapsed: 0s"}));
    Started s = atGenerationPage();
    generate(s);
    QCOMPARE(labelText(s.app(), "text"), QString("Generation unsuccessful."));
    QVERIFY(labelText(s.app(), "finalText").contains("\nTime elapsed"));
    QCOMPARE(labelText(s.app(), "text3"), QString());
    QVERIFY(!find(s.app(), "save"));
    key(s.app(), Qt::Key_Return);
    QVERIFY(find(s.app(), "sculptureTileButton"));
  }

  // Cases: a result line with only two parts; one with four; one with three parts whose first is
  // not the working file's path; and no result line at all. Each must end on the fatal page.
  void resultLinesThatDoNotSplitInThreeEndOnTheFatalPage() {
    for (const char* result : {"RESULT (8965429) 1", "RESULT (8965429) 1 (8965429) a (8965429) b",
                               "/etc/passwd (8965429) 1 (8965429) Created", ""}) {
      // Logs is emptied each round so logWith finds this case's matrix log and not an earlier one.
      fs::remove_all(home_->path() / "Logs");
      fs::create_directories(home_->path() / "Logs");
      std::vector<std::string> lines = {"line one", "FINISHED"};
      if (*result) lines.push_back(result);
      fakeProgram(home_->path(), "KelvaroCore", engineScript(lines));
      Started s = atGenerationPage();
      generate(s, "fatal");
      QVERIFY(labelText(s.app(), "fatal").contains("A fatal error occured during generation."));
      QVERIFY(contrastRatio(find<QLabel>(s.app(), "fatal")) >= 4.5);
      std::string matrix = logWith(home_->path(), "Kelvaro Matrix Log ");
      // The matrix log must begin with the two interface lines and then the engine's own lines, in
      // order.
      QVERIFY2(matrix.rfind("Preparing...\nLaunching sculpture engine\nline one\nFINISHED\n", 0) == 0, matrix.c_str());
      QVERIFY(s.program->state->logText.empty());
      QVERIFY(logWith(home_->path(), "Kelvaro Interface Log").find("Posted sculpture generation fatal error") !=
              std::string::npos);
    }
  }

  // A failing engine whose stderr holds a timestamp-prefixed line shows that line, without its
  // stamp, on the unsuccessful page. No stamped line, a zero exit or death by signal leads to the
  // fatal page instead.
  void anEngineThatEndsWithItsReasonShowsItOnTheUnsuccessfulPage() {
    const struct {
      const char* script;
      const char* reason;  // nullptr: the fatal page
    } cases[] = {
        {"echo 'Kelvaro 2.3'\necho '2024/05/01 09:07:03 Generation preferences: the key \"grid\" must be at least 1, "
         "not 0' >&2\nexit 2",
         "Generation preferences: the key \"grid\" must be at least 1, not 0"},
        // the last stamped line is the reason; other lines around it are not
        {"echo 'a warning' >&2\necho '2024/05/01 09:07:03 first' >&2\n"
         "echo '2024/05/01 09:07:04 The model /m/cube.obj has no vertices.' >&2\necho '' >&2\nexit 1",
         "The model /m/cube.obj has no vertices."},
        {"echo 'no stamp' >&2\nexit 1", nullptr},
        {"echo '2024/05/01 09:07:03 stamped' >&2\nexit 0", nullptr},
        {"echo '2024/05/01 09:07:03 stamped' >&2\nkill -9 $$", nullptr},
    };
    for (const auto& c : cases) {
      fakeProgram(home_->path(), "KelvaroCore", c.script);
      Started s = atGenerationPage();
      App& app = s.app();
      // Fatal cases only need the fatal page to appear; the page and log checks below apply only
      // to cases with a reason.
      generate(s, c.reason ? "text" : "fatal");
      if (!c.reason) continue;
      QCOMPARE(labelText(app, "text"), QString("Generation unsuccessful."));
      QCOMPARE(labelText(app, "finalText"), QString(c.reason));
      QCOMPARE(labelText(app, "text3"), QString());
      QVERIFY(!find(app, "save"));
      // the reason is in the interface log as the engine wrote it, and the way back is there
      // the run's entries stand around what the engine wrote (the log may hold earlier runs of
      // this test): "End generation" once it has ended
      const std::string log = readFile(s.program->state->log.path());
      // rfind picks the newest run's start, because this test's earlier cases wrote to the same
      // interface log.
      const std::size_t start = log.rfind("\n\n\nStarting generation: ");
      // The leading space and trailing newline match the reason as a whole entry ending a line,
      // not as part of a longer one.
      const std::size_t reason = log.find(std::string(" ") + c.reason + "\n", start);
      QVERIFY(start != std::string::npos && reason != std::string::npos);
      // The first "End generation" after this run's start comes after the reason, so the reason
      // was logged while the run was still open.
      QVERIFY(log.find("\nEnd generation\n", start) > reason);
      QVERIFY(log.find("\nEnd generation\n", reason) != std::string::npos);
      // "back" here returns to the studs-up settings, since no style was changed.
      click(app, "back");
      QCOMPARE(labelText(app, "title"), QString("Studs-up Generation Options"));
    }
  }

  // textureFile names a picture that was never created, with colouring on and materials off. The
  // check must fail before launch, so the engine's argument file stays empty.
  void aPictureDeletedAfterItWasPickedIsSaidOnTheUnsuccessfulPage() {
    Started s = atGenerationPage();
    fs::path bmp = home_->path() / "m" / "gone.bmp";
    s.store().doColor = true;
    s.store().doMTL = false;
    s.store().textureFile = bmp.string();
    generate(s);
    QCOMPARE(labelText(s.app(), "text"), QString("Generation unsuccessful."));
    QCOMPARE(labelText(s.app(), "finalText"),
             QString("The picture \"%1\" is not there any more: it was moved or deleted after it was picked.")
                 .arg(QString::fromStdString(bmp.string())));
    QCOMPARE(fakeArgument(home_->path(), "KelvaroCore"), std::string());  // no engine run
  }

  // With the engine's file removed the launch itself fails, which ends on the fatal page; its
  // startPage button leads home.
  void anEngineThatCannotStart() {
    Started s = atGenerationPage();
    fs::remove(home_->path() / "KelvaroCore");
    generate(s, "fatal");
    click(s.app(), "startPage");
    QVERIFY(find(s.app(), "sculptureTileButton"));
  }

  void savingMovesTheWorkingFileAcrossFileSystemsAndACancelKeepsIt() {
    fakeProgram(home_->path(), "KelvaroCore",
                engineScript({"FINISHED", "RESULT (8965429) 1 (8965429) Created a model.$Time elapsed: 0s"}));
    Started s = atGenerationPage();
    generate(s);
    App& app = s.app();
    fs::path working = home_->path() / "KelvaroWorking01.02.03.ldr";
    std::string bytes = readFile(working);

    // No answer is queued for this click, and the test treats it as a cancel: the button and the
    // working file remain. The name suggested is "cube", from cube.obj.
    click(app, "save");  // cancelled
    QVERIFY(find(app, "save"));
    QVERIFY(fs::exists(working));
    QCOMPARE(s.dialogs->suggestions.back(), QString("cube"));

    // A target in a folder that does not exist: the save fails with a message, and the working
    // file must survive because the move never happened.
    s.dialogs->answers.push_back(QString::fromStdString((home_->path() / "missing" / "x.ldr").string()));
    click(app, "save");  // a folder that is not there: nothing lost, the button stays
    QVERIFY(find(app, "save"));
    QVERIFY(fs::exists(working));
    QVERIFY(labelText(app, "text3").startsWith("The model could not be saved"));

    // /dev/shm is usually a separate tmpfs, so the move cannot be a simple rename and needs a
    // copy. Without it the test falls back to the home folder, on the same file system. The pid in
    // the name keeps test runs running side by side apart.
    fs::path other = fs::exists("/dev/shm") ? fs::path("/dev/shm") : home_->path();
    fs::path target = other / ("kelvaro-save-test-" + std::to_string(::getpid()) + ".ldr");
    // An existing file at the target shows that saving replaces it byte for byte with the working
    // file.
    std::ofstream(target) << "an older file";
    s.dialogs->answers.push_back(QString::fromStdString(target.string()));
    click(app, "save");
    QCOMPARE(readFile(target), bytes);
    QVERIFY(!fs::exists(working));
    fs::remove(target);
    QCOMPARE(labelText(app, "text"), QString("Your model has been saved."));
    QVERIFY(!find(app, "save"));
    QVERIFY(!find(app, "text4"));
    // After saving, Return leads to the start page.
    key(app, Qt::Key_Return);
    QVERIFY(find(app, "sculptureTileButton"));
  }

  // The suggested name is cut at the first dot and marked restructured: "/models/castle.big.kvvs"
  // gives "castle restructured.ldr".
  void aKvvsModelIsSavedAsRestructured() {
    fakeProgram(home_->path(), "KelvaroCore",
                engineScript({"FINISHED", "RESULT (8965429) 1 (8965429) Created a model.$Time elapsed: 0s"}));
    Started s = startProgram(home_->path());
    s.store().fileFormat = "kvvs";
    handleFilePathData(s.app(), "/models/castle.big.kvvs");
    genPage(s.app());
    settle();
    generate(s);
    click(s.app(), "save");
    QCOMPARE(s.dialogs->suggestions.back(), QString("castle restructured.ldr"));
  }

  // Materials and colour are on, but no cube.mtl exists, so picture collection fails. The engine
  // gets both off, yet the store keeps both on for the next run.
  void theMaterialSwitchesComeBackAfterAFailedPictureCollection() {
    fakeProgram(home_->path(), "KelvaroCore", engineScript({"FINISHED", "RESULT (8965429) 1 (8965429) Created"}));
    Started s = atGenerationPage();
    s.store().doMTL = true;
    s.store().doColor = true;  // the model has no MTL file beside it
    generate(s);
    auto ep = nlohmann::ordered_json::parse(fakeArgument(home_->path(), "KelvaroCore"));
    QCOMPARE(ep["material"].get<bool>(), false);
    QCOMPARE(ep["color"].get<bool>(), false);
    QVERIFY(s.store().doMTL);
    QVERIFY(s.store().doColor);
    QVERIFY(logWith(home_->path(), "Kelvaro Interface Log")
                .find("Disabled image texture due to failure collecting images") != std::string::npos);
  }

  // A photo whose download broke off, named as cameras name them: the textured model is built
  // without its colours and the result page says so; the mosaic or the picture colouring refuses it
  // with its name before the engine runs.
  void aPictureCutShortIsNeverTakenForAWholeOne() {
    fakeProgram(home_->path(), "KelvaroCore", engineScript({"FINISHED", "RESULT (8965429) 1 (8965429) Created"}));
    Started s = atGenerationPage();
    const fs::path folder = home_->path() / "m", photo = folder / "IMG_0001.JPG";
    // A 64x48 gradient gives the JPEG real image data. Cutting the file to half its bytes then
    // damages it partway through rather than leaving an empty file.
    QImage picture(64, 48, QImage::Format_RGB32);
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 64; ++x) picture.setPixel(x, y, qRgb(x * 4, y * 5, (x * y) % 256));
    picture.save(QString::fromStdString(photo.string()), "JPEG", 95);
    const std::string whole = readFile(photo);
    writeFile(photo, whole.substr(0, whole.size() / 2));
    // The MTL points its diffuse map at the damaged photo, so the material run must inspect it.
    writeFile(folder / "cube.mtl", "newmtl skin\nmap_Kd IMG_0001.JPG\n");
    s.store().doMTL = true;
    s.store().doColor = true;
    generate(s);
    auto ep = nlohmann::ordered_json::parse(fakeArgument(home_->path(), "KelvaroCore"));
    QCOMPARE(ep["material"].get<bool>(), false);
    QCOMPARE(ep["color"].get<bool>(), false);
    QCOMPARE(labelText(s.app(), "text"), QString("Generation complete."));
    QVERIFY(labelText(s.app(), "finalText").contains("The model's textures could not be used"));
    QVERIFY(logWith(home_->path(), "Kelvaro Interface Log")
                .find("\"" + photo.string() + "\" cannot be used: the file is damaged or truncated") !=
            std::string::npos);

    // picture colouring with the same photo: refused, naming it, and no engine run
    fs::remove(home_->path() / "KelvaroCore.argument");
    // Next the same photo is used for picture colouring. The argument file was just removed, so an
    // empty fakeArgument proves the engine did not run.
    s.store().doMTL = false;
    s.store().textureFile = photo.string();
    click(s.app(), "back");
    click(s.app(), "genB");
    QTRY_VERIFY(find(s.app(), "genButton"));
    generate(s);
    QCOMPARE(labelText(s.app(), "text"), QString("Generation unsuccessful."));
    QCOMPARE(labelText(s.app(), "finalText"),
             QString("The picture \"%1\" cannot be used: the file is damaged or truncated.")
                 .arg(QString::fromStdString(photo.string())));
    QCOMPARE(fakeArgument(home_->path(), "KelvaroCore"), std::string());

    // whole again, it goes to the engine as it is
    writeFile(photo, whole);
    // With the photo restored, the path the engine gets is the photo's own, not a copy.
    click(s.app(), "back");
    click(s.app(), "genB");
    QTRY_VERIFY(find(s.app(), "genButton"));
    generate(s);
    ep = nlohmann::ordered_json::parse(fakeArgument(home_->path(), "KelvaroCore"));
    QCOMPARE(ep["image"].get<std::string>(), photo.string());
  }

  // A BMP picture is sent as a PNG copy named KelvaroTempPngT.png in the home folder, which must
  // be gone once the run ends.
  void aPictureOtherThanPngOrJpegIsSentAsATemporaryPngCopy() {
    fakeProgram(home_->path(), "KelvaroCore", engineScript({"FINISHED", "RESULT (8965429) 1 (8965429) Created"}));
    Started s = atGenerationPage();
    fs::path bmp = home_->path() / "m" / "pear.bmp";
    QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString(bmp.string()), "BMP");
    s.store().doColor = true;
    s.store().doMTL = false;
    s.store().textureFile = bmp.string();
    generate(s);
    auto ep = nlohmann::ordered_json::parse(fakeArgument(home_->path(), "KelvaroCore"));
    QCOMPARE(ep["image"].get<std::string>(), (home_->path() / "KelvaroTempPngT.png").string());
    QVERIFY(!fs::exists(home_->path() / "KelvaroTempPngT.png"));  // gone after the run
  }

  void aRunsPictureCopiesAreItsOwnAndGoWhateverHappens() {
    // the engine lists the copies it was given while it runs
    const std::string listCopies = "ls \"$here\" | grep -E '^(kvtp|KelvaroTempPng)' > \"$here/copies\"\n";
    fakeProgram(home_->path(), "KelvaroCore",
                listCopies + engineScript({"FINISHED", "RESULT (8965429) 1 (8965429) Created"}));
    Started s = atGenerationPage();
    fs::path folder = home_->path() / "m";
    QImage(2, 2, QImage::Format_RGB32).save(QString::fromStdString((folder / "wood.png").string()), "PNG");
    QImage(2, 2, QImage::Format_RGB32).save(QString::fromStdString((folder / "pear.bmp").string()), "BMP");
    writeFile(folder / "cube.mtl", "newmtl a\nmap_Kd wood.png\nnewmtl b\nmap_Kd pear.bmp\n");
    // another run's copies hold the plain names
    writeFile(home_->path() / "KelvaroTempPngT.png", "theirs");
    // Lists temporary copies in the home folder other than the held plain name, so empty means
    // this run left nothing behind.
    auto ownCopies = [&] {
      std::vector<std::string> names;
      for (const auto& e : fs::directory_iterator(home_->path())) {
        std::string n = e.path().filename().string();
        if ((n.rfind("kvtp", 0) == 0 || n.rfind("KelvaroTempPng", 0) == 0) && n != "KelvaroTempPngT.png")
          names.push_back(n);
      }
      return names;
    };

    // a material run: its "kvtp" copy while the engine runs, none after; a PNG picture goes as the
    // user's own file, which stays
    s.store().doMTL = true;
    s.store().doColor = true;
    generate(s);
    auto ep = nlohmann::ordered_json::parse(fakeArgument(home_->path(), "KelvaroCore"));
    // The PNG goes to the engine as the user's file, and only the BMP gets a copy. Its name is
    // built from the prefix and the picture's name: pear.bmp becomes kvtppearbmp.png.
    QCOMPARE(ep["image_map"]["wood.png"].get<std::string>(), (folder / "wood.png").string());
    QCOMPARE(ep["image_map"]["pear.bmp"].get<std::string>(), (home_->path() / "kvtppearbmp.png").string());
    QVERIFY(readFile(home_->path() / "copies").find("kvtppearbmp.png\n") != std::string::npos);
    QVERIFY(readFile(home_->path() / "copies").find("kvtpwood") == std::string::npos);
    QVERIFY(ownCopies().empty());
    QVERIFY(fs::exists(folder / "wood.png"));

    // picture colouring: the held name is left to its run, this run takes a free one
    s.store().doMTL = false;
    s.store().textureFile = (folder / "pear.bmp").string();
    click(s.app(), "back");
    click(s.app(), "genB");
    QTRY_VERIFY(find(s.app(), "genButton"));
    generate(s);
    ep = nlohmann::ordered_json::parse(fakeArgument(home_->path(), "KelvaroCore"));
    std::string image = fs::path(ep["image"].get<std::string>()).filename().string();
    QVERIFY2(QRegularExpression("^KelvaroTempPngT-[a-z0-9]{8}\\.png$").match(QString::fromStdString(image)).hasMatch(),
             image.c_str());
    QCOMPARE(readFile(home_->path() / "KelvaroTempPngT.png"), std::string("theirs"));
    QVERIFY(ownCopies().empty());

    // an engine that cannot start leaves no copy either
    fs::remove(home_->path() / "KelvaroCore");
    click(s.app(), "back");
    click(s.app(), "genB");
    QTRY_VERIFY(find(s.app(), "genButton"));
    generate(s, "fatal");
    QVERIFY(ownCopies().empty());
  }

  void preferencesTooLongForOneArgumentGoThroughAFile() {
    // the engine keeps what the named file held
    fakeProgram(home_->path(), "KelvaroCore",
                "case \"$1\" in @*) cp \"${1#@}\" \"$here/prefs.copy\";; esac\n" +
                    engineScript({"FINISHED", "RESULT (8965429) 1 (8965429) Created"}));
    Started s = atGenerationPage();
    // an MTL naming a few hundred long picture names
    fs::path folder = home_->path() / "m";
    QImage picture(1, 1, QImage::Format_RGB32);
    std::string mtl;
    // 300 names of about 250 characters each make the preferences document large enough that it
    // has to go through a file.
    const int pictures = 300;
    for (int k = 0; k < pictures; ++k) {
      std::string name = "texture-" + std::to_string(k) + std::string(240, 'x') + ".png";
      picture.save(QString::fromStdString((folder / name).string()), "PNG");
      mtl += "newmtl m" + std::to_string(k) + "\nmap_Kd " + name + "\n";
    }
    writeFile(folder / "cube.mtl", mtl);
    s.store().doMTL = true;
    s.store().doColor = true;
    generate(s);
    QCOMPARE(labelText(s.app(), "text"), QString("Generation complete."));
    std::string argument = fakeArgument(home_->path(), "KelvaroCore");
    // The argument is "@" followed by the path of the preferences file in the home folder.
    QVERIFY2(argument.rfind("@" + (home_->path() / "KelvaroPreferences").string(), 0) == 0, argument.c_str());
    auto ep = nlohmann::ordered_json::parse(readFile(home_->path() / "prefs.copy"));
    QCOMPARE(ep["image_map"].size(), std::size_t(pictures + 1));
    // The file's size plus one exceeds argumentLimit, which shows that it could not have gone as
    // one argument.
    QVERIFY(readFile(home_->path() / "prefs.copy").size() + 1 > argumentLimit);
    // the file and the copies are gone after the run
    for (const auto& e : fs::directory_iterator(home_->path())) {
      std::string n = e.path().filename().string();
      QVERIFY2(n.rfind("KelvaroPreferences", 0) != 0 && n.rfind("kvtp", 0) != 0, n.c_str());
    }
  }

  // The checks run inside the first callback given to halvernd. They see the state at the moment
  // the result is delivered, so clean-up done any later would make them fail.
  void theRunIsTidiedBeforeItsCallerHears() {
    fakeProgram(home_->path(), "KelvaroCore", engineScript({"FINISHED", "RESULT (8965429) 1 (8965429) Created"}));
    Started s = atGenerationPage();
    Store& store = s.store();
    fs::path copy = home_->path() / "KelvaroTempPngT.png";
    fs::path bmp = home_->path() / "m" / "pear.bmp";
    QImage(4, 4, QImage::Format_RGB32).save(QString::fromStdString(bmp.string()), "BMP");
    // a failed picture collection: the switches are back when the result arrives
    store.doMTL = true;
    store.doColor = true;
    bool heard = false, switchesBack = false;
    // No cube.mtl exists here, so picture collection fails. The switches must be back on when the
    // callback runs.
    halvernd(s.app(), false,
             {[&](const std::string&) {
                heard = true;
                switchesBack = store.doMTL && store.doColor;
              },
              [&](const std::string&) { heard = true; }});
    QTRY_VERIFY_WITH_TIMEOUT(heard, 20000);
    QVERIFY(switchesBack);
    // a temporary PNG copy of the picture: gone when the result arrives
    store.doMTL = false;
    store.textureFile = bmp.string();
    heard = false;
    bool copyGone = false;
    halvernd(s.app(), false,
             {[&](const std::string&) {
                heard = true;
                copyGone = !fs::exists(copy);
              },
              [&](const std::string&) { heard = true; }});
    QTRY_VERIFY_WITH_TIMEOUT(heard, 20000);
    QCOMPARE(nlohmann::ordered_json::parse(fakeArgument(home_->path(), "KelvaroCore"))["image"].get<std::string>(),
             copy.string());
    QVERIFY(copyGone);
  }

  void aLongRunKeepsTheWindowAliveAndStopsWhenTheWindowCloses() {
    // The engine writes its pid, prints three steps 0.2 s apart, then sleeps 30 s. That is far
    // beyond the wait QTRY_VERIFY allows, so the window's close must be what ends it.
    fakeProgram(home_->path(), "KelvaroCore",
                "echo $$ > \"$here/engine.pid\"\nfor k in 1 2 3; do echo \"step $k\"; sleep 0.2; done\nsleep 30\n"
                "echo FINISHED");
    Started s = atGenerationPage();
    App& app = s.app();
    click(app, "genButton");
    auto* out = find<QPlainTextEdit>(app, "outputB");
    QVERIFY(out);
    // the lines come one by one while the engine is still running, and the window repaints
    QTRY_VERIFY_WITH_TIMEOUT(out->toPlainText().contains("step 1"), 5000);
    // Step 3 comes about 0.4 s after step 1, so seeing step 1 without step 3 shows that output
    // arrives while the engine still runs.
    QVERIFY(!out->toPlainText().contains("step 3"));
    QTRY_VERIFY_WITH_TIMEOUT(out->toPlainText().contains("step 3"), 5000);
    // The generate button stays disabled during the run, and a non-null grab shows the window can
    // still paint.
    QVERIFY(!find<QAbstractButton>(app, "genButton")->isEnabled());
    QVERIFY(!app.root()->grab().isNull());
    int pid = std::stoi(readFile(home_->path() / "engine.pid"));
    // Signal 0 checks that the process exists without sending it anything, so 0 means the engine
    // is still alive.
    QCOMPARE(::kill(pid, 0), 0);
    app.root()->close();
    settle();
    // Closing the window must stop the child: kill(pid, 0) then fails because the process is gone.
    QTRY_VERIFY(::kill(pid, 0) != 0);
    QVERIFY(logWith(home_->path(), "Kelvaro Interface Log")
                .find("Stopped the running child program because the window was closed") != std::string::npos);
  }
};

// QTEST_MAIN creates the application and runs every private slot, with init before and cleanup
// after each test slot.
QTEST_MAIN(RunsTest)
#include "runs_test.moc"

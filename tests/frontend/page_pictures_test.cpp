// Every page of the desktop program, in each of the states a user meets, at this screen size.
// Each page keeps the widgets of its grid inside the window. With KELVARO_PAGE_PICTURES=DIR the
// test also records every page into DIR/<width>x<height>/: "<page>.png", the window as painted,
// and "<page>.txt", one line per widget (class, object name, place in the window, what it shows,
// enabled, visible). With KELVARO_PAGE_PICTURES_BASELINE=DIR it compares every page with such a
// record, pixel for pixel and line for line, and names the pages that differ: the check that a
// change of the code behind the pages leaves every page as it was.
//
//   KELVARO_PAGE_PICTURES=/tmp/before ctest -R page_pictures_test
//   ... change the pages ...
//   KELVARO_PAGE_PICTURES_BASELINE=/tmp/before ctest -R page_pictures_test
//
// Recording and comparing use a fixed home folder, /tmp/kelvaro-page-pictures-<size>, so that the
// paths some pages show are the same in every run.
#include <algorithm>
#include <fstream>
#include <functional>
#include <optional>

#include <QAbstractSlider>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QtTest>

#include "frontend/selection/selection_pages.h"
#include "support/minecraft_region_writer.h"
#include "support/ui_support.h"

using namespace kelvaro::uitest;
namespace fs = std::filesystem;
namespace mc = kelvaro::testing::mc;

namespace {

// The size names the folder of each recording, so pages taken at different screen sizes never
// overwrite, or get compared with, one another.
QString screenName() {
  QRect g = QGuiApplication::primaryScreen()->geometry();
  return QString("%1x%2").arg(g.width()).arg(g.height());
}

// An unset or empty variable turns the mode off. Otherwise the size is added to the path:
// DIR=/tmp/before at a 1920x1080 screen gives /tmp/before/1920x1080.
std::optional<fs::path> envFolder(const char* name) {
  const char* v = std::getenv(name);
  if (!v || !*v) return std::nullopt;
  return fs::path(v) / screenName().toStdString();
}

// the home folder of a recording: a fresh copy of the build's asset folder at a fixed path
class FixedHome {
 public:
  FixedHome() : path_(fs::temp_directory_path() / ("kelvaro-page-pictures-" + screenName().toStdString())) {
    // The folder is removed first, so files left by an earlier run, such as a saved model, cannot
    // change a page.
    fs::remove_all(path_);
    fs::create_directories(path_);
    for (const auto& e : fs::directory_iterator(KELVARO_TEST_ASSET_DIR)) {
      std::string name = e.path().filename().string();
      // Logs, kconfigs.txt and every entry whose name starts with "KelvaroWorking" are skipped, so
      // the program starts with no preferences and no output from an earlier run. rfind(..., 0) ==
      // 0 is the prefix test.
      if (name == "Logs" || name == "kconfigs.txt" || name.rfind("KelvaroWorking", 0) == 0) continue;
      fs::copy(e.path(), path_ / name, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
  }
  ~FixedHome() {
    std::error_code ec;
    // The error_code overload keeps the destructor from throwing when the folder cannot be
    // removed.
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The casts are tried in order and the first match wins. A widget of none of these classes gives
// an empty string, so its line gets no text part. A slider reads like "5 of 0..10".
QString shownText(const QWidget* w) {
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* t = qobject_cast<const QPlainTextEdit*>(w)) return t->toPlainText();
  if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
  if (auto* s = qobject_cast<const QAbstractSlider*>(w))
    return QString("%1 of %2..%3").arg(s->value()).arg(s->minimum()).arg(s->maximum());
  return {};
}

QString pathOf(const QWidget* w, const QWidget* root) {
  QStringList parts;
  // The walk goes up through the parents and stops before root, giving for example
  // "QWidget#grid/QLabel#title". A widget without an object name appears as "ClassName#".
  for (const QWidget* p = w; p && p != root; p = p->parentWidget())
    parts.prepend(QString(p->metaObject()->className()) + "#" + p->objectName());
  return parts.join('/');
}

// one line per widget of the window, sorted, with the home folder's path written as <home>
QString widgetLines(QWidget* root, const fs::path& home) {
  // Each line holds the widget's path, its rectangle mapped into root's coordinates, whether it is
  // shown relative to root, whether it is disabled, and its font. Lines are sorted so the
  // comparison does not depend on the order in which findChildren returns the widgets.
  QStringList lines;
  const QString homeText = QString::fromStdString(home.string());
  for (QWidget* w : root->findChildren<QWidget*>()) {
    QRect at(w->mapTo(root, QPoint(0, 0)), w->size());
    QFont f = w->font();
    QString line = QString("%1 at %2,%3 %4x%5 %6%7 font %8/%9%10%11")
                       .arg(pathOf(w, root))
                       .arg(at.x())
                       .arg(at.y())
                       .arg(at.width())
                       .arg(at.height())
                       .arg(w->isVisibleTo(root) ? "shown" : "hidden")
                       .arg(w->isEnabled() ? "" : " disabled")
                       .arg(f.family())
                       .arg(f.pixelSize())
                       .arg(f.bold() ? " bold" : "")
                       .arg(f.italic() ? " italic" : "");
    // The tick state of these two controls is added here, because shownText reads nothing from
    // them.
    if (auto* c = qobject_cast<PictureCheck*>(w)) line += c->ticked() ? " ticked" : " unticked";
    if (auto* r = qobject_cast<SelectionRow*>(w)) line += r->ticked() ? " ticked" : " unticked";
    if (w->property("refused").toBool()) line += " refused";
    QString text = shownText(w);
    // The home path is written as <home> and newlines as \n, so each widget stays on one line and
    // a record made in one home compares equal in another.
    if (!text.isEmpty()) line += " text \"" + text.replace(homeText, "<home>").replace('\n', "\\n") + "\"";
    lines << line;
  }
  lines.sort();
  return lines.join('\n') + '\n';
}

// Both this picture and the loaded record are converted to ARGB32 before comparison, so they
// differ only where their pixels do.
QImage picture(App& app) { return app.root()->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// the lines of one text not in the other, each marked "-" (the record) or "+" (now)
QString lineDifference(const QString& before, const QString& now) {
  // The comparison is by membership, not an ordered diff, so a line whose number of occurrences
  // changes, but which occurs on both sides, is not listed.
  QStringList a = before.split('\n'), b = now.split('\n');
  QString out;
  for (const QString& l : a)
    if (!b.contains(l)) out += "  - " + l + "\n";
  for (const QString& l : b)
    if (!a.contains(l)) out += "  + " + l + "\n";
  return out;
}

// a region with chunk (0, 0) of stone, dirt and grass, for the converter's result page
void writeRegion(const fs::path& home) {
  // The chunk is 128 layers of stone, then one of dirt and one of grass: 130 layers in all.
  std::vector<std::string> layers(128, "minecraft:stone");
  layers.push_back("minecraft:dirt");
  layers.push_back("minecraft:grass_block");
  fs::create_directories(home / "region");
  const mc::Bytes file = mc::regionFile(std::map<std::pair<int, int>, mc::Chunk>{{{0, 0}, mc::layeredChunk(layers)}});
  std::ofstream(home / "region" / "r.6.-2.mca", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

// an engine whose working file holds one part and whose last line is `result`, RESULT standing
// for the working file's path
std::string engineWith(const std::string& lines, const std::string& result) {
  // The script writes a one-part model to the working file under $here before the extra lines run.
  // An engine with no extra lines therefore still leaves a working file, and the final echo
  // expands $w to that file's path.
  return "w=\"$here/KelvaroWorking01.02.03.ldr\"\n"
         "printf '0 Kelvaro model\\n1 15 0 0 0 1 0 0 0 1 0 0 0 1 3024.dat\\n' > \"$w\"\n" +
         lines + "echo \"" + result + "\"\n";
}

// A successful run's result line. The C++ "\\$" reaches the shell as \$, which the double-quoted
// echo prints as a plain $ before the time.
const char* okResult =
    "$w (8965429) 12 (8965429) Created a model with dimensions 4 x 5 x 6 studs using 12 elements "
    "in 3 shapes.\\$Time elapsed: 2s";

void waitFor(const std::function<bool()>& ready, const char* what) {
  // If the wait runs past 30 seconds, qFatal stops the whole program and names the page, because
  // every later step on that page would act on the wrong state.
  if (!QTest::qWaitFor(ready, 30000)) qFatal("the page does not come: %s", what);
  settle();
}

}  // namespace

// Each slot starts the program afresh one or more times, drives it into a state, and passes that
// state under a unique name to page(). page() checks the layout, then records or compares the
// state. The fake console programs a slot installs last only until init restores the build's
// programs before the next slot.
class PagePicturesTest : public QObject {
  Q_OBJECT

  fs::path home_;
  // initTestCase sets exactly one of these two, and home_ is that one's path.
  std::optional<FixedHome> fixedHome_;
  std::optional<TempHome> tempHome_;
  std::optional<fs::path> record_, baseline_;
  // Differences are collected across all slots and reported together in cleanupTestCase, so one
  // run names every page that changed.
  QStringList differences_;
  // The names already used: each may be used only once, and in comparison mode every recorded page
  // must appear here.
  QStringList seen_;

  // the program started afresh on the home folder, with no preferences from an earlier page
  Started fresh() {
    // Removing kconfigs.txt keeps preferences written by an earlier start from changing this one.
    fs::remove(home_ / "kconfigs.txt");
    return startProgram(home_);
  }

  // The settings page is reached by passing cube.obj and building the page directly, not by
  // clicking through the wizard. snot is set before genSpecs so the page is built in that style.
  Started settingsPage(bool snot = false) {
    Started s = fresh();
    handleFilePathData(s.app(), (home_ / "models" / "cube.obj").string());
    s.store().doSNOT = snot;
    genSpecs(s.app());
    settle();
    return s;
  }

  Started generationPage() {
    // The estimator is faked before the program starts and answers at once, so the click on genB
    // leads on. The generation page is recognised by genButton appearing.
    fakeProgram(home_, "KelvaroEstimator", "echo '0:05:00,630'");
    Started s = settingsPage();
    click(s.app(), "genB");
    waitFor([&] { return find(s.app(), "genButton") != nullptr; }, "generation page");
    return s;
  }

  Started afterRun(const std::string& engine, const char* waitName) {
    Started s = generationPage();
    // The engine is replaced only after the generation page is reached. waitName is the widget
    // that marks the expected result page.
    fakeProgram(home_, "KelvaroCore", engine);
    click(s.app(), "genButton");
    waitFor([&] { return find(s.app(), waitName) != nullptr; }, waitName);
    return s;
  }

  Started mosaicSettings() {
    Started s = fresh();
    fs::path pic = redPicture(home_ / "photos", "cat.png");
    click(s.app(), "mosaicTileButton");
    // The dialog's answer is queued before the click that opens it, because the fake dialogs take
    // answers from this list.
    s.dialogs->answers.push_back(QString::fromStdString(pic.string()));
    click(s.app(), "mosaicTexture");
    return s;
  }

  Started findReplacePage() {
    Started s = fresh();
    writeFile(home_ / "models" / "car.ldr", "0 Car\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n");
    s.dialogs->answers.push_back(QString::fromStdString((home_ / "models" / "car.ldr").string()));
    typeChar(s.app(), 'F');
    return s;
  }

  Started minecraftPage() {
    Started s = fresh();
    s.app().doMinecraft = true;
    // doMinecraft is set before startPage rebuilds the start page.
    startPage(s.app());
    settle();
    typeChar(s.app(), 'M');
    return s;
  }

  // the page as it is now: inside the window, then recorded or compared
  void page(App& app, const QString& name) {
    // A repeated name would overwrite a record or hide a page, so it fails here.
    QVERIFY2(!seen_.contains(name), qPrintable(name));
    seen_ << name;
    settle();
    const QRect window = app.root()->rect();
    // Only visible widgets held directly by the grid are checked. The message adds the widget's
    // bottom edge to show how far past the window it reaches.
    for (int k = 0; k < app.grid()->count(); ++k) {
      QWidget* w = app.grid()->itemAt(k)->widget();
      if (!w || !w->isVisible()) continue;
      QVERIFY2(window.contains(w->geometry()),
               qPrintable(name + ": " + w->objectName() + " " + QString::number(w->geometry().bottom())));
    }
    // Without either variable, only the layout check runs.
    if (!record_ && !baseline_) return;
    QImage now = picture(app);
    QString lines = widgetLines(app.root(), home_);
    if (record_) {
      fs::create_directories(*record_);
      now.save(QString::fromStdString((*record_ / (name.toStdString() + ".png")).string()));
      writeFile(*record_ / (name.toStdString() + ".txt"), lines.toStdString());
    }
    if (baseline_) {
      QImage before(QString::fromStdString((*baseline_ / (name.toStdString() + ".png")).string()));
      QString beforeLines = QString::fromStdString(readFile(*baseline_ / (name.toStdString() + ".txt")));
      // A missing record loads as a null image and counts as differing pixels.
      bool samePixels = !before.isNull() && before.convertToFormat(QImage::Format_ARGB32) == now;
      // "(widgets)" ends with a newline so the line differences follow on their own lines. When
      // only the pixels differ, the difference is empty.
      if (!samePixels || beforeLines != lines)
        differences_ << name + (samePixels ? "" : " (pixels)") + (beforeLines == lines ? "" : " (widgets)\n") +
                            lineDifference(beforeLines, lines);
    }
  }

 private slots:
  void initTestCase() {
    QApplication::setCursorFlashTime(0);  // a text cursor that does not blink paints the same every time
    record_ = envFolder("KELVARO_PAGE_PICTURES");
    baseline_ = envFolder("KELVARO_PAGE_PICTURES_BASELINE");
    // The fixed home is used only for recording or comparing. A plain run uses a TempHome instead.
    if (record_ || baseline_) {
      fixedHome_.emplace();
      home_ = fixedHome_->path();
    } else {
      tempHome_.emplace();
      home_ = tempHome_->path();
    }
    // Every slot that opens a model answers its dialog with this file.
    writeFile(home_ / "models" / "cube.obj", "v 0 0 0\n");
  }

  // the console programs of the build, in place of the scripted ones of an earlier test
  void init() {
    // init runs before each slot and puts the build's programs back in place of any fake from the
    // previous slot. The old file is removed first because copy_file with default options fails
    // when the target exists.
    for (const char* program : {"KelvaroCore", "KelvaroEstimator"}) {
      fs::remove(home_ / program);
      fs::copy_file(fs::path(KELVARO_TEST_ASSET_DIR) / program, home_ / program);
    }
  }

  // In comparison mode the test fails if any page differed, then once for each recorded page that
  // this run never visited.
  void cleanupTestCase() {
    if (baseline_) {
      QVERIFY2(differences_.isEmpty(), qPrintable("pages that differ from the record:\n" + differences_.join("\n")));
      QStringList recorded;
      for (const auto& e : fs::directory_iterator(*baseline_))
        if (e.path().extension() == ".png") recorded << QString::fromStdString(e.path().stem().string());
      for (const QString& name : recorded) QVERIFY2(seen_.contains(name), qPrintable("not visited: " + name));
    }
  }

  void theStartPageAndTheUpdateNotice() {
    {
      Started s = fresh();
      page(s.app(), "start");
      // cube.obj is given as the answer to the dialog opened by 'k', so the refused state is
      // recorded.
      s.dialogs->answers.push_back(QString::fromStdString((home_ / "models" / "cube.obj").string()));
      typeChar(s.app(), 'k');
      page(s.app(), "start-kvvs-refused");
    }
    Started s = fresh();
    updaterPage(s.app());
    settle();
    page(s.app(), "update-notice");
  }

  void theWizard() {
    Started s = fresh();
    App& app = s.app();
    click(app, "sculptureTileButton");
    page(app, "file-type");
    s.dialogs->answers.push_back(QString::fromStdString((home_ / "models" / "cube.obj").string()));
    // From the STL button, an .obj answer is refused because of its ending. The same file is then
    // taken from the OBJ button, which leads to the colouring page.
    click(app, "fileSTL");
    page(app, "file-type-refused");
    s.dialogs->answers.push_back(QString::fromStdString((home_ / "models" / "cube.obj").string()));
    click(app, "fileOBJ");
    page(app, "colouring");
    // The store is changed and fileOBJColor rebuilds the page, so the landscape wording is
    // recorded without a new start.
    s.store().doLandscape = true;
    fileOBJColor(app);
    page(app, "colouring-landscape");
    s.store().doLandscape = false;
    click(app, "sculptNoColor");
    page(app, "style-obj");
    // With fileFormat set to stl, snotMode rebuilds the style page as it appears on the STL route.
    s.store().fileFormat = "stl";
    snotMode(app);
    page(app, "style-stl");
  }

  void theSettingsPage() {
    {
      Started s = settingsPage();
      page(s.app(), "settings-studs-up");
      click(s.app(), "stud8");
      click(s.app(), "stud9");
      click(s.app(), "stud6");
      page(s.app(), "settings-hollow-grid");
      // A grid size of 0 is refused when genB is clicked.
      find<QLineEdit>(s.app(), "gridSizeField")->setText("0");
      click(s.app(), "genB");
      page(s.app(), "settings-refused");
    }
    {
      Started s = fresh();
      s.store().doneAspec = true;
      s.store().doUpsideDown = true;
      s.store().doSNOT = true;
      s.store().maxHeightMode = true;
      s.store().objScale = true;
      genSpecs(s.app());
      page(s.app(), "settings-snot-custom");
    }
    // The estimator sleeps for 20 seconds, so the page is caught while the estimate is still
    // running.
    fakeProgram(home_, "KelvaroEstimator", "sleep 20\necho '0:00:01,7'");
    Started s = settingsPage();
    click(s.app(), "genB");
    page(s.app(), "settings-estimating");
  }

  void theAdvancedPage() {
    Started s = fresh();
    App& app = s.app();
    pspecs(app);
    page(app, "advanced");
    s.store().doColor = true;
    pspecs(app);
    page(app, "advanced-colours");
    auto* list = find<ScrollList>(app, "pspecsList");
    // Three fifths of the scroll range gives a fixed middle position at any screen size.
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum() * 3 / 5);
    page(app, "advanced-middle");
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    page(app, "advanced-end");
    find<QLineEdit>(app, "eConIt")->setText("33");
    click(app, "exitPSpecsG");
    page(app, "advanced-refused");
  }

  void theSelectionPages() {
    Started s = fresh();
    App& app = s.app();
    aspecs(app);
    page(app, "parts");
    click(app, "aspAct(bricks,0)");
    page(app, "parts-no-bricks");
    cspecs(app);
    page(app, "colours");
    click(app, "cdeact(3)");
    page(app, "colours-no-legacy");
  }

  void theGenerationAndResultPages() {
    {
      Started s = generationPage();
      page(s.app(), "generation");
    }
    // The first estimator only fails, and the second also writes a reason to stderr. The page name
    // depends on whether the script contains ">&2".
    for (const char* estimator :
         {"exit 3", "echo 'model: /m/cube.obj line 3: a face needs three corners' >&2\nexit 2"}) {
      fakeProgram(home_, "KelvaroEstimator", estimator);
      Started s = settingsPage();
      click(s.app(), "genB");
      waitFor([&] { return find(s.app(), "unreadable") != nullptr; }, "unreadable");
      page(s.app(), std::string(estimator).find(">&2") == std::string::npos ? "unreadable" : "unreadable-reason");
    }
    {
      fakeProgram(home_, "KelvaroEstimator",
                  "echo 'settings: The domain of 1e+301 x 1e+301 x 1e+301 studs is too large to build.' >&2\nexit 2");
      Started s = settingsPage();
      click(s.app(), "genB");
      waitFor([&] { return find(s.app(), "unbuildable") != nullptr; }, "unbuildable");
      page(s.app(), "unbuildable");
    }
    {
      Started s = generationPage();
      // The engine prints its lines and then sleeps, so the page is recorded while the run is in
      // progress, once "step 1" appears in the output.
      fakeProgram(home_, "KelvaroCore", "echo 'Kelvaro 2.3'\necho 'Placing parts'\necho 'step 1'\nsleep 20");
      click(s.app(), "genButton");
      waitFor([&] { return find<QPlainTextEdit>(s.app(), "outputB")->toPlainText().contains("step 1"); }, "run");
      page(s.app(), "generation-running");
    }
    {
      Started s = afterRun(engineWith("echo FINISHED\n", okResult), "save");
      page(s.app(), "result-complete");
      // A path in a folder that does not exist gives the save-failed state. A path in models then
      // saves.
      s.dialogs->answers.push_back(QString::fromStdString((home_ / "missing" / "x.ldr").string()));
      click(s.app(), "save");
      page(s.app(), "result-save-failed");
      s.dialogs->answers.push_back(QString::fromStdString((home_ / "models" / "saved.ldr").string()));
      click(s.app(), "save");
      page(s.app(), "result-saved");
    }
    {
      Started s = afterRun(engineWith("echo FINISHED\n",
                                      "$w (8965429) 0 (8965429) Generation has failed. Your model may be too small at "
                                      "the length you selected.\\$Time elapsed: 0s"),
                           "text");
      page(s.app(), "result-too-small");
    }
    {
      Started s = afterRun("echo '2024/05/01 09:07:03 The model /m/cube.obj has no vertices.' >&2\nexit 1", "text");
      page(s.app(), "result-engine-reason");
    }
    // With no extra lines and a result line holding only the path and one number, the run ends on
    // the fatal page.
    Started s = afterRun(engineWith("", "$w (8965429) 1"), "fatal");
    page(s.app(), "fatal");
  }

  void theMosaicPages() {
    {
      Started s = fresh();
      click(s.app(), "mosaicTileButton");
      page(s.app(), "mosaic-picture");
    }
    {
      Started s = mosaicSettings();
      page(s.app(), "mosaic-settings");
      click(s.app(), "partButton");
      page(s.app(), "mosaic-parts");
      click(s.app(), "mosaicGen");
      click(s.app(), "colButton");
      page(s.app(), "mosaic-colours");
      click(s.app(), "mosaicGen");
      // A width of 301 is refused when genBM is clicked.
      find<QLineEdit>(s.app(), "maxDimFieldM")->setText("301");
      click(s.app(), "genBM");
      page(s.app(), "mosaic-width-refused");
    }
    {
      fakeProgram(home_, "KelvaroCore",
                  "echo '2026/12/16 08:41:07 cannot read the picture: not a picture' >&2\nexit 1");
      Started s = mosaicSettings();
      click(s.app(), "genBM");
      // The page is ready once the engine's stderr reason fills reasonTM.
      waitFor([&] { return !find<QLabel>(s.app(), "reasonTM")->text().isEmpty(); }, "mosaic reason");
      page(s.app(), "mosaic-engine-reason");
    }
    fakeProgram(home_, "KelvaroCore",
                "out=\"$here/KelvaroWorking01.02.03.ldr\"\n"
                "echo '1 4 0 0 0 1 0 0 0 1 0 0 0 1 3024.dat' > \"$out\"\n"
                "echo FINISHED\necho \"$out (8965429) 12 (8965429) 0.75\\$40 x 75\"");
    Started s = mosaicSettings();
    click(s.app(), "genBM");
    waitFor([&] { return find(s.app(), "summary") != nullptr; }, "mosaic result");
    page(s.app(), "mosaic-result");
  }

  void theFindAndReplacePage() {
    Started s = findReplacePage();
    App& app = s.app();
    page(app, "find-replace");
    click(app, "checkfr");
    page(app, "find-replace-colour");
    click(app, "checkfr");
    find<QLineEdit>(app, "findField")->setText("3001");
    find<QLineEdit>(app, "replaceField")->setText("3002");
    click(app, "findReplaceH");
    page(app, "find-replace-result");
    click(app, "findReplaceH");
    find<QLineEdit>(app, "findField")->setText("");
    click(app, "findReplaceH");
    page(app, "find-replace-refused");
    // A 64-character part ID gives the long-ID state of the page.
    find<QLineEdit>(app, "findField")->setText(QString(64, 'W'));
    click(app, "findReplaceH");
    page(app, "find-replace-long-id");
  }

  void theTerrainSculptor() {
    Started s = fresh();
    App& app = s.app();
    s.store().firstLS = false;  // the first hill is random: a flat terrain paints the same every time
    click(app, "terrainTileButton");
    // a high plain with a stroke of each button: the same terrain every time
    click(app, "tFlatHigh");
    QWidget* map = find(app, "terrainMap");
    // The clicks land at fixed fractions of the map, so the strokes fall in the same places at any
    // size.
    QTest::mouseClick(map, Qt::LeftButton, Qt::NoModifier, QPoint(map->width() / 3, map->height() / 3));
    QTest::mouseClick(map, Qt::RightButton, Qt::NoModifier, QPoint(map->width() * 2 / 3, map->height() / 2));
    page(app, "terrain");
    fakeProgram(home_, "KelvaroEstimator", "echo '0:00:05,5'");
    // The style menu is left with no selection before genB is clicked.
    find<QComboBox>(app, "styleMenu")->setCurrentIndex(-1);
    click(app, "genB");
    page(app, "terrain-not-written");
  }

  void theMinecraftConverter() {
    Started s = minecraftPage();
    App& app = s.app();
    page(app, "minecraft");
    // studmc is clicked twice, once to record the rectangle state and once to return to the first
    // state before generating.
    click(app, "studmc");
    page(app, "minecraft-rectangle");
    click(app, "studmc");
    click(app, "mcGen");
    // The first run happens before any region exists and ends in a message.
    waitFor([&] { return !find<QLabel>(app, "mcMessage")->text().isEmpty(); }, "minecraft message");
    // The test waits for mcGen to be enabled again, so the button is recorded in its final state,
    // not while the run is finishing.
    QTRY_VERIFY(find<QAbstractButton>(app, "mcGen")->isEnabled());
    page(app, "minecraft-message");
    // With the region written and 66 in m2Field, the next run leads to the result page.
    writeRegion(home_);
    find<QLineEdit>(app, "m2Field")->setText("66");
    click(app, "mcGen");
    waitFor([&] { return find(app, "mcDone") != nullptr; }, "minecraft result");
    page(app, "minecraft-result");
  }
};

QTEST_MAIN(PagePicturesTest)
#include "page_pictures_test.moc"

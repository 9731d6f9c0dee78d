// The window, its splash, the page model, the keys that fire in text fields, the interface log and
// the start-up failures of the desktop program.
#include <cerrno>
#include <fstream>
#include <set>
#include <system_error>

#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>
#include <QtTest>

#include "frontend/core/version.h"
#include "frontend/shell/application.h"
#include "support/ui_support.h"

using namespace kelvaro::uitest;
namespace fs = std::filesystem;

class ShellTest : public QObject {
  Q_OBJECT

 private slots:
  void windowTakesTheScreenWidthAndAtMost750Pixels() {
    TempHome home;
    Started s = startProgram(home.path());
    QRect screen = QGuiApplication::primaryScreen()->geometry();
    const Layout& L = s.app().layout;
    QCOMPARE(L.ww, screen.width());
    if (screen.height() == 1080) {
      QCOMPARE(L.ws, 1.0);
      QCOMPARE(L.hh, 750);
    } else {
      QCOMPARE(screen.height(), 768);
      QCOMPARE(L.ws, 0.90112);
      QCOMPARE(L.hh, 676);
    }
    QCOMPARE(s.app().root()->size(), QSize(L.ww, L.hh));
    QCOMPARE(s.app().root()->minimumSize(), s.app().root()->maximumSize());
    QCOMPARE(s.app().root()->windowTitle(), QString("Kelvaro 2.3"));
    QCOMPARE(find(s.app(), "head")->height(), L.headerHeight());
    // a picture of the start page for the record
  }

  void theStartSettingsAndGenerationPagesKeepEveryTextInsideItsBox() {
    TempHome home;
    fakeProgram(home.path(), "KelvaroEstimator", "echo '0:05:00,630'");
    Started s = startProgram(home.path());
    App& app = s.app();
    const QRect window = app.root()->rect();
    auto in = [&](QWidget* w) { return w->mapTo(app.root(), QPoint(0, 0)); };
    auto box = [&](QWidget* w) { return QRect(in(w), w->size()); };

    // start page: the pieces of each tile stay on its white background, apart from each other
    for (const char* tile : {"terrainTile", "sculptureTile", "mosaicTile"}) {
      QRect bg = box(find(app, tile));
      QVERIFY2(window.contains(bg), tile);
      QRect title = box(find(app, QString(tile) + "Button"));
      QRect picture = box(find(app, QString(tile) + "Picture"));
      QRect text = box(find(app, QString(tile) + "Description"));
      for (const QRect& piece : {title, picture, text}) QVERIFY2(bg.contains(piece), tile);
      QVERIFY2(title.bottom() < picture.top() && picture.bottom() < text.top(), tile);
    }
    auto* footer = find<QLabel>(app, "footer");
    QVERIFY(window.contains(box(footer)));
    QVERIFY(footer->font().pixelSize() >= readableFontPixels);

    // settings page: everything inside the window, Proceed clear of its bottom edge
    genSpecs(app);
    settle();
    for (QWidget* w : app.root()->findChildren<QWidget*>())
      if (w->isVisible() && w->parentWidget() == app.root())
        QVERIFY2(window.contains(box(w)), qPrintable(w->objectName()));
    QVERIFY(box(find(app, "genB")).bottom() < window.bottom());

    // generation page: the buttons above the output box, which stands clear of the bottom edge
    click(app, "genB");
    QTRY_VERIFY(find(app, "outputB"));
    QRect out = box(find(app, "outputB"));
    for (const char* name : {"backButton", "genButton", "estimate"})
      QVERIFY2(box(find(app, name)).bottom() + 1 < out.top(), name);  // space between
    QVERIFY(out.bottom() < window.bottom());
  }

  void splashShowsUntilTheStartPage() {
    TempHome home;
    Started s = startProgram(home.path(), false);
    s.app().rootSetup();
    QVERIFY(find<QLabel>(s.app(), "splashName"));
    QCOMPARE(find<QLabel>(s.app(), "splashVersion")->text(), QString("2.3"));
    s.app().pictures = imageLoad(home.path(), s.app().layout.ws);
    startPage(s.app());
    settle();
    QVERIFY(!find(s.app(), "splashName"));
    QVERIFY(!find(s.app(), "splashVersion"));
  }

  void everyPageKeepsOneHeaderAndOneLogo() {
    TempHome home;
    Started s = startProgram(home.path());
    for (int k = 0; k < 3; ++k) {
      terrainSculptor(s.app());
      settle();
      startPage(s.app());
      settle();
    }
    int heads = 0, logos = 0;
    for (auto* w : s.app().root()->findChildren<QWidget*>()) {
      heads += w->objectName() == "head";
      logos += w->objectName() == "logo";
    }
    QCOMPARE(heads, 1);
    QCOMPARE(logos, 1);
    QVERIFY(find(s.app(), "sculptureTileButton"));
  }

  void rootKeysFireWhileATextFieldHasTheFocusAndTheFieldGetsTheKey() {
    TempHome home;
    Started s = startProgram(home.path());
    auto* field = new QLineEdit;
    field->setObjectName("field");
    place(s.app().grid(), field, 2, 1);
    field->setFocus();
    settle();
    typeChar(s.app(), 'n');
    QCOMPARE(s.desktop->folders, QStringList{QString::fromStdString(s.program->state->folders.logs.string())});
    QCOMPARE(field->text(), QString("n"));
    typeChar(s.app(), 'N');
    QCOMPARE(s.desktop->folders.size(), 2);
  }

  void aKeyNoPageBindsKeepsTheEarlierHandler() {
    TempHome home;
    Started s = startProgram(home.path());
    int calls = 0;
    s.app().bindKey("Return", [&] { ++calls; });
    s.store().isp = 7;  // Return is left as it was
    startPage(s.app());
    settle();
    key(s.app(), Qt::Key_Return);
    QCOMPARE(calls, 1);
  }

  // a held key does nothing and does its own again once released; a page that binds it meanwhile
  // keeps its binding
  void aHeldKeyWaitsAndIsReleasedToWhatItDidBefore() {
    TempHome home;
    Started s = startProgram(home.path());
    App& app = s.app();
    int first = 0, second = 0;
    app.bindKey("x", [&] { ++first; });
    app.holdKey("x");
    app.holdKey("x");  // a second hold keeps the binding of the first
    typeChar(app, 'x');
    QCOMPARE(first, 0);
    app.releaseKey("x");
    typeChar(app, 'x');
    QCOMPARE(first, 1);

    app.holdKey("x");
    app.bindKey("x", [&] { ++second; });
    app.releaseKey("x");
    typeChar(app, 'x');
    QCOMPARE(first, 1);
    QCOMPARE(second, 1);
  }

  void theWheelScrollsTheListOfThePageByWholeNotches() {
    TempHome home;
    Started s = startProgram(home.path());
    auto* list = new ScrollList;
    list->setFixedSize(300, 200);
    for (int r = 0; r < 60; ++r) list->rows()->addWidget(new QLabel(QString("row %1").arg(r)), r, 0);
    place(s.app().grid(), list, 2, 1);
    s.app().setWheelTarget(list);
    settle();
    QScrollBar* bar = list->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    auto wheel = [&](int delta) {
      QWheelEvent e(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
      QApplication::sendEvent(find(s.app(), "head"), &e);  // anywhere in the window
    };
    wheel(120);  // upward at the top: nothing moves
    QCOMPARE(bar->value(), 0);
    wheel(-240);  // two notches down: two units
    QCOMPARE(bar->value(), 2 * bar->singleStep());
    wheel(-60);  // less than a notch: nothing
    QCOMPARE(bar->value(), 2 * bar->singleStep());
    bar->setValue(bar->maximum());
    wheel(-120);  // downward at the bottom: nothing
    QCOMPARE(bar->value(), bar->maximum());
    wheel(120);
    QCOMPARE(bar->value(), bar->maximum() - bar->singleStep());
    QVERIFY(wheelScrolls(0, 1, 0));
    QVERIFY(!wheelScrolls(0, 0.5, 1));
    QVERIFY(!wheelScrolls(0.5, 1, -1));
    QVERIFY(wheelScrolls(0.2, 0.7, 5));
  }

  void helpAndTheUpdateNoticeOpenTheProductsPages() {
    TempHome home;
    Started s = startProgram(home.path());
    click(s.app(), "linkH");
    QCOMPARE(s.desktop->urls.back(), s.app().web.site + "/using-kelvaro");
    updaterPage(s.app());
    settle();
    QCOMPARE(s.app().root()->windowTitle(), QString("Kelvaro Update Manager"));
    QCOMPARE(s.app().root()->size(), QSize(400, 270));
    key(s.app(), Qt::Key_Return);  // Return acts as "Yes"
    QCOMPARE(s.desktop->urls.back(), s.app().web.site + "/download");
    // "No" goes on with the normal start
    updaterPage(s.app());
    settle();
    click(s.app(), "updateNo");
    QVERIFY(find(s.app(), "sculptureTileButton"));
    QCOMPARE(s.app().root()->windowTitle(), QString("Kelvaro 2.3"));
  }

  void theInterfaceLogIsMadeInTheLogsFolder() {
    TempHome home;
    Started s = startProgram(home.path());
    fs::path log = s.program->state->log.path();
    QCOMPARE(log.parent_path(), home.path() / "Logs");
    QVERIFY(log.filename().string().rfind("Kelvaro Interface Log ", 0) == 0);
    // without a preferences file the one entry says so
    QVERIFY(readFile(log).find("\nCould not read user prefs\n") != std::string::npos);
    s.app().root()->close();
    settle();
    // a later start with good preferences still has its own log
    QTest::qWait(1100);
    Started again = startProgram(home.path());
    QVERIFY(again.program->state->log.path() != log);
    QVERIFY(fs::exists(again.program->state->log.path()));
    QCOMPARE(readFile(again.program->state->log.path()), std::string());
  }

  void closingWritesThePreferences() {
    TempHome home;
    {
      Started s = startProgram(home.path());
      s.app().root()->close();
      settle();
    }
    QVERIFY(fs::exists(home.path() / "kconfigs.txt"));
  }

  void aBadCatalogueListFileOrPictureStopsStartUpNamingTheFile() {
    const struct {
      const char* what;
      const char* file;
      const char* content;  // nullptr removes the file
    } cases[] = {
        {"hidden part listed", "listPriority.tsv", "3024\n"},
        {"unknown key", "colorPriority.tsv", "15\n9999\n"},
        {"blank line", "listPriority.tsv", "3023\n\n3001\n"},
        {"empty file", "listPriority.tsv", ""},
        {"missing picture", "boxC.png", nullptr},
        {"unreadable picture", "kvlp.png", "not a picture"},
        {"missing catalogue", "parts.json", nullptr},
    };
    for (const auto& c : cases) {
      TempHome home;
      if (c.content) std::ofstream(home.path() / c.file) << c.content;
      else fs::remove(home.path() / c.file);
      QProcess p;
      QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
      env.insert("QT_QPA_PLATFORM", "offscreen");
      p.setProcessEnvironment(env);
      p.start(QString::fromStdString((home.path() / "Kelvaro").string()),
              {"--home", QString::fromStdString(home.path().string())});
      QVERIFY2(p.waitForFinished(20000), c.what);
      QCOMPARE(p.exitCode(), 1);
      QString err = QString::fromUtf8(p.readAllStandardError());
      QVERIFY2(err.contains(QString::fromStdString((home.path() / c.file).string())), qPrintable(err));
    }
  }

  void aStartThatFailsSaysWhyInABoxAndInTheLog() {
    // started from a desktop menu there is no console: the box and the log tell the user
    TempHome home;
    fs::remove(home.path() / "parts.json");
    auto dialogs = std::make_unique<FakeDialogs>();
    std::shared_ptr<QStringList> boxes = dialogs->messages;
    std::string error;
    auto program = loadProgram(home.path(), std::move(dialogs), std::make_unique<FakeDesktop>(), error);
    QVERIFY(!program);
    QCOMPARE(boxes->size(), 1);
    QVERIFY2(boxes->front().startsWith("Kelvaro cannot start: "), qPrintable(boxes->front()));
    QVERIFY(boxes->front().contains(QString::fromStdString((home.path() / "parts.json").string())));
    bool logged = false;
    for (const auto& e : fs::directory_iterator(home.path() / "Logs"))
      logged = logged || readFile(e.path()).find((home.path() / "parts.json").string()) != std::string::npos;
    QVERIFY(logged);
  }

  // The warning names the folder and why no file can be made in it. A file where the folder is
  // expected takes no file whoever runs the test; the folder itself, which the program reads its
  // catalogues from, can be locked only by its permissions (which do not stop the superuser) or
  // the immutable flag (which needs a privilege test machines often lack), so the start below
  // runs where one of them works.
  void theAssetFolderWarningNamesTheFolderAndWhyNoFileCanBeMadeInIt() {
    TempHome home;
    auto names = [&home] {
      std::set<std::string> n;
      for (const auto& e : fs::directory_iterator(home.path())) n.insert(e.path().filename().string());
      return n;
    };
    const std::set<std::string> before = names();
    QCOMPARE(assetFolderWarning(home.path()), std::string());
    QVERIFY(names() == before);  // the probe leaves nothing behind
    const fs::path file = home.path() / "parts.json";
    QCOMPARE(assetFolderWarning(file),
             "Kelvaro cannot write to its folder \"" + file.string() + "\" (cannot create a file in \"" +
                 file.string() + "\": " + std::generic_category().message(ENOTDIR) +
                 ").\n\nYour settings, the logs and every model Kelvaro builds are kept there, so none of them can "
                 "be saved. Allow writing to the folder, or install Kelvaro in a folder you can write to.");
  }

  void anAssetFolderThatCannotBeWrittenIsSaidAtStart() {
    TempHome home;
    fs::create_directories(home.path() / "Logs");  // a Logs folder made while it could be written
    ReadOnlyFolder locked(home.path());
    if (!locked.locked()) QSKIP("the asset folder cannot be made read-only here");
    Started s = startProgram(home.path());
    QCOMPARE(s.dialogs->messages->size(), 1);
    const QString& box = s.dialogs->messages->front();
    QVERIFY2(box.startsWith("Kelvaro cannot save anything: Kelvaro cannot write to its folder \"" +
                            QString::fromStdString(home.path().string())),
             qPrintable(box));
    QVERIFY(find(s.app(), "sculptureTileButton"));  // the program goes on: find and replace still works
    QVERIFY(readFile(s.program->state->log.path()).find("The asset folder cannot be written") != std::string::npos);
  }

  void aFailureThatReachesTheEventLoopEndsOnTheFatalPage() {
    TempHome home;
    Started s = startProgram(home.path());
    App& app = s.app();
    app.bindKey("Return", [] { throw std::logic_error("a fault nobody foresaw"); });
    key(app, Qt::Key_Return);
    QVERIFY(find(app, "fatal"));
    std::string log = readFile(s.program->state->log.path());
    QVERIFY(log.find("A failure reached the event loop") != std::string::npos);
    QVERIFY(log.find("a fault nobody foresaw") != std::string::npos);
    click(app, "startPage");
    QVERIFY(find(app, "sculptureTileButton"));
  }
};

// the program's own application object, whose last resort a test above needs
int main(int argc, char** argv) {
  KelvaroApplication app(argc, argv);
  app.setAttribute(Qt::AA_Use96Dpi, true);
  ShellTest test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "shell_test.moc"

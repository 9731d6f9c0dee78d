// The window, its splash, the page model, the keys that fire in text fields, the interface log and
// the start-up failures of the desktop program.
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QtTest>
#include <fstream>

#include "frontend/core/version.h"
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
    // The window is as wide as the screen. Only screen heights of 1080 and 768 pass: 1080 gives
    // scale 1.0 and height 750, and 768 gives scale 0.90112 and height 676.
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
    // Equal minimum and maximum sizes mean the window cannot be resized.
    QCOMPARE(s.app().root()->minimumSize(), s.app().root()->maximumSize());
    QCOMPARE(s.app().root()->windowTitle(), QString("Kelvaro 2.3"));
    QCOMPARE(find(s.app(), "head")->height(), L.headerHeight());
    // a picture of the start page for the record
    s.app().root()->grab().save(QString::fromStdString(
        (fs::path(KELVARO_BINARY_DIR) / ("start-page-" + std::to_string(screen.height()) + ".png")).string()));
  }

  void splashShowsUntilTheStartPage() {
    TempHome home;
    // The program is started without its start-up steps, so the test can call `rootSetup`,
    // `imageLoad` and `startPage` itself in that order and look at the splash in between.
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
    // Three round trips between pages check that rebuilding a page replaces the header and logo
    // instead of adding more.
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
    // Typing 'n' with a text field focused still fires the root key, which asks the desktop to
    // open the logs folder, and the field also receives the letter.
    typeChar(s.app(), 'n');
    QCOMPARE(s.desktop->folders, QStringList{QString::fromStdString(s.program->state->folders.logs.string())});
    QCOMPARE(field->text(), QString("n"));
    typeChar(s.app(), 'N');
    // 'N' fires the same binding, so the folder is requested a second time.
    QCOMPARE(s.desktop->folders.size(), 2);
  }

  void aKeyNoPageBindsKeepsTheEarlierHandler() {
    TempHome home;
    Started s = startProgram(home.path());
    int calls = 0;
    s.app().bindKey("Return", [&] { ++calls; });
    // The page chosen by `isp` 7 binds no Return key, so the handler bound just before it is the
    // one that runs.
    s.store().isp = 7;  // Return is left as it was
    startPage(s.app());
    settle();
    key(s.app(), Qt::Key_Return);
    QCOMPARE(calls, 1);
  }

  void theInterfaceLogIsMadeInTheLogsFolder() {
    TempHome home;
    Started s = startProgram(home.path());
    fs::path log = s.program->state->log.path();
    QCOMPARE(log.parent_path(), home.path() / "Logs");
    QVERIFY(log.filename().string().rfind("Kelvaro Interface Log ", 0) == 0);
    // without a preferences file the one entry says so
    QVERIFY(readFile(log).find("\nCould not read user prefs\n") != std::string::npos);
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
    // Each case damages one file in a new home and runs the real program offscreen with 20 seconds
    // to finish. It must exit with code 1, and its standard error must name the full path of that
    // file.
    for (const auto& c : cases) {
      TempHome home;
      // A null content removes the file instead of writing it.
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
};

QTEST_MAIN(ShellTest)
#include "shell_test.moc"

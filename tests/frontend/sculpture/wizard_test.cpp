// The start page's tiles and keys and the sculpture wizard's pages: each file type and choice to
// its next page, Return repeating the last choice, and the ways back.
#include <QLabel>
#include <QtTest>

#include "support/ui_support.h"

using namespace kelvaro::uitest;
namespace fs = std::filesystem;

namespace {

// Each helper recognises a page by looking up a widget it expects on that page, so a null lookup
// means the wizard is somewhere else. The style page needs both of its buttons.
bool onFileTypePage(App& app) { return find<QLabel>(app, "fileTypeText") != nullptr; }
bool onColouringPage(App& app) { return find(app, "mtlimage") != nullptr; }
bool onStylePage(App& app) { return find(app, "snotSpecs") != nullptr && find(app, "suSpecs") != nullptr; }
bool onSettingsPage(App& app) { return find(app, "maxDimField") != nullptr; }
// Returns an empty string when no label named title exists, so a comparison fails instead of
// dereferencing null.
QString title(App& app) {
  auto* t = find<QLabel>(app, "title");
  return t ? t->text() : QString();
}

}  // namespace

// init gives every test slot a fresh TempHome and cleanup deletes it, so models and remembered
// choices from one test cannot reach the next.
class WizardTest : public QObject {
  Q_OBJECT

  TempHome* home_ = nullptr;
  // Writes a one-vertex model under the temp home's models folder and returns its path. Calling it
  // again with the same name rewrites the file, and the tests do that just to get the same path
  // back for comparison.
  fs::path model(const char* name) {
    fs::path p = home_->path() / "models" / name;
    writeFile(p, "v 0 0 0\n");
    return p;
  }

 private slots:
  void init() { home_ = new TempHome; }
  void cleanup() {
    delete home_;
    home_ = nullptr;
  }

  void theStartPageTilesOpenTheirTools() {
    Started s = startProgram(home_->path());
    App& app = s.app();
    click(app, "sculptureTileButton");
    QVERIFY(onFileTypePage(app));
    startPage(app);
    settle();
    // a click on the picture opens the same tool as its title button
    QTest::mouseClick(find(app, "sculptureTilePicture"), Qt::LeftButton);
    settle();
    QVERIFY(onFileTypePage(app));
    // isp holds the last tool opened, and 1 is the sculpture tool here; the next test relies on
    // Return reopening it from this value.
    QCOMPARE(s.store().isp, 1);
  }

  void returnOnTheStartPageRepeatsTheLastTool() {
    Started s = startProgram(home_->path());
    App& app = s.app();
    // Setting isp before the start page is built stands in for a sculpture choice remembered from
    // an earlier run.
    s.store().isp = 1;
    startPage(app);
    settle();
    key(app, Qt::Key_Return);
    QVERIFY(onFileTypePage(app));
  }

  void kOpensTheKvvsPickerAndItsModelGoesToTheStudsUpSettings() {
    Started s = startProgram(home_->path());
    App& app = s.app();
    // The answer is queued before the key so the fake picker returns this .kvvs path. The model
    // then skips the colouring and style pages and lands on the studs-up settings.
    s.dialogs->answers.push_back(QString::fromStdString(model("voxels.kvvs").string()));
    typeChar(app, 'k');
    QCOMPARE(s.dialogs->titles.back(), QString("Select an .kvvs file"));
    QVERIFY(onSettingsPage(app));
    QCOMPARE(title(app), QString("Studs-up Generation Options"));
    QCOMPARE(s.store().fileFormat, std::string("kvvs"));
    // its Back leads to the style page
    click(app, "backSM");
    QVERIFY(onStylePage(app));
  }

  void aKvvsPickerRefusalShowsOnTheStartPage() {
    Started s = startProgram(home_->path());
    App& app = s.app();
    // An .obj path given to the KVVS picker is refused, the start page stays and its refusal label
    // explains why.
    s.dialogs->answers.push_back(QString::fromStdString(model("voxels.obj").string()));
    typeChar(app, 'k');
    QVERIFY(find(app, "sculptureTileButton"));
    QCOMPARE(find<QLabel>(app, "kvvsRefusal")->text(), QString("Please select a valid KVVS file"));
  }

  // The ending check ignores case but looks only at the last ending, so c.obj.bak is refused. The
  // ending must also match the button: f.obj through fileSTL is refused. Accepted OBJ files go to
  // colouring, and STL files go straight to the style page.
  void modelFilesByTheirEnding() {
    const struct {
      const char* file;
      const char* button;
      bool accepted;
      bool (*next)(App&);
    } cases[] = {
        {"a.obj", "fileOBJ", true, onColouringPage},     {"B.OBJ", "fileOBJ", true, onColouringPage},
        {"c.obj.bak", "fileOBJ", false, onFileTypePage}, {"d.stl", "fileSTL", true, onStylePage},
        {"e.Stl", "fileSTL", true, onStylePage},         {"f.obj", "fileSTL", false, onFileTypePage},
    };
    for (const auto& c : cases) {
      // Each case starts its own program so a file or route remembered by an earlier case cannot
      // change where this one lands.
      Started s = startProgram(home_->path());
      App& app = s.app();
      click(app, "sculptureTileButton");
      s.dialogs->answers.push_back(QString::fromStdString(model(c.file).string()));
      click(app, c.button);
      QVERIFY2(c.next(app), c.file);
      if (!c.accepted) {
        QCOMPARE(find<QLabel>(app, "fileTypeText")->text(), QString("Please select a valid 3D model file"));
      } else {
        // fileName3D keeps only the file's name, while filePathS keeps the whole path the dialog
        // returned.
        QCOMPARE(s.store().fileName3D, std::string(c.file));
        QCOMPARE(s.store().filePathS.path, model(c.file).string());
      }
    }
  }

  void aCancelledStlDialogStillChoosesTheStlRoute() {
    Started s = startProgram(home_->path());
    App& app = s.app();
    click(app, "sculptureTileButton");
    // With no queued answer the fake dialog cancels, yet fsp 2 and the "stl" format are already
    // stored. Because of that, the later Return follows the STL route.
    click(app, "fileSTL");  // cancelled
    QCOMPARE(s.store().fsp, 2);
    QCOMPARE(s.store().fileFormat, std::string("stl"));
    click(app, "startPage");
    click(app, "sculptureTileButton");
    key(app, Qt::Key_Return);  // no remembered STL: the STL dialog
    QCOMPARE(s.dialogs->titles.back(), QString("Select .stl"));
  }

  void returnOnTheFileTypePageUsesTheRememberedModelWhileItExists() {
    Started s = startProgram(home_->path());
    App& app = s.app();
    click(app, "sculptureTileButton");
    // Return repeats the remembered route, OBJ by default, and with no remembered file it opens
    // that route's dialog.
    key(app, Qt::Key_Return);  // first start: nothing remembered, the OBJ dialog
    QCOMPARE(s.dialogs->titles.back(), QString("Select .obj"));
    QVERIFY(onFileTypePage(app));

    fs::path m = model("remembered.obj");
    s.store().filePathS.path = m.string();
    // sculptFileType rebuilds the page so that the remembered path set by hand is read again.
    sculptFileType(app);
    settle();
    // The dialog count is kept so the test can tell whether the next Return opened a dialog or
    // reused the file.
    int dialogs = s.dialogs->titles.size();
    key(app, Qt::Key_Return);
    QVERIFY(onColouringPage(app));
    QCOMPARE(s.dialogs->titles.size(), dialogs);
    QCOMPARE(s.store().filePath, m.string());

    // Once the remembered file is deleted it no longer qualifies, and Return must open a dialog
    // again.
    fs::remove(m);
    sculptFileType(app);
    settle();
    key(app, Qt::Key_Return);
    QCOMPARE(s.dialogs->titles.size(), dialogs + 1);  // gone: the dialog again

    // a remembered KVVS file fails the OBJ route's test
    s.store().filePathS.path = model("v.kvvs").string();
    sculptFileType(app);
    settle();
    key(app, Qt::Key_Return);
    QCOMPARE(s.dialogs->titles.back(), QString("Select .obj"));
  }

  void theColouringChoicesAndTheirReturnKey() {
    Started s = startProgram(home_->path());
    App& app = s.app();
    // handleFilePathData sets an .obj model directly, without a dialog, so the colouring page has
    // a model to work on.
    handleFilePathData(app, model("m.obj").string());
    const struct {
      const char* button;
      std::int64_t gsp;
      bool mtl, color;
    } choices[] = {{"sculptNoColor", 0, false, false}, {"mtlimage", 2, true, true}};
    for (const auto& c : choices) {
      fileOBJColor(app);
      settle();
      click(app, c.button);
      QVERIFY2(onStylePage(app), c.button);
      QCOMPARE(s.store().gsp, c.gsp);
      QCOMPARE(s.store().doMTL, c.mtl);
      QCOMPARE(s.store().doColor, c.color);
    }

    // a picture: cancelled, then chosen
    fileOBJColor(app);
    settle();
    // With no answer queued the picture dialog cancels. gsp 1 and doMTL off are stored anyway, but
    // the page stays.
    click(app, "sculptColor");
    QCOMPARE(s.store().gsp, 1);
    QVERIFY(!s.store().doMTL);
    QVERIFY(onColouringPage(app));
    fs::path pic = model("pear.tga");
    s.dialogs->answers.push_back(QString::fromStdString(pic.string()));
    click(app, "sculptColor");
    QVERIFY(onStylePage(app));
    // The chosen picture is stored both as textureFile and as the remembered filePathIMG that
    // Return reuses.
    QCOMPARE(s.store().textureFile, pic.string());
    QCOMPARE(s.store().filePathIMG.path, pic.string());
    QVERIFY(s.store().doColor);

    // Return repeats the picture while it exists, else opens the dialog
    fileOBJColor(app);
    settle();
    int dialogs = s.dialogs->titles.size();
    key(app, Qt::Key_Return);
    QVERIFY(onStylePage(app));
    QCOMPARE(s.dialogs->titles.size(), dialogs);
    fs::remove(pic);
    fileOBJColor(app);
    settle();
    key(app, Qt::Key_Return);
    QCOMPARE(s.dialogs->titles.back(), QString("Select object texture"));
  }

  void landscapeKeysOnTheColouringPageOnlyWithTheirBuildSwitch() {
    Started s = startProgram(home_->path());
    App& app = s.app();
    handleFilePathData(app, model("m.obj").string());
    fileOBJColor(app);
    settle();
    // The landscape key is ignored while manualLandscape is false. After it is set and the page is
    // rebuilt, the key turns landscape mode on and relabels the MTL button.
    typeChar(app, 'l');
    QVERIFY(!s.store().doLandscape);
    s.store().manualLandscape = true;
    fileOBJColor(app);
    settle();
    typeChar(app, 'L');
    QVERIFY(s.store().doLandscape);
    QCOMPARE(find<WrapButton>(app, "mtlimage")->text(), QString("Use landscape materials for generation"));
    // with landscape mode the MTL choice goes straight to the SNOT settings
    click(app, "mtlimage");
    QCOMPARE(find<QLabel>(app, "title")->text(), QString("SNOT Generation Options"));
  }

  void theStylePageAndItsWaysBack() {
    Started s = startProgram(home_->path());
    App& app = s.app();
    // the way back: the colouring page of an .obj model, else the file type page
    const struct {
      const char* format;
      const char* back;
      bool (*page)(App&);
    } ways[] = {{"obj", "fileOBJColor", onColouringPage},
                {"stl", "sculptFileType", onFileTypePage},
                {"kvvs", "sculptFileType", onFileTypePage}};
    for (const auto& w : ways) {
      // snotMode rebuilds the style page for each format, because its Back target is chosen from
      // fileFormat when the page is built.
      s.store().fileFormat = w.format;
      snotMode(app);
      settle();
      click(app, w.back);
      QVERIFY2(w.page(app), w.format);
    }

    snotMode(app);
    settle();
    click(app, "snotSpecs");
    // The SNOT choice stores dsp 0 and doSNOT. The Return below repeats it from dsp, and studs-up
    // then stores dsp 1.
    QCOMPARE(title(app), QString("SNOT Generation Options"));
    QCOMPARE(s.store().dsp, 0);
    QVERIFY(s.store().doSNOT);
    snotMode(app);
    settle();
    key(app, Qt::Key_Return);  // the last style
    QCOMPARE(title(app), QString("SNOT Generation Options"));
    click(app, "backSM");
    click(app, "suSpecs");
    QCOMPARE(title(app), QString("Studs-up Generation Options"));
    QCOMPARE(s.store().dsp, 1);
  }

  void theStartPagesLettersDoNothingOnTheFileTypePage() {
    Started s = startProgram(home_->path());
    App& app = s.app();
    click(app, "sculptureTileButton");
    // These letters only act on the start page; here no dialog is opened, which the empty title
    // list confirms.
    for (char c : {'F', 'f', 'k'}) {
      typeChar(app, c);
      QVERIFY(onFileTypePage(app));
    }
    QVERIFY(s.dialogs->titles.isEmpty());
    // The 'n' key still reaches the desktop stub, which records exactly one folder opened.
    typeChar(app, 'n');
    QCOMPARE(s.desktop->folders.size(), 1);
  }

  void pathsWithBackslashesOrNoSeparator() {
    Started s = startProgram(home_->path());
    // With only backslashes the name follows the last backslash, and with no separator the whole
    // string is kept. The third case shows that once a forward slash is present, only the last
    // forward slash splits the path.
    handleFilePathData(s.app(), "C:\\Users\\ann\\robot.obj");
    QCOMPARE(s.store().fileName3D, std::string("robot.obj"));
    handleFilePathData(s.app(), "robot.obj");
    QCOMPARE(s.store().fileName3D, std::string("robot.obj"));
    handleFilePathData(s.app(), "/a\\b/c\\d.obj");
    QCOMPARE(s.store().fileName3D, std::string("c\\d.obj"));
  }

  // The first program is closed inside its own scope so its Started object is gone before the
  // second start reads the same home. The second start must find every stored value again.
  void choicesSurviveARestart() {
    {
      Started s = startProgram(home_->path());
      s.store().fsp = 2;
      s.store().gsp = 0;
      s.store().dsp = 0;
      s.store().isp = 2;
      s.store().filePathS.path = model("kept.stl").string();
      s.app().root()->close();
      settle();
    }
    Started s = startProgram(home_->path());
    QCOMPARE(s.store().fsp, 2);
    QCOMPARE(s.store().gsp, 0);
    QCOMPARE(s.store().dsp, 0);
    QCOMPARE(s.store().isp, 2);
    QCOMPARE(s.store().filePathS.path, model("kept.stl").string());
  }
};

QTEST_MAIN(WizardTest)
#include "wizard_test.moc"

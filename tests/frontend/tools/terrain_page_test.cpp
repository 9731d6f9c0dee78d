// The terrain sculptor page: the first hill, brush strokes of both mouse buttons on the map, the
// sliders, the shapes, texts typed into its controls, and Proceed writing the terrain files and
// handing over to the generation page (with a scripted estimator) with the sculptor's size, or
// showing why the files could not be written.
#include <algorithm>
#include <sstream>

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QtTest>

#include "frontend/core/engine_prefs.h"
#include "frontend/core/terrain_styles.h"
#include "frontend/tools/core/terrain.h"
#include "support/ui_support.h"

using namespace kelvaro::uitest;
namespace fs = std::filesystem;

namespace {

QWidget* map(App& app) { return find(app, "terrainMap"); }

// a press of a mouse button over the middle of a cell of the map
void clickCell(App& app, int x, int z, Qt::MouseButton button = Qt::LeftButton) {
  QWidget* m = map(app);
  const Terrain& t = app.store.terrain;
  QPoint at(static_cast<int>((x + 0.5) * m->width() / t.dx), static_cast<int>((z + 0.5) * m->height() / t.dz));
  QTest::mouseClick(m, button, Qt::NoModifier, at);
  settle();
}

void setSlider(App& app, const char* name, int value) {
  find<QSlider>(app, name)->setValue(value);
  settle();
}

// a scripted estimator: it keeps its argument beside itself and answers five seconds
void fakeEstimator(const fs::path& home) { fakeProgram(home, "KelvaroEstimator", "echo '0:00:05,5'"); }

int changedCells(const Terrain& before, const Terrain& after) {
  int n = 0;
  for (std::size_t k = 0; k < before.heights.size(); ++k) n += before.heights[k] != after.heights[k];
  return n;
}

}  // namespace

class TerrainPage : public QObject {
  Q_OBJECT

 private slots:
  void theFirstOpeningShowsAHillAndLaterOnesTheTerrainAsLeft() {
    TempHome home;
    Started s = startProgram(home.path());
    App& app = s.app();
    click(app, "terrainTileButton");
    QVERIFY(map(app));
    QVERIFY(s.store().doLandscape);
    QCOMPARE(s.store().isp, std::int64_t{0});
    QVERIFY(!s.store().firstLS);
    const auto& h = s.store().terrain.heights;
    QCOMPARE(h.size(), std::size_t{900});
    QVERIFY(std::abs(*std::min_element(h.begin(), h.end())) < 1e-9);
    QVERIFY(std::abs(*std::max_element(h.begin(), h.end()) - 100) < 1e-9);
    auto [w, hgt] = mapCanvasSize(30, 30, app.layout.ws);
    QCOMPARE(map(app)->size(), QSize(w, hgt));
    // the menu is the list of styles the landscape data lint checks against the data table
    auto* styles = find<QComboBox>(app, "styleMenu");
    QCOMPARE(styles->count(), static_cast<int>(kelvaro::frontend::lsMaterials.size()));
    for (int i = 0; i < styles->count(); ++i)
      QCOMPARE(styles->itemText(i), QString(kelvaro::frontend::lsMaterials[static_cast<std::size_t>(i)].name));
    QCOMPARE(find<QComboBox>(app, "styleMenu")->currentText(), QString("Lush Plain"));
    QVERIFY(app.wheelTarget() == find<QAbstractScrollArea>(app, "controls"));

    Terrain shaped = s.store().terrain;
    click(app, "backSM");
    QVERIFY(find(app, "sculptureTileButton"));
    key(app, Qt::Key_Return);  // the start page's Return opens the last tool used
    QVERIFY(map(app));
    QCOMPARE(s.store().terrain.heights, shaped.heights);
  }

  void theLeftButtonRaisesAndTheRightButtonLowersUnderTheBrush() {
    TempHome home;
    Started s = startProgram(home.path());
    App& app = s.app();
    terrainSculptor(app);
    settle();
    click(app, "tFlatLow");
    setSlider(app, "radiusSlider", 1);
    setSlider(app, "strengthSlider", 50);
    Terrain flat = s.store().terrain;

    // radius 1: only the cell under the pointer, by 0.3 x strength
    clickCell(app, 10, 12);
    QCOMPARE(s.store().terrain.at(10, 12), 15.0);
    QCOMPARE(changedCells(flat, s.store().terrain), 1);
    clickCell(app, 10, 12, Qt::RightButton);
    QCOMPARE(s.store().terrain.heights, flat.heights);
    // the middle button does not sculpt
    clickCell(app, 10, 12, Qt::MiddleButton);
    QCOMPARE(s.store().terrain.heights, flat.heights);

    // raising stops at 100, lowering at 0
    setSlider(app, "strengthSlider", 100);
    for (int k = 0; k < 5; ++k) clickCell(app, 3, 4);
    QCOMPARE(s.store().terrain.at(3, 4), 100.0);
    for (int k = 0; k < 5; ++k) clickCell(app, 3, 4, Qt::RightButton);
    QCOMPARE(s.store().terrain.at(3, 4), 0.0);

    // strength 0 changes nothing
    setSlider(app, "strengthSlider", 0);
    setSlider(app, "radiusSlider", 8);
    clickCell(app, 15, 15);
    QCOMPARE(s.store().terrain.heights, flat.heights);

    // a stroke at the top-left cell skips the cells beyond the edges
    setSlider(app, "strengthSlider", 50);
    setSlider(app, "radiusSlider", 5);
    clickCell(app, 0, 0);
    const Terrain& t = s.store().terrain;
    QCOMPARE(t.at(0, 0), 15.0);
    QCOMPARE(t.at(4, 0), 15.0 - 15.0 * 4 / 5);
    QCOMPARE(t.at(5, 0), 0.0);
    QCOMPARE(changedCells(flat, t), 22);  // the quarter disc of radius 5 holds 22 cells
  }

  void slidersReadIntoTheStoreAndResizeTheGridKeepingItsHeights() {
    TempHome home;
    Started s = startProgram(home.path());
    App& app = s.app();
    terrainSculptor(app);
    settle();
    Terrain hill = s.store().terrain;
    setSlider(app, "dxSlider", 20);
    const Terrain& t = s.store().terrain;
    QCOMPARE(t.dx, 20);
    QCOMPARE(t.dz, 30);
    for (int x = 0; x < 20; ++x)
      for (int z = 0; z < 30; ++z) QCOMPARE(t.at(x, z), hill.at(x, z));
    auto [w, h] = mapCanvasSize(20, 30, app.layout.ws);
    QCOMPARE(map(app)->size(), QSize(w, h));
    QCOMPARE(w, static_cast<int>(app.layout.ws * (350.0 * 20 / 30)));

    setSlider(app, "factorSlider", 25);
    setSlider(app, "lengthSlider", 12);
    find<QComboBox>(app, "styleMenu")->setCurrentText("Snowy Slopes");
    settle();
    QCOMPARE(s.store().har, 2.5);
    QCOMPARE(s.store().desiredMaxDimension, std::int64_t{12});
    QCOMPARE(s.store().oneMat, std::string("Snowy Slopes"));
    QCOMPARE(find<QLabel>(app, "lengthSliderValue")->text(), QString("12"));

    // the model length is kept between 8 and 48 on the page
    s.store().desiredMaxDimension = 100;
    terrainSculptor(app);
    settle();
    QCOMPARE(s.store().desiredMaxDimension, std::int64_t{48});
    QCOMPARE(find<QSlider>(app, "lengthSlider")->value(), 48);

    // the shapes work on the grid's current size
    click(app, "tSlope1");
    QCOMPARE(s.store().terrain.heights.size(), std::size_t{600});
    click(app, "tSinu2");
    const auto& hs = s.store().terrain.heights;
    QVERIFY(std::abs(*std::max_element(hs.begin(), hs.end()) - 100) < 1e-9);
  }

  void proceedWritesTheTerrainFilesAndHandsOverToTheGenerationPage() {
    TempHome home;
    fakeEstimator(home.path());
    Started s = startProgram(home.path());
    App& app = s.app();
    terrainSculptor(app);
    settle();
    find<QComboBox>(app, "styleMenu")->setCurrentText("Desert Hills");
    click(app, "tFlatHigh");
    click(app, "genB");
    QVERIFY(!map(app)->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(find<QLabel>(app, "estimate"), 20000);
    QCOMPARE(find<QLabel>(app, "estimate")->text(),
             QString("With current settings, the sculpture will take a few seconds to generate."));

    const Store& st = s.store();
    fs::path obj = home.path() / "KelvaroTerrain.obj";
    QCOMPARE(st.filePath, obj.string());
    QCOMPARE(st.fileFormat, std::string("obj"));
    QVERIFY(st.doLandscape && st.doSNOT && st.doColor && st.doMTL);
    QVERIFY(fakeArgument(home.path(), "KelvaroEstimator").find("KelvaroTerrain.obj") != std::string::npos);

    std::vector<std::string> lines = textLines(readFile(obj));
    int vertices = 0, triangles = 0, materials = 0;
    for (const std::string& l : lines) {
      if (l.rfind("v ", 0) == 0) {
        ++vertices;
        std::istringstream f(l.substr(2));
        std::string x, y, z;
        f >> x >> y >> z;
        QCOMPARE(y, std::string("7.5"));
      }
      triangles += l.rfind("f ", 0) == 0;
      materials += l == "usemtl egypt4";
    }
    QCOMPARE(vertices, 900);
    QCOMPARE(triangles, 1682);
    QCOMPARE(materials, 1);
    QCOMPARE(readFile(home.path() / "KelvaroTerrain.mtl"), std::string("newmtl egypt4\n\n"));

    // Go back: the same terrain, sculpted further
    click(app, "backButton");
    QVERIFY(map(app));
    QVERIFY(map(app)->isVisible());
    for (double h : s.store().terrain.heights) QCOMPARE(h, 100.0);
    QCOMPARE(find<QComboBox>(app, "styleMenu")->currentText(), QString("Desert Hills"));
    clickCell(app, 5, 5, Qt::RightButton);
    QVERIFY(s.store().terrain.at(5, 5) < 100);
  }

  // The sculptor has no text field: the texts that the other pages refuse, typed into a slider,
  // leave it at its value, and typed into the style menu pick one of its styles by their letters
  // or none. Proceed hands over what the controls show, and the size is the sculptor's alone:
  // model units with their factor and the height mode, left on by a sculpture, stay behind.
  void typedTextsLeaveEveryControlAtAValueItOffersAndTheSizeIsTheSculptors() {
    TempHome home;
    fakeEstimator(home.path());
    Started s = startProgram(home.path());
    App& app = s.app();
    Store& st = s.store();
    st.objScale = true;
    st.objScaleFactor = Num::real(10000);
    st.maxHeightMode = true;
    terrainSculptor(app);
    settle();
    setSlider(app, "lengthSlider", 40);
    setSlider(app, "radiusSlider", 3);

    const QStringList typed = {"", " ", "abc", "1,5", "12abc", "0x10", "nan", "inf", "1e999", "-0", QString(5000, '7')};
    const char* sliders[] = {"dxSlider", "dzSlider", "radiusSlider", "strengthSlider", "factorSlider", "lengthSlider"};
    for (const char* name : sliders) {
      auto* slider = find<QSlider>(app, name);
      const int value = slider->value();
      for (const QString& text : typed) {
        slider->setFocus();
        QTest::keyClicks(slider, text);
        settle();
        const QByteArray what = QByteArray(name) + " \"" + text.left(12).toUtf8() + "\"";
        QVERIFY2(slider->value() == value, what);
        QVERIFY2(find<QLabel>(app, QString(name) + "Value")->text() == QString::number(value), what);
      }
    }
    auto* styles = find<QComboBox>(app, "styleMenu");
    for (const QString& text : typed) {
      styles->setFocus();
      QTest::keyClicks(styles, text);
      styles->hidePopup();  // a blank opens the list, as in any menu
      settle();
      const std::string shown = styles->currentText().toStdString();
      QVERIFY2(terrainStyleCode(shown), shown.c_str());
      QCOMPARE(st.oneMat, shown);
    }

    click(app, "genB");
    QTRY_VERIFY_WITH_TIMEOUT(find<QLabel>(app, "estimate"), 20000);
    QCOMPARE(st.desiredMaxDimension, std::int64_t{40});
    QCOMPARE(st.dx, std::int64_t{30});
    QCOMPARE(st.lscRad, std::int64_t{3});
    QVERIFY(st.objScale && st.maxHeightMode);  // the sculpture's own settings are kept for it
    auto estimate = nlohmann::json::parse(fakeArgument(home.path(), "KelvaroEstimator"));
    QCOMPARE(estimate["dim"].get<int>(), 40);
    QCOMPARE(estimate["obj_scale"].get<bool>(), false);
    FrontState& state = *s.program->state;
    fillEp(state.ep, st, state.catalogs, state.folders.assetText(), false, RunPictures{});
    QCOMPARE(state.ep["base_size"].get<int>(), 40);
    QCOMPARE(state.ep["obj_scale"].get<bool>(), false);
    QCOMPARE(state.ep["height"].get<bool>(), false);
    const std::string obj = readFile(home.path() / "KelvaroTerrain.obj");
    QVERIFY(obj.find(std::string("usemtl ") + terrainStyleCode(st.oneMat) + "\n") != std::string::npos);
  }

  void aTerrainFileThatCannotBeWrittenShowsWhyAndKeepsThePage() {
    TempHome home;
    fakeEstimator(home.path());
    // a folder where the terrain OBJ should go cannot be replaced by a file
    fs::create_directories(home.path() / "KelvaroTerrain.obj" / "taken");
    Started s = startProgram(home.path());
    App& app = s.app();
    terrainSculptor(app);
    settle();
    click(app, "genB");
    auto* error = find<QLabel>(app, "title");
    QVERIFY2(error->text().startsWith("The terrain could not be saved for generation: "), qPrintable(error->text()));
    QVERIFY(contrastRatio(error) >= 4.5);
    QVERIFY(map(app)->isVisible());
    QVERIFY(find<QAbstractButton>(app, "genB")->isEnabled());
    QCOMPARE(find<QAbstractButton>(app, "genB")->text(), QString("Proceed"));
    QVERIFY(readFile(s.program->state->log.path()).find("\nCould not write the terrain files\n") != std::string::npos);

    // the page still sculpts, and Proceed works once the way is clear
    Terrain before = s.store().terrain;
    clickCell(app, 15, 15);
    QVERIFY(changedCells(before, s.store().terrain) > 0);
    fs::remove_all(home.path() / "KelvaroTerrain.obj");
    key(app, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(find<QLabel>(app, "estimate"), 20000);
    QVERIFY(fs::is_regular_file(home.path() / "KelvaroTerrain.obj"));
  }
};

QTEST_MAIN(TerrainPage)
#include "terrain_page_test.moc"

// A landscape from the start page to the saved file, through the real window with the real
// estimator and engine: a random hill in the pine forest style, sculpted a little by hand.
#include <set>
#include <sstream>

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QtTest>

#include "support/ui_support.h"

using namespace kelvaro::uitest;
namespace fs = std::filesystem;

namespace {

// the part numbers of the element lines of a landscape object file
std::set<std::string> objectParts(const fs::path& file) {
  std::set<std::string> parts;
  std::istringstream in(readFile(file));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("1 ", 0) != 0 || line.find("origin") != std::string::npos) continue;
    std::string last = line.substr(line.rfind(' ') + 1);
    if (!last.empty() && last.back() == '\r') last.pop_back();
    parts.insert(last);
  }
  return parts;
}

}  // namespace

class LandscapeRoad : public QObject {
  Q_OBJECT

 private slots:
  void aSculptedTerrainBecomesASavedLandscapeWithObjects() {
    TempHome home;
    fs::path saved = home.path() / "saved" / "forest.ldr";
    fs::create_directories(saved.parent_path());
    Started s = startProgram(home.path());
    App& app = s.app();

    click(app, "terrainTileButton");
    QVERIFY(find(app, "terrainMap"));
    click(app, "tSinu1");
    find<QComboBox>(app, "styleMenu")->setCurrentText("Pine Forest");
    find<QSlider>(app, "lengthSlider")->setValue(32);
    settle();
    QWidget* map = find(app, "terrainMap");
    QTest::mouseClick(map, Qt::LeftButton, Qt::NoModifier, QPoint(map->width() / 4, map->height() / 4));
    settle();
    QCOMPARE(find<QLabel>(app, "lengthSliderValue")->text(), QString("32"));
    QCOMPARE(find<QComboBox>(app, "styleMenu")->currentText(), QString("Pine Forest"));

    click(app, "genB");
    QTRY_VERIFY_WITH_TIMEOUT(find<QLabel>(app, "estimate"), 60000);
    QVERIFY(find<QLabel>(app, "estimate")->text().startsWith("With current settings, the sculpture will take "));
    QVERIFY(find<QAbstractButton>(app, "genButton")->isEnabled());
    click(app, "genButton");
    QTRY_VERIFY_WITH_TIMEOUT(find<QLabel>(app, "text"), 300000);
    QCOMPARE(find<QLabel>(app, "text")->text(), QString("Generation complete."));
    QVERIFY(find<QAbstractButton>(app, "save")->isEnabled());

    // what the engine was asked for: a landscape, never tipped
    const auto& ep = s.program->state->ep;
    QCOMPARE(ep["kvl"].get<bool>(), true);
    QCOMPARE(ep["snot"].get<bool>(), true);
    QCOMPARE(ep["base_size"].get<int>(), 32);
    QCOMPARE(ep["xrot"].get<double>(), 0.0);
    QCOMPARE(ep["zrot"].get<double>(), 0.0);
    QCOMPARE(ep["upside_down"].get<bool>(), false);
    QCOMPARE(ep["filepath"].get<std::string>(), (home.path() / "KelvaroTerrain.obj").string());

    std::string working = s.program->state->tempFileName;
    std::string bytes = readFile(working);
    s.dialogs->answers.push_back(QString::fromStdString(saved.string()));
    click(app, "save");
    QCOMPARE(find<QLabel>(app, "text")->text(), QString("Your model has been saved."));
    QCOMPARE(readFile(saved), bytes);

    // the element lines are as many as reported, the objects among them
    std::set<std::string> objects;
    for (const char* name : {"pine_tall", "pine_small", "bush_small", "rock_small"})
      for (const std::string& p : objectParts(home.path() / "KVL" / (std::string(name) + ".kvl"))) objects.insert(p);
    std::size_t elements = 0, objectLines = 0;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("1 ", 0) != 0) continue;
      ++elements;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      objectLines += objects.count(line.substr(line.rfind(' ') + 1));
    }
    QCOMPARE(std::to_string(elements), s.program->state->partsPlaced);
    QVERIFY(elements > 200);
    QVERIFY2(objectLines > 0, "no landscape object in the model");

    // Back on the result page leads to the same terrain
    Terrain before = s.store().terrain;
    click(app, "back");
    QVERIFY(find(app, "terrainMap"));
    QCOMPARE(s.store().terrain.heights, before.heights);
    QCOMPARE(find<QComboBox>(app, "styleMenu")->currentText(), QString("Pine Forest"));
  }
};

QTEST_MAIN(LandscapeRoad)
#include "terrain_e2e_test.moc"

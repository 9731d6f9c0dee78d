// A wall mosaic from the start page to the LDraw file beside its picture, through the real window
// with the real engine: a picture of four coloured stripes becomes a wall of the same stripes.
#include <algorithm>
#include <map>
#include <set>
#include <sstream>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "support/ui_support.h"

using namespace kelvaro::uitest;
namespace fs = std::filesystem;

namespace {

// colours of the mosaic set: red, yellow, blue, white
const int stripes[] = {4, 14, 1, 15};

QColor catalogueColour(App& app, int code) {
  const ColorRecord* c = app.catalogs.findColor(std::to_string(code));
  return QColor(c->rgb[0], c->rgb[1], c->rgb[2]);
}

}  // namespace

class MosaicRoad : public QObject {
  Q_OBJECT

 private slots:
  void aPictureBecomesAMosaicBesideIt() {
    TempHome home;
    fs::path photos = home.path() / "photos";
    fs::create_directories(photos);
    Started s = startProgram(home.path());
    App& app = s.app();
    // 80 x 60 pixels: four upright stripes of 20 pixels, each exactly a catalogue colour
    QImage picture(80, 60, QImage::Format_RGB32);
    for (int x = 0; x < 80; ++x)
      for (int y = 0; y < 60; ++y) picture.setPixelColor(x, y, catalogueColour(app, stripes[x / 20]));
    QVERIFY(picture.save(QString::fromStdString((photos / "stripes.png").string())));
    click(app, "mosaicTileButton");
    QCOMPARE(find<QAbstractButton>(app, "mosaicTexture")->text(), QString("Choose image"));
    s.dialogs->answers.push_back(QString::fromStdString((photos / "stripes.png").string()));
    click(app, "mosaicTexture");
    auto* width = find<QLineEdit>(app, "maxDimFieldM");
    QCOMPARE(width->text(), QString("40"));
    width->setText("24");
    click(app, "genBM");
    QTRY_VERIFY_WITH_TIMEOUT(find<QLabel>(app, "summary"), 120000);
    QCOMPARE(find<QLabel>(app, "title")->text(), QString("Mosaic generation complete."));

    // 24 studs wide, 24 x 0.75 x 2.5 = 45 plates of picture
    fs::path result = photos / "stripes.ldr";
    QVERIFY(fs::is_regular_file(result));
    std::string bytes = readFile(result);
    // the wall stands across LDraw z, one stud deep in x; its columns of different colours stand on
    // a base of plates under the picture's 45 plates, which holds them together and continues the
    // stripes' colours
    struct Element {
      int colour;
      double x, y, z;
    };
    std::vector<Element> all;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);) {
      if (line.rfind("1 ", 0) != 0) continue;
      std::istringstream f(line.substr(2));
      Element e{};
      f >> e.colour >> e.x >> e.y >> e.z;
      all.push_back(e);
    }
    const std::size_t elements = all.size();
    double top = 0, lowest = -1e9;  // the top of the highest element and of the lowest (LDraw y points down)
    for (const Element& e : all) top = std::min(top, e.y), lowest = std::max(lowest, e.y);
    // the lowest elements are plates of the base: the wall written is that many plates tall
    const int plates = static_cast<int>((lowest - top) / 8) + 1;
    QVERIFY(plates > 45);
    for (const Element& e : all)
      QVERIFY2(std::find(std::begin(stripes), std::end(stripes), e.colour) != std::end(stripes),
               qPrintable(QString("an element of colour %1, which the picture does not hold").arg(e.colour)));
    std::map<int, std::pair<double, double>> band;  // colour: the z range of its elements in the picture
    std::set<double> depth;
    for (const Element& e : all) {
      depth.insert(e.x);
      if (e.y > top + 8 * 44) continue;  // below the picture's lowest plate
      auto [it, fresh] = band.try_emplace(e.colour, e.z, e.z);
      it->second.first = std::min(it->second.first, e.z);
      it->second.second = std::max(it->second.second, e.z);
    }
    QString summary = find<QLabel>(app, "summary")->text();
    const QString bricks = QString::number(plates / 3) + (plates % 3 ? QString(" %1/3").arg(plates % 3) : QString());
    QCOMPARE(summary,
             QString("Created a mosaic 24 studs wide and %1 bricks tall using %2 parts.").arg(bricks).arg(elements));
    QCOMPARE(find<QLabel>(app, "saved")->text(),
             QString("Your mosaic model has been saved to your photos folder as an LDraw (.ldr) file."));
    QVERIFY(elements > 24);
    QCOMPARE(depth.size(), std::size_t{1});  // one stud deep

    // the picture's four colours and no other, each in a band of its own, in the picture's order
    QCOMPARE(band.size(), std::size_t{4});
    std::vector<int> order;
    for (int code : stripes) {
      QVERIFY2(band.count(code), qPrintable(QString("no element of colour %1").arg(code)));
      order.push_back(code);
    }
    std::vector<int> byX = order;
    std::sort(byX.begin(), byX.end(), [&](int a, int b) { return band[a].first < band[b].first; });
    if (byX.front() != order.front()) std::reverse(byX.begin(), byX.end());
    QCOMPARE(byX, order);
    for (std::size_t k = 0; k + 1 < byX.size(); ++k)
      QVERIFY(band[byX[k]].second < band[byX[k + 1]].first || band[byX[k]].first > band[byX[k + 1]].second);

    // the preferences are written after the run
    std::string prefs = readFile(home.path() / "kconfigs.txt");
    QVERIFY(prefs.find("\nm" + (photos / "stripes.png").string() + "\n") != std::string::npos);

    // Back and Generate again: the next free name
    click(app, "back");
    click(app, "genBM");
    QTRY_VERIFY_WITH_TIMEOUT(find<QLabel>(app, "summary"), 120000);
    QVERIFY(fs::is_regular_file(photos / "stripes1.ldr"));
    QCOMPARE(readFile(result), bytes);
  }
};

QTEST_MAIN(MosaicRoad)
#include "mosaic_e2e_test.moc"

// The Minecraft region converter's page, built with the converter switched on: key M, the fields
// of the two modes, a conversion of a synthetic region to the result page, and errors that leave
// the page usable.
#include <fstream>

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "support/minecraft_region_writer.h"
#include "support/ui_support.h"

using namespace kelvaro::uitest;
namespace fs = std::filesystem;
namespace mc = kelvaro::testing::mc;

namespace {

// Returns null when no line edit of that name exists, so each caller dereferences it only where
// the page must hold that field.
QLineEdit* field(App& app, const char* name) { return find<QLineEdit>(app, name); }
// Never returns an empty string for a missing label: a failed QCOMPARE then prints which label was
// absent instead of a blank that could match an empty expected text.
QString labelText(App& app, const char* name) {
  auto* l = find<QLabel>(app, name);
  return l ? l->text() : QString("(no label %1)").arg(name);
}
QString buttonText(App& app, const char* name) {
  auto* b = find<QAbstractButton>(app, name);
  return b ? b->text() : QString();
}

// a region with chunk (0, 0): stone up to height 63, dirt at 64, grass at 65, and an unknown
// block type on top
void writeRegion(const fs::path& home) {
  // The list's first 128 entries are stone, so dirt sits at index 128 and grass at index 129.
  std::vector<std::string> layers(128, "minecraft:stone");
  layers.push_back("minecraft:dirt");
  layers.push_back("minecraft:grass_block");
  mc::Chunk c = mc::layeredChunk(layers);
  // The index is taken from the palette size before the push, so it points at the pumpkin entry
  // appended on the next line; doing the push first would point one slot past it.
  c.sections[8].indices[mc::at(4, 2, 4)] = static_cast<std::uint16_t>(c.sections[8].palette.size());
  c.sections[8].palette.push_back("minecraft:pumpkin");
  fs::create_directories(home / "region");
  // Only chunk (0, 0) is filled, matching the default chunk list "[0, 0]" the page shows.
  const mc::Bytes file = mc::regionFile(std::map<std::pair<int, int>, mc::Chunk>{{{0, 0}, c}});
  // The errors test expects exactly this path in its "cannot open" message, so the page must look
  // for this file name.
  std::ofstream(home / "region" / "r.6.-2.mca", std::ios::binary)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}

}  // namespace

// Each test gets its own TempHome from init, and cleanup deletes it, so no test sees another
// test's files or preferences.
class MinecraftPageTest : public QObject {
  Q_OBJECT
  TempHome* home_ = nullptr;

  // Relies on init having set home_. Steps run in this order: start the program, switch the
  // converter on, then rebuild the start page, so that key M is handled with the converter on.
  Started open() {
    Started s = startProgram(home_->path());
    // Set after start and before startPage; the first test shows that without it, M leaves the
    // start page in place.
    s.app().doMinecraft = true;
    startPage(s.app());
    settle();
    typeChar(s.app(), 'M');
    return s;
  }

 private slots:
  void init() { home_ = new TempHome; }
  void cleanup() {
    delete home_;
    home_ = nullptr;
  }

  // The first half runs with the converter off; then open() checks the page's default values.
  void keyMOpensThePageOnlyWithTheConverterOn() {
    Started off = startProgram(home_->path());
    QVERIFY(!off.app().doMinecraft);
    typeChar(off.app(), 'M');
    QVERIFY(!find(off.app(), "mcTitle"));
    QVERIFY(find(off.app(), "sculptureTile"));

    Started s = open();
    QCOMPARE(labelText(s.app(), "mcTitle"), QString("Minecraft Chunk Conversion"));
    QCOMPARE(field(s.app(), "m1Field")->text(), QString("64"));
    QCOMPARE(field(s.app(), "m2Field")->text(), QString("200"));
    QCOMPARE(field(s.app(), "m5Field")->text(), QString("[0, 0]"));
    QCOMPARE(field(s.app(), "m4Field")->text(), QString(""));
    QVERIFY(!field(s.app(), "m4Field")->isEnabled());
    QVERIFY(field(s.app(), "m5Field")->isEnabled());
    QVERIFY(!find<PictureCheck>(s.app(), "studmc")->ticked());
    QCOMPARE(labelText(s.app(), "mcNote"),
             QString("Chunk coordinates are relative to the bounds of the region file, not absolute."));
    QCOMPARE(buttonText(s.app(), "mcGen"), QString("Generate"));
    click(s.app(), "mcBack");
    QVERIFY(find(s.app(), "sculptureTile"));
  }

  // Ticking the box enables the rectangle field and disables the chunk list, and the choice is
  // written to the store at once.
  void theBoxSwitchesBetweenRectangleAndChunkList() {
    Started s = open();
    click(s.app(), "studmc");
    QVERIFY(find<PictureCheck>(s.app(), "studmc")->ticked());
    QVERIFY(field(s.app(), "m4Field")->isEnabled());
    QVERIFY(!field(s.app(), "m5Field")->isEnabled());
    QCOMPARE(s.store().m3.whole, 1);
    // a stored rectangle shows as on, with its corners and an empty chunk list
    minecraftPage(s.app());
    settle();
    QVERIFY(find<PictureCheck>(s.app(), "studmc")->ticked());
    QCOMPARE(field(s.app(), "m4Field")->text(), QString("0, 0, 2, 2"));
    QCOMPARE(field(s.app(), "m5Field")->text(), QString(""));
    QCOMPARE(s.store().m3.whole, 1);
    click(s.app(), "studmc");
    QVERIFY(!find<PictureCheck>(s.app(), "studmc")->ticked());
    QVERIFY(!field(s.app(), "m4Field")->isEnabled());
    // Unticking writes 0 back, so the store follows each click.
    QCOMPARE(s.store().m3.whole, 0);
  }

  void generateConvertsTheChunksAndShowsTheResult() {
    writeRegion(home_->path());
    Started s = open();
    field(s.app(), "m1Field")->setText("64");
    field(s.app(), "m2Field")->setText("66");
    field(s.app(), "m5Field")->setText("[0, 0]");
    click(s.app(), "mcGen");
    // The conversion runs while the page waits, so the result page is polled for up to a minute.
    QTRY_VERIFY_WITH_TIMEOUT(find(s.app(), "mcDone"), 60000);
    QCOMPARE(labelText(s.app(), "mcDone"), QString("Generation complete."));
    // the dirt, at the bottom of the converted layers, the grass but the block under the pumpkin,
    // and the pumpkin; each shipped model counts 3 pieces, the pumpkin has no model
    QVERIFY2(labelText(s.app(), "mcResult")
                 .startsWith("Placed 512 blocks containing 1533 pieces in disconnected model and "),
             qPrintable(labelText(s.app(), "mcResult")));
    // Air is listed because the converted range includes cells above the grass that hold no block.
    QCOMPARE(labelText(s.app(), "mcExcluded"), QString("Excluded blocks: ['air', 'pumpkin']"));
    const std::string mpd = readFile(home_->path() / "Chunk Separated.mpd");
    // Fixes the first lines of the file byte for byte, so a change in placement or colour shows
    // here.
    QVERIFY(mpd.starts_with("0 FILE main.ldr\n1 4 0 -2560 600 1 0 0 0 1 0 0 0 1 dirt.ldr\n"));
    QVERIFY(mpd.find("\n0 FILE grass_block.ldr\n1 10 0 0 0 1 0 0 0 1 0 0 0 1 3022.dat\n") != std::string::npos);
    QVERIFY(fs::file_size(home_->path() / "Chunk Connected.ldr") > 0);
    // The Y Stop used is stored as a whole number.
    QCOMPARE(s.store().m2.whole, 66);
    QCOMPARE(labelText(s.app(), "mcSaved"),
             QString("The models are saved as \"Chunk Separated.mpd\" and \"Chunk Connected.ldr\" in the folder %1.")
                 .arg(QString::fromStdString(home_->path().string())));

    // Back returns to the page with the values used; the next conversion keeps the first one's
    // files and says where its own are; Return on the result page goes to start
    click(s.app(), "mcResultBack");
    QCOMPARE(field(s.app(), "m2Field")->text(), QString("66"));
    click(s.app(), "mcGen");
    QTRY_VERIFY_WITH_TIMEOUT(find(s.app(), "mcDone"), 60000);
    // The second run must not overwrite the first run's files: it takes the next free name, with
    // suffix 1.
    QCOMPARE(readFile(home_->path() / "Chunk Separated.mpd"), mpd);
    QVERIFY(fs::exists(home_->path() / "Chunk Connected1.ldr"));
    QVERIFY(labelText(s.app(), "mcSaved").contains("\"Chunk Separated1.mpd\" and \"Chunk Connected1.ldr\""));
    key(s.app(), Qt::Key_Return);
    QVERIFY(find(s.app(), "sculptureTile"));
  }

  void errorsAreShownAndThePageStaysUsable() {
    Started s = open();
    struct Case {
      const char* yStart;
      const char* chunkList;
      QString message;
    };
    // No region is written before the loop, so the last case fails on the file this path names.
    const QString missing = QString::fromStdString("Cannot open the region file " +
                                                   (home_->path() / "region" / "r.6.-2.mca").string() + ".");
    // The first three cases fail on reading the fields; only the fourth gets as far as opening the
    // region.
    const Case cases[] = {
        {"abc", "[0, 0]", "Y Start must be a whole number."},
        {"64", "[0, 0", "The chunk list must be pairs of whole numbers in square brackets, such as [0, 0], [1, 0]."},
        {"64", "[40, 0]", "Chunk (40, 0) lies outside the region: chunk coordinates run from 0 to 31."},
        {"64", "[0, 0]", missing},
    };
    for (const Case& c : cases) {
      field(s.app(), "m1Field")->setText(c.yStart);
      field(s.app(), "m5Field")->setText(c.chunkList);
      click(s.app(), "mcGen");
      // Polled, because the missing-file failure may only be reported after the conversion has
      // started.
      QTRY_COMPARE_WITH_TIMEOUT(labelText(s.app(), "mcMessage"), c.message, 20000);
      QTRY_VERIFY_WITH_TIMEOUT(find<QAbstractButton>(s.app(), "mcGen")->isEnabled(), 20000);
      QCOMPARE(buttonText(s.app(), "mcGen"), QString("Generate"));
      QVERIFY(find<QAbstractButton>(s.app(), "mcBack")->isEnabled());
      // After any failure, no output file may exist.
      QVERIFY(!fs::exists(home_->path() / "Chunk Separated.mpd"));
    }
    // Return starts the next attempt from the page
    writeRegion(home_->path());
    field(s.app(), "m2Field")->setText("66");
    // With focus in a field, Return must still start a conversion.
    field(s.app(), "m1Field")->setFocus();
    key(s.app(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(find(s.app(), "mcDone"), 60000);
  }

  void aFieldThatDoesNotReadIsRefusedWhereItWasTyped() {
    Started s = open();
    App& app = s.app();
    struct Case {
      const char* field;
      QString typed;
      QString message;
    };
    QList<Case> cases;
    // Each text is tried in both fields; a 5000-digit number and 1e999 overflow, and hex, nan, inf
    // and a comma decimal must all be refused.
    for (const char* name : {"m1Field", "m2Field"})
      for (const QString& typed :
           {QString(""), QString(" "), QString("abc"), QString("1,5"), QString("12abc"), QString("0x10"),
            QString("nan"), QString("inf"), QString("1e999"), QString(5000, '6')})
        cases.push_back(
            {name, typed,
             name == QString("m1Field") ? "Y Start must be a whole number." : "Y Stop must be a whole number."});
    cases.push_back({"m5Field", "[0, 0",
                     "The chunk list must be pairs of whole numbers in square brackets, such as [0, 0], [1, 0]."});
    for (const Case& c : cases) {
      // All three fields are reset to readable values first, so only the field under test can be
      // refused.
      field(app, "m1Field")->setText("64");
      field(app, "m2Field")->setText("200");
      field(app, "m5Field")->setText("[0, 0]");
      field(app, c.field)->setText(c.typed);
      click(app, "mcGen");
      QCOMPARE(labelText(app, "mcMessage"), c.message);
      // 4.5:1 is the WCAG minimum contrast for normal text.
      QVERIFY(contrastRatio(find<QLabel>(app, "mcMessage")) >= 4.5);
      QVERIFY(field(app, c.field)->property("refused").toBool());
      QCOMPARE(QApplication::focusWidget(), field(app, c.field));
      // The whole typed text is selected, so typing replaces it.
      QCOMPARE(field(app, c.field)->selectedText(), c.typed);
      QCOMPARE(buttonText(app, "mcGen"), QString("Generate"));
    }
    // a field that reads is not framed: only the one refused is
    field(app, "m1Field")->setText("-0");
    field(app, "m2Field")->setText("x");
    click(app, "mcGen");
    QVERIFY(!field(app, "m1Field")->property("refused").toBool());
    QVERIFY(field(app, "m2Field")->property("refused").toBool());
    // The readable Y Start is stored even though Y Stop is refused.
    QCOMPARE(s.store().m1.whole, 0);
  }
};

QTEST_MAIN(MinecraftPageTest)
#include "minecraft_page_test.moc"

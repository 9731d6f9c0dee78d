// The generation settings page: preset rows, hollowing and the support grid, downward studs, and
// the fields read into the store whenever the page is left.
#include <cmath>
#include <functional>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "support/ui_support.h"

using namespace kelvaro::uitest;
namespace fs = std::filesystem;

namespace {

QLineEdit* field(App& app, const char* name) { return find<QLineEdit>(app, name); }
bool ticked(App& app, const char* name) {
  auto* c = find<PictureCheck>(app, name);
  return c && c->ticked();
}
int markedRow(App& app) {
  int row = 0;
  for (int r = 1; r <= 7; ++r)
    if (ticked(app, qPrintable(QString("stud%1").arg(r)))) {
      if (row) return -1;  // more than one
      row = r;
    }
  return row;
}
void clickBox(App& app, const char* name) {
  QTest::mouseClick(find(app, name), Qt::LeftButton);
  settle();
}

}  // namespace

class SettingsPageTest : public QObject {
  Q_OBJECT
  TempHome* home_ = nullptr;

  Started open(bool snot = false) {
    Started s = startProgram(home_->path());
    s.store().doSNOT = snot;
    genSpecs(s.app());
    settle();
    return s;
  }

 private slots:
  void init() {
    home_ = new TempHome;
    // a quick estimate, so that Proceed's page comes at once
    fakeProgram(home_->path(), "KelvaroEstimator", "echo '0:00:01,7'");
  }
  void cleanup() {
    delete home_;
    home_ = nullptr;
  }

  // A size below the smallest model is refused where it was typed by every way out, with the
  // lower end a run uses; the smallest model itself starts its estimate as typed.
  void aSizeBelowFiveIsRefusedWithTheSmallestSizeAndFiveIsTaken() {
    Started s = open();
    for (const char* exit : {"backSM", "advB", "genB"})
      for (const char* typed : {"1", "2.5", "4.4"}) {
        field(s.app(), "maxDimField")->setText(typed);
        click(s.app(), exit);
        QCOMPARE(find<QLabel>(s.app(), "fieldMessage")->text(),
                 QString("Length (studs) must be a number from 5 to 10000."));
        QCOMPARE(s.store().desiredMaxDimension, Store().desiredMaxDimension);
        QCOMPARE(fakeArgument(home_->path(), "KelvaroEstimator"), std::string());
      }
    field(s.app(), "maxDimField")->setText("5");
    click(s.app(), "genB");
    QCOMPARE(s.store().desiredMaxDimension, 5);
    QTRY_VERIFY(!fakeArgument(home_->path(), "KelvaroEstimator").empty());
  }

  void theFieldsAreShownAsStoredWhenThePageIsBuiltAgain() {
    Started s = open();
    App& app = s.app();
    field(app, "rotXField")->setText("45");
    field(app, "rotZField")->setText("-0");
    click(app, "advB");
    genSpecs(app);
    settle();
    QCOMPARE(field(app, "rotXField")->text(), QString("45.0"));
    QCOMPARE(field(app, "rotYField")->text(), QString("90.0"));
    QCOMPARE(field(app, "rotZField")->text(), QString("-0.0"));
  }

  void onePresetRowAtATime() {
    Started s = open();
    App& app = s.app();
    QCOMPARE(markedRow(app), 4);
    clickBox(app, "stud3");
    QCOMPARE(markedRow(app), 3);
    QCOMPARE(s.store().pgenerationPreset, 3);
    // the selected row, or its mark, changes nothing
    clickBox(app, "stud3");
    QCOMPARE(markedRow(app), 3);
    clickBox(app, "stud1");
    QCOMPARE(markedRow(app), 1);
    QCOMPARE(s.store().pgenerationPreset, 1);
  }

  void hollowingStaysWhenAnotherPresetIsChosen() {
    Started s = open();
    App& app = s.app();
    clickBox(app, "stud8");
    clickBox(app, "stud6");
    QVERIFY(ticked(app, "stud8"));
    QVERIFY(field(app, "wallThicknessField")->isEnabled());
    QVERIFY(s.store().doVoid);
  }

  void aCustomSelectionHoldsRowOneUntilAnotherRowIsChosen() {
    Started s = startProgram(home_->path());
    App& app = s.app();
    s.store().doneAspec = true;
    s.store().pgenerationPreset = 5;
    genSpecs(app);
    settle();
    QLabel* g1 = find<QLabel>(app, "g1");
    QCOMPARE(g1->text(), QString("Custom selection"));
    QVERIFY(g1->font().bold());
    QCOMPARE(markedRow(app), 1);
    QCOMPARE(s.store().pgenerationPreset, 1);
    clickBox(app, "stud1");  // keeps the custom selection
    QVERIFY(s.store().doneAspec);
    clickBox(app, "stud3");
    QCOMPARE(g1->text(), QString("All elements"));
    QVERIFY(!g1->font().bold());
    QCOMPARE(markedRow(app), 3);
    QCOMPARE(s.store().pgenerationPreset, 3);
    QVERIFY(!s.store().doneAspec);
  }

  void proceedTurnsTheRowIntoThePresetCode() {
    const struct {
      std::int64_t row, code;
      bool only1x1;
    } cases[] = {{1, 0, false}, {2, 9, true},  {3, 1, false}, {4, 2, false},
                 {5, 3, false}, {6, 5, false}, {7, 4, false}, {0, 3, false}};
    for (const auto& c : cases) {
      Started s = startProgram(home_->path());
      s.store().pgenerationPreset = c.row;
      s.store().generationPreset = 9;  // the previous run's code
      genSpecs(s.app());
      settle();
      if (c.row == 0) QCOMPARE(markedRow(s.app()), 0);
      click(s.app(), "genB");
      QCOMPARE(s.store().generationPreset, c.code);
      QCOMPARE(s.store().do1x1Only, c.only1x1);
    }
  }

  void theSupportGridNeedsHollowing() {
    Started s = open();
    App& app = s.app();
    clickBox(app, "stud9");
    QVERIFY(!ticked(app, "stud9"));
    QVERIFY(!s.store().doSupportGrid);
    clickBox(app, "stud8");
    clickBox(app, "stud9");
    QVERIFY(ticked(app, "stud9"));
    QVERIFY(field(app, "gridSizeField")->isEnabled());
    clickBox(app, "stud8");  // off: the support grid goes too
    QVERIFY(!ticked(app, "stud9"));
    QVERIFY(!s.store().doSupportGrid);
    QVERIFY(!field(app, "gridSizeField")->isEnabled());
    clickBox(app, "stud8");  // on again: the support grid stays off
    QVERIFY(!ticked(app, "stud9"));
  }

  void anUnreadTypedValueGivesWayToTheStoredOne() {
    Started s = open();
    App& app = s.app();
    clickBox(app, "stud8");
    field(app, "wallThicknessField")->setText("9");
    clickBox(app, "stud8");
    QCOMPARE(field(app, "wallThicknessField")->text(), QString("9"));  // the text stays while off
    clickBox(app, "stud8");
    QCOMPARE(field(app, "wallThicknessField")->text(), QString("3"));
  }

  void downwardStudsOnTheSnotPageOnly() {
    Started s = startProgram(home_->path());
    App& app = s.app();
    s.store().doUpsideDown = true;
    s.store().doSNOT = true;
    genSpecs(app);
    settle();
    QVERIFY(ticked(app, "stud20"));
    clickBox(app, "stud20");
    QVERIFY(!s.store().doUpsideDown);
    s.store().doUpsideDown = true;
    s.store().doSNOT = false;
    genSpecs(app);
    settle();
    QVERIFY(!find(app, "stud20"));
    QVERIFY(s.store().doUpsideDown);
  }

  void withModelUnitsTheSizeFieldIsDisabledAndKept() {
    Started s = startProgram(home_->path());
    s.store().objScale = true;
    s.store().desiredMaxDimension = 44;
    genSpecs(s.app());
    settle();
    QVERIFY(!field(s.app(), "maxDimField")->isEnabled());
    QCOMPARE(field(s.app(), "maxDimField")->text(), QString("44"));
    click(s.app(), "genB");
    QCOMPARE(s.store().desiredMaxDimension, 44);
  }

  // Every field over texts a user mistypes: each is read whole, as the number it is, or refused
  // with the field's message, the field framed and holding the focus, and the page kept by every
  // way out; nothing is stored and no estimate starts.
  void everyFieldReadsItsTextWholeOrRefusesIt() {
    const std::string nines(5000, '9');
    const char* length = "Length (studs) must be a number from 5 to 10000.";
    const char* wall = "Wall thickness (studs) must be a whole number from 1 to 10000.";
    const char* floor = "Floor thickness (plates) must be a whole number from 1 to 25000.";
    const char* grid = "Grid interval (studs) must be a whole number from 1 to 10000.";
    const struct {
      const char* field;
      const char* message;
    } fields[] = {
        {"maxDimField", length},
        {"wallThicknessField", wall},
        {"floorThicknessField", floor},
        {"gridSizeField", grid},
        {"rotXField", "The rotation about x (degrees) must be a number."},
        {"rotYField", "The rotation about y (degrees) must be a number."},
        {"rotZField", "The rotation about z (degrees) must be a number."},
    };
    const std::vector<std::string> mistakes = {"", " ", "abc", "1,5", "12abc", "0x10", "nan", "inf", "1e999", nines};
    // each case leaves by another way out: none of them leaves with the value
    const char* exits[] = {"genB", "advB", "backSM"};
    int k = 0;
    auto refused = [&](const char* name, const std::string& typed, const char* message) {
      fs::remove(home_->path() / "KelvaroEstimator.argument");
      Started s = open();
      App& app = s.app();
      clickBox(app, "stud8");
      clickBox(app, "stud9");
      QLineEdit* f = field(app, name);
      f->setText(QString::fromStdString(typed));
      click(app, exits[k++ % 3]);
      const QByteArray what = QByteArray(name) + " \"" + QByteArray::fromStdString(typed.substr(0, 12)) + "\"";
      QVERIFY2(find(app, "title") && field(app, name) == f, what);  // the page stays
      QCOMPARE(find<QLabel>(app, "fieldMessage")->text(), QString(message));
      QVERIFY2(contrastRatio(find<QLabel>(app, "fieldMessage")) >= 4.5, what);  // readable on the page's grey
      QVERIFY2(f->property("refused").toBool(), what);
      QCOMPARE(QApplication::focusWidget(), f);
      QCOMPARE(f->selectedText(), f->text());  // ready to be typed again
      const Store fresh;
      QCOMPARE(s.store().desiredMaxDimension, fresh.desiredMaxDimension);
      QCOMPARE(s.store().voidX + s.store().voidY + s.store().supportGrid,
               fresh.voidX + fresh.voidY + fresh.supportGrid);
      // the fields before the refused one are read as they show (a whole angle then kept as a decimal)
      QVERIFY(s.store().rxM.value() == fresh.rxM.value() && s.store().ryM.value() == fresh.ryM.value() &&
              s.store().rzM.value() == fresh.rzM.value());
      QCOMPARE(fakeArgument(home_->path(), "KelvaroEstimator"), std::string());
    };
    for (const auto& f : fields) {
      for (const std::string& typed : mistakes) refused(f.field, typed, f.message);
      // "-0" is a number: 0, below every size and thickness, and an angle of -0
      if (QByteArray(f.field).startsWith("rot")) continue;
      refused(f.field, "-0", f.message);
    }
  }

  void theNumberEachFieldReadsIsStored() {
    const struct {
      const char* field;
      const char* typed;
      std::function<bool(const Store&)> holds;
    } cases[] = {
        {"maxDimField", " 12.5 ", [](const Store& v) { return v.desiredMaxDimension == 12; }},  // a half to even
        {"maxDimField", "13.5", [](const Store& v) { return v.desiredMaxDimension == 14; }},
        {"maxDimField", "1e2", [](const Store& v) { return v.desiredMaxDimension == 100; }},
        {"maxDimField", "10000.4", [](const Store& v) { return v.desiredMaxDimension == 10000; }},
        {"wallThicknessField", "1", [](const Store& v) { return v.voidX == 1; }},
        {"floorThicknessField", "+25000", [](const Store& v) { return v.voidY == 25000; }},
        {"gridSizeField", "4", [](const Store& v) { return v.supportGrid == 4; }},
        {"rotXField", "22.5", [](const Store& v) { return v.rxM == Num::real(22.5); }},
        {"rotYField", "-0", [](const Store& v) { return v.ryM == Num::real(-0.0) && std::signbit(v.ryM.d); }},
        {"rotZField", "-1e3", [](const Store& v) { return v.rzM == Num::real(-1000); }},
    };
    for (const auto& c : cases) {
      Started s = open();
      App& app = s.app();
      clickBox(app, "stud8");
      clickBox(app, "stud9");
      field(app, c.field)->setText(c.typed);
      click(app, "advB");
      QVERIFY2(find(app, "pspecsList"), c.typed);
      QVERIFY2(c.holds(s.store()), c.typed);
    }
  }

  void aFieldThatIsOffIsNotRead() {
    for (const char* typed : {"-2", "abc", ""}) {
      Started s = open();
      App& app = s.app();
      field(app, "wallThicknessField")->setText(typed);  // hollowing is off
      click(app, "genB");
      QTRY_VERIFY(find<QLabel>(app, "estimate"));
      QCOMPARE(s.store().voidX, 3);
    }
  }

  void aRefusedFieldLosesItsFrameWhenTypedAgainAndAGoodValueGoesOn() {
    Started s = open();
    App& app = s.app();
    QLineEdit* f = field(app, "maxDimField");
    f->setText("12abc");
    click(app, "genB");
    QVERIFY(f->property("refused").toBool());
    QTest::keyClicks(f, "45");
    QVERIFY(!f->property("refused").toBool());
    click(app, "genB");
    QTRY_VERIFY(find<QLabel>(app, "estimate"));
    QCOMPARE(s.store().desiredMaxDimension, 45);
  }

  // Brick mode (ticked on the advanced page) with a part set that holds no brick is refused on
  // Proceed, before the estimate; SNOT builds no brick mode.
  void brickModeWithoutABrickIsRefusedOnProceed() {
    const char* plates =
        "Brick-height building needs bricks, but \"Plates only\" has none: choose bricks or turn it off "
        "in Advanced.";
    const struct {
      const char* row;
      bool snot;
      const char* message;  // nullptr: the estimate starts
    } cases[] = {
        {"stud3", false, plates},
        {"stud2", false,
         "Brick-height building needs bricks, but \"1x1 plates only\" has none: "
         "choose bricks or turn it off in Advanced."},
        {"stud7", false,
         "Brick-height building needs bricks, but \"Wedge plates\" has none: "
         "choose bricks or turn it off in Advanced."},
        {"stud4", false, nullptr},
        {"stud3", true, nullptr},
    };
    for (const auto& c : cases) {
      fs::remove(home_->path() / "KelvaroEstimator.argument");
      Started s = open(c.snot);
      App& app = s.app();
      s.store().brickMode = true;
      clickBox(app, c.row);
      click(app, "genB");
      if (!c.message) {
        QTRY_VERIFY2(find<QLabel>(app, "estimate"), c.row);
        continue;
      }
      QVERIFY2(find(app, "title") && find(app, "genB"), c.row);
      QCOMPARE(find<QLabel>(app, "fieldMessage")->text(), QString(c.message));
      QCOMPARE(fakeArgument(home_->path(), "KelvaroEstimator"), std::string());
      QVERIFY(find<WrapButton>(app, "genB")->isEnabled());
    }
    // the refusal names the row it refused: it stays while that row is marked (a click on it
    // changes nothing) and goes when another row is chosen, with or without bricks
    for (const char* next : {"stud7", "stud4"}) {
      Started s = open();
      App& app = s.app();
      s.store().brickMode = true;
      clickBox(app, "stud3");
      click(app, "genB");
      QCOMPARE(find<QLabel>(app, "fieldMessage")->text(), QString(plates));
      clickBox(app, "stud3");
      QCOMPARE(find<QLabel>(app, "fieldMessage")->text(), QString(plates));
      clickBox(app, next);
      QVERIFY2(find<QLabel>(app, "fieldMessage")->text().isEmpty(), next);
    }
    // a custom selection without a brick
    Started s = startProgram(home_->path());
    App& app = s.app();
    s.store().brickMode = true;
    s.store().doneAspec = true;
    for (PartRecord& p : app.catalogs.parts)
      if (p.technicalCategory == "brick") p.sets.flag(SetId::standard) = false;
    genSpecs(app);
    settle();
    click(app, "genB");
    QCOMPARE(find<QLabel>(app, "fieldMessage")->text(),
             QString("Brick-height building needs bricks, but the custom selection has none: "
                     "choose bricks or turn it off in Advanced."));
  }

  void whileTheEstimateRunsThePageIsOffAndReturnDoesNothing() {
    // a slow estimate that counts its runs
    fakeProgram(home_->path(), "KelvaroEstimator", "echo run >> \"$here/estimates\"\nsleep 1\necho '0:00:01,7'");
    Started s = open();
    App& app = s.app();
    field(app, "maxDimField")->setFocus();
    for (int k = 0; k < 3; ++k) key(app, Qt::Key_Return);
    QCOMPARE(find<WrapButton>(app, "genB")->text(), QString("Loading..."));
    for (const char* name : {"genB", "advB", "backSM", "stud3", "stud8", "maxDimField", "rotXField"})
      QVERIFY2(!find(app, name)->isEnabled(), name);
    QTRY_VERIFY_WITH_TIMEOUT(find<QLabel>(app, "estimate"), 10000);
    // back on the settings page, no late estimate rebuilds the generation page
    click(app, "backButton");
    QVERIFY(find(app, "genB"));
    QTest::qWait(1500);
    QVERIFY(find(app, "genB") && !find(app, "estimate"));
    QCOMPARE(readFile(home_->path() / "estimates"), std::string("run\n"));
  }

  void anEstimateWhosePageWasLeftIsStoppedAndChangesNothing() {
    fakeProgram(home_->path(), "KelvaroEstimator", "sleep 1\necho '0:00:01,7'");
    Started s = open();
    App& app = s.app();
    click(app, "genB");
    QVERIFY(app.child());
    startPage(app);  // as a key left bound by an earlier page could do
    settle();
    QVERIFY(!app.child());
    QTest::qWait(1500);
    QVERIFY(find(app, "sculptureTileButton"));
    QVERIFY(!find(app, "estimate"));
    QVERIFY(
        readFile(s.program->state->log.path()).find("Stopped the running child program because its page was left") !=
        std::string::npos);
  }

  void returnInAnyFieldActsAsProceed() {
    Started s = open();
    App& app = s.app();
    QLineEdit* wall = field(app, "rotYField");
    wall->setFocus();
    wall->setText("30");
    settle();
    key(app, Qt::Key_Return);
    QVERIFY(s.store().ryM == Num::real(30));
    QVERIFY(!field(app, "rotYField") || !find<WrapButton>(app, "genB")->isEnabled());
    QTRY_VERIFY(find<QLabel>(app, "estimate"));
  }
};

QTEST_MAIN(SettingsPageTest)
#include "settings_page_test.moc"

// The generation settings page: preset rows, hollowing and the support grid, downward studs, and
// the fields read into the store whenever the page is left.
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "support/ui_support.h"

using namespace kelvaro::uitest;
namespace fs = std::filesystem;

namespace {

// Returns whatever `find` yields for the name, so a field missing from the page comes back as null
// and the caller's next call on it fails the test.
QLineEdit* field(App& app, const char* name) { return find<QLineEdit>(app, name); }
// A box that is not on the page counts as unticked, so the test can treat an absent box and a
// cleared box the same way.
bool ticked(App& app, const char* name) {
  auto* c = find<PictureCheck>(app, name);
  return c && c->ticked();
}
// Scans the preset rows stud1 to stud7. It returns 0 when no row is ticked, -1 as soon as a second
// row is found ticked, and otherwise the one ticked row; for example, only stud4 ticked gives 4.
int markedRow(App& app) {
  int row = 0;
  for (int r = 1; r <= 7; ++r)
    if (ticked(app, qPrintable(QString("stud%1").arg(r)))) {
      if (row) return -1;  // more than one
      row = r;
    }
  return row;
}
// Settles after the click so the page's handlers have run before the caller reads ticks, fields or
// the store.
void clickBox(App& app, const char* name) {
  QTest::mouseClick(find(app, name), Qt::LeftButton);
  settle();
}

}  // namespace

class SettingsPageTest : public QObject {
  Q_OBJECT
  TempHome* home_ = nullptr;

  // `doSNOT` is set before `genSpecs` because the page reads it while being built, and it decides
  // whether the downward-stud box exists.
  Started open(bool snot = false) {
    Started s = startProgram(home_->path());
    s.store().doSNOT = snot;
    genSpecs(s.app());
    settle();
    return s;
  }

 private slots:
  void init() {
    // Each test gets a new home folder, so stored preferences and the fake estimator never carry
    // over from an earlier test.
    home_ = new TempHome;
    // a quick estimate, so that Proceed's page comes at once
    fakeProgram(home_->path(), "KelvaroEstimator", "echo '0:00:01,7'");
  }
  void cleanup() {
    delete home_;
    home_ = nullptr;
  }

  void theSizeFieldReadsAFiniteNumberRoundedHalfToEven() {
    const struct {
      const char* text;
      std::int64_t stored;
    } cases[] = {{"12.5", 12}, {"13.5", 14}, {"1e2", 100}, {"abc", 30}, {" 40 ", 40}, {"-7", -7}, {"inf", 30}};
    for (const auto& c : cases) {
      Started s = open();
      field(s.app(), "maxDimField")->setText(c.text);
      // Leaving the page with advB is what reads the fields into the store.
      click(s.app(), "advB");
      QCOMPARE(s.store().desiredMaxDimension, c.stored);
    }
  }

  void aSizeBelowFiveBecomesFiveOnProceedOnly() {
    Started s = open();
    field(s.app(), "maxDimField")->setText("3");
    click(s.app(), "backSM");
    // Going back stores the 3 exactly as typed; only the Proceed button raises it to the minimum
    // of 5.
    QCOMPARE(s.store().desiredMaxDimension, 3);
    // The page is left after backSM, so it is built again before the second attempt.
    genSpecs(s.app());
    settle();
    field(s.app(), "maxDimField")->setText("3");
    click(s.app(), "genB");
    QCOMPARE(s.store().desiredMaxDimension, 5);
  }

  void wholeNumberFieldsAndAngles() {
    Started s = open();
    App& app = s.app();
    // stud8 switches on hollowing and stud9 the support grid, which enables their fields so the
    // typed values are read.
    clickBox(app, "stud8");
    clickBox(app, "stud9");
    field(app, "wallThicknessField")->setText("2.5");
    field(app, "floorThicknessField")->setText("");
    field(app, "gridSizeField")->setText("-4");
    field(app, "rotXField")->setText("45");
    field(app, "rotZField")->setText("x");
    click(app, "advB");
    // "2.5" and an empty floor field both end up as 3, while the grid size keeps -4 without any
    // clamp.
    QCOMPARE(s.store().voidX, 3);
    QCOMPARE(s.store().voidY, 3);
    QCOMPARE(s.store().supportGrid, -4);
    QVERIFY(s.store().rxM == Num::real(45));
    // An unreadable angle "x" is stored as 0.
    QVERIFY(s.store().rzM == Num::real(0));
    // shown as stored when the page is built again
    genSpecs(app);
    settle();
    QCOMPARE(field(app, "rotXField")->text(), QString("45.0"));
    // Y was never typed, yet it shows 90.0: each angle is shown from the store with one decimal.
    QCOMPARE(field(app, "rotYField")->text(), QString("90.0"));
    QCOMPARE(field(app, "rotZField")->text(), QString("0.0"));
  }

  void onePresetRowAtATime() {
    Started s = open();
    App& app = s.app();
    // A newly built page marks row 4.
    QCOMPARE(markedRow(app), 4);
    clickBox(app, "stud3");
    QCOMPARE(markedRow(app), 3);
    // Choosing a row writes it to the store at once, without leaving the page.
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
    // The hollowing box is not one of the preset rows, so choosing row 6 leaves it and its field
    // as they were.
    QVERIFY(ticked(app, "stud8"));
    QVERIFY(field(app, "wallThicknessField")->isEnabled());
    QCOMPARE(s.store().doVoid, 1);
  }

  void aCustomSelectionHoldsRowOneUntilAnotherRowIsChosen() {
    Started s = startProgram(home_->path());
    App& app = s.app();
    s.store().doneAspec = 1;
    s.store().pgenerationPreset = 5;
    genSpecs(app);
    settle();
    QLabel* g1 = find<QLabel>(app, "g1");
    QCOMPARE(g1->text(), QString("Custom selection"));
    QVERIFY(g1->font().bold());
    // A stored preset of 5 with `doneAspec` set is shown as row 1 under a bold "Custom selection"
    // heading, and 1 is written back to the store.
    QCOMPARE(markedRow(app), 1);
    QCOMPARE(s.store().pgenerationPreset, 1);
    clickBox(app, "stud1");  // keeps the custom selection
    QCOMPARE(s.store().doneAspec, 1);
    clickBox(app, "stud3");
    QCOMPARE(g1->text(), QString("All elements"));
    QVERIFY(!g1->font().bold());
    QCOMPARE(markedRow(app), 3);
    QCOMPARE(s.store().pgenerationPreset, 3);
    QCOMPARE(s.store().doneAspec, 0);
  }

  void proceedTurnsTheRowIntoThePresetCode() {
    const struct {
      std::int64_t row, code;
      int only1x1;
    } cases[] = {{1, 0, 0}, {2, 9, 1}, {3, 1, 0}, {4, 2, 0}, {5, 3, 0}, {6, 5, 0}, {7, 4, 0}, {0, 3, 0}};
    for (const auto& c : cases) {
      Started s = startProgram(home_->path());
      s.store().pgenerationPreset = c.row;
      // Starting every case from code 9 shows that Proceed always overwrites the previous code
      // rather than keeping it.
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
    // Without hollowing, a click on the support grid box does not tick it.
    clickBox(app, "stud9");
    QVERIFY(!ticked(app, "stud9"));
    QCOMPARE(s.store().doSupportGrid, 0);
    clickBox(app, "stud8");
    clickBox(app, "stud9");
    QVERIFY(ticked(app, "stud9"));
    QVERIFY(field(app, "gridSizeField")->isEnabled());
    clickBox(app, "stud8");  // off: the support grid goes too
    QVERIFY(!ticked(app, "stud9"));
    QCOMPARE(s.store().doSupportGrid, 0);
    QVERIFY(!field(app, "gridSizeField")->isEnabled());
    // Hollowing turned back on does not bring the support grid back.
    clickBox(app, "stud8");  // on again: the support grid stays off
    QVERIFY(!ticked(app, "stud9"));
  }

  void anUnreadTypedValueGivesWayToTheStoredOne() {
    Started s = open();
    App& app = s.app();
    clickBox(app, "stud8");
    // This text is typed but never read into the store, since the page is not left.
    field(app, "wallThicknessField")->setText("9");
    clickBox(app, "stud8");
    QCOMPARE(field(app, "wallThicknessField")->text(), QString("9"));  // the text stays while off
    clickBox(app, "stud8");
    QCOMPARE(field(app, "wallThicknessField")->text(), QString("3"));
  }

  // The stud20 box exists only when the page is built with SNOT on. Unticking it writes 0, and a
  // page built without SNOT leaves `doUpsideDown` untouched.
  void downwardStudsOnTheSnotPageOnly() {
    Started s = startProgram(home_->path());
    App& app = s.app();
    s.store().doUpsideDown = 1;
    s.store().doSNOT = 1;
    genSpecs(app);
    settle();
    QVERIFY(ticked(app, "stud20"));
    clickBox(app, "stud20");
    QCOMPARE(s.store().doUpsideDown, 0);
    s.store().doUpsideDown = 1;
    s.store().doSNOT = 0;
    genSpecs(app);
    settle();
    QVERIFY(!find(app, "stud20"));
    QCOMPARE(s.store().doUpsideDown, 1);
  }

  void withModelUnitsTheSizeFieldIsDisabledAndKept() {
    Started s = startProgram(home_->path());
    // With model units selected, the size field is disabled and Proceed keeps the stored 44 rather
    // than reading or clamping it.
    s.store().objScale = 1;
    s.store().desiredMaxDimension = 44;
    genSpecs(s.app());
    settle();
    QVERIFY(!field(s.app(), "maxDimField")->isEnabled());
    QCOMPARE(field(s.app(), "maxDimField")->text(), QString("44"));
    click(s.app(), "genB");
    QCOMPARE(s.store().desiredMaxDimension, 44);
  }

  void returnInAnyFieldActsAsProceed() {
    Started s = open();
    App& app = s.app();
    QLineEdit* wall = field(app, "rotYField");
    wall->setFocus();
    wall->setText("30");
    settle();
    // Return is pressed while the rotation field has the focus, and the typed 30 is still read
    // before Proceed runs.
    key(app, Qt::Key_Return);
    QVERIFY(s.store().ryM == Num::real(30));
    // After Proceed, either the settings page is gone or its Proceed button is disabled; the
    // estimate label then appears because the fake estimator answers at once.
    QVERIFY(!field(app, "rotYField") || !find<WrapButton>(app, "genB")->isEnabled());
    QTRY_VERIFY(find<QLabel>(app, "estimate"));
  }
};

QTEST_MAIN(SettingsPageTest)
#include "settings_page_test.moc"

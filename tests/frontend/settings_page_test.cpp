// The generation settings page: preset rows, hollowing and the support grid, downward studs, and
// the fields read into the store whenever the page is left.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "support/ui_support.h"

using namespace kelvaro::uitest;
namespace fs = std::filesystem;

namespace {

// Looks a line edit up by object name through the shared find helper, so each test reads as a list
// of field names.
QLineEdit* field(App& app, const char* name) { return find<QLineEdit>(app, name); }
// A box that cannot be found counts as unticked, so the check is also false on a page where the
// box is absent.
bool ticked(App& app, const char* name) {
  auto* c = find<PictureCheck>(app, name);
  return c && c->ticked();
}
// Scans the preset boxes stud1 to stud7 and gives the single ticked row, 0 when none is ticked, or
// -1 when several are. For example, with only stud3 ticked it returns 3, and with stud3 and stud5
// ticked it returns -1 at stud5.
int markedRow(App& app) {
  int row = 0;
  for (int r = 1; r <= 7; ++r)
    if (ticked(app, qPrintable(QString("stud%1").arg(r)))) {
      if (row) return -1;  // more than one
      row = r;
    }
  return row;
}
// Clicks any widget by name, not only buttons, and then settles, so that the page's reaction and
// any deferred deletes are done before the test reads the store.
void clickBox(App& app, const char* name) {
  QTest::mouseClick(find(app, name), Qt::LeftButton);
  settle();
}

}  // namespace

// Each test gets a fresh home folder from init and loses it in cleanup, so no preferences, logs or
// estimator runs carry over between tests.
class SettingsPageTest : public QObject {
  Q_OBJECT
  TempHome* home_ = nullptr;

  // doSNOT is written to the store before genSpecs builds the page, because the page is drawn from
  // the store as it stands at that moment.
  Started open(bool snot = false) {
    Started s = startProgram(home_->path());
    s.store().doSNOT = snot;
    genSpecs(s.app());
    settle();
    return s;
  }

 private slots:
  // The fake estimator answers at once, so a Proceed reaches the generation page without waiting.
  void init() {
    home_ = new TempHome;
    // a quick estimate, so that Proceed's page comes at once
    fakeProgram(home_->path(), "KelvaroEstimator", "echo '0:00:01,7'");
  }
  // Deleting the home runs its destructor, which removes the folder and everything the test wrote
  // into it.
  void cleanup() {
    delete home_;
    home_ = nullptr;
  }

  // Each case starts its own program, so a case that is not read leaves the store at its starting
  // 30. Halves go to the even neighbour: 12.5 gives 12 and 13.5 gives 14. Exponent notation and
  // surrounding spaces are read, while "abc" and "inf" keep 30. Leaving by advB shows that
  // unreadable text does not hold the page.
  void theSizeFieldReadsAFiniteNumberRoundedHalfToEven() {
    const struct {
      const char* text;
      std::int64_t stored;
    } cases[] = {{"12.5", 12}, {"13.5", 14}, {"1e2", 100}, {"abc", 30}, {" 40 ", 40}, {"inf", 30}, {"10000.4", 10000}};
    for (const auto& c : cases) {
      Started s = open();
      field(s.app(), "maxDimField")->setText(c.text);
      click(s.app(), "advB");
      QCOMPARE(s.store().desiredMaxDimension, c.stored);
      QVERIFY(find(s.app(), "pspecsList"));  // text that is no number is not refused
    }
  }

  // Going back stores the typed 3 unchanged, and only Proceed raises a size below five to five.
  void aSizeBelowFiveBecomesFiveOnProceedOnly() {
    Started s = open();
    field(s.app(), "maxDimField")->setText("3");
    click(s.app(), "backSM");
    QCOMPARE(s.store().desiredMaxDimension, 3);
    genSpecs(s.app());
    settle();
    field(s.app(), "maxDimField")->setText("3");
    click(s.app(), "genB");
    QCOMPARE(s.store().desiredMaxDimension, 5);
  }

  // Hollowing (stud8) and the support grid (stud9) are ticked first so that their fields are on
  // and read. A wall of 2.5 and an empty floor both end as 3. A rotation of "x" is stored as 0.
  // Rebuilding the page then shows each angle with one decimal, and the untouched Y angle shows
  // its stored 90.
  void wholeNumberFieldsAndAngles() {
    Started s = open();
    App& app = s.app();
    clickBox(app, "stud8");
    clickBox(app, "stud9");
    field(app, "wallThicknessField")->setText("2.5");
    field(app, "floorThicknessField")->setText("");
    field(app, "gridSizeField")->setText("4");
    field(app, "rotXField")->setText("45");
    field(app, "rotZField")->setText("x");
    click(app, "advB");
    QCOMPARE(s.store().voidX, 3);
    QCOMPARE(s.store().voidY, 3);
    QCOMPARE(s.store().supportGrid, 4);
    QVERIFY(s.store().rxM == Num::real(45));
    QVERIFY(s.store().rzM == Num::real(0));
    // shown as stored when the page is built again
    genSpecs(app);
    settle();
    QCOMPARE(field(app, "rotXField")->text(), QString("45.0"));
    QCOMPARE(field(app, "rotYField")->text(), QString("90.0"));
    QCOMPARE(field(app, "rotZField")->text(), QString("0.0"));
  }

  // Row 4 is marked on a fresh page. Choosing a row writes it to pgenerationPreset at once, and
  // clicking the marked row again leaves it marked rather than clearing it.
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

  // Choosing another preset leaves the hollowing box, its wall field and doVoid as they were.
  void hollowingStaysWhenAnotherPresetIsChosen() {
    Started s = open();
    App& app = s.app();
    clickBox(app, "stud8");
    clickBox(app, "stud6");
    QVERIFY(ticked(app, "stud8"));
    QVERIFY(field(app, "wallThicknessField")->isEnabled());
    QVERIFY(s.store().doVoid);
  }

  // When an aspect selection is done, a stored preset of 5 is shown as row 1, labelled "Custom
  // selection" in bold, and the store's preset becomes 1. Clicking row 1 again keeps the
  // selection. Choosing another row drops it: the label goes back to "All elements", it is no
  // longer bold, and doneAspec is cleared.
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

  // The row becomes a different code on Proceed: rows 1 to 7 give 0, 9, 1, 2, 3, 5 and 4. Only row
  // 2 also sets do1x1Only. A stored row of 0 marks no box and still gives code 3. Starting every
  // case from a previous code of 9 shows that Proceed overwrites it.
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

  // Without hollowing, a click on the support grid box does not tick it. Turning hollowing off
  // unticks the grid, clears doSupportGrid and disables the grid field. Turning hollowing back on
  // does not bring the grid back.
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

  // Text typed into the wall field is kept while hollowing is off, but turning hollowing on again
  // replaces it with the stored 3.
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

  // The downward-studs box stud20 is built only on a SNOT page, where unticking it clears
  // doUpsideDown. On the other page the box is absent and doUpsideDown is left as stored.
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

  // With objScale set, the size field is shown disabled with the stored 44, and Proceed keeps 44
  // instead of reading the field.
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

  // Each value is out of range for its field: too large, too small, not whole, or overflowing.
  // Each one must keep the page and show the field's own message. It must mark the field as
  // refused and give it the focus. The size must stay at 30 and the estimator must never be
  // started.
  void aNumberTheEngineWouldRefuseIsRefusedWhereItWasTyped() {
    const char* length = "Length (studs) must be a number from 1 to 10000.";
    const char* wall = "Wall thickness (studs) must be a whole number from 0 to 2147483647.";
    const char* grid = "Grid interval (studs) must be a whole number from 1 to 2147483647.";
    const struct {
      const char* field;
      const char* typed;
      const char* message;
    } cases[] = {
        {"maxDimField", "1e9", length},    {"maxDimField", "1e19", length},
        {"maxDimField", "1e300", length},  {"maxDimField", "1e999", length},
        {"maxDimField", "20000", length},  {"maxDimField", "10000.6", length},
        {"maxDimField", "0", length},      {"maxDimField", "-2", length},
        {"wallThicknessField", "-2", wall}, {"wallThicknessField", "99999999999999999999", wall},
        {"floorThicknessField", "-1", "Floor thickness (plates) must be a whole number from 0 to 2147483647."},
        {"gridSizeField", "0", grid},      {"gridSizeField", "2147483648", grid},
    };
    // each case leaves by another way out: none of them leaves with the value
    const char* exits[] = {"genB", "advB", "backSM"};
    // Steps through genB, advB and backSM in turn, so each exit is tried on several kinds of bad
    // input.
    int k = 0;
    for (const auto& c : cases) {
      // The preferences and the estimator's argument file are removed before each case, so an
      // empty argument below can only mean this case did not run the estimator.
      fs::remove(home_->path() / "kconfigs.txt");
      fs::remove(home_->path() / "KelvaroEstimator.argument");
      Started s = open();
      App& app = s.app();
      clickBox(app, "stud8");
      clickBox(app, "stud9");
      QLineEdit* f = field(app, c.field);
      f->setText(c.typed);
      click(app, exits[k++ % 3]);
      // The field is compared by pointer because a rebuilt page would hold a new line edit even if
      // it had the same name.
      QVERIFY2(find(app, "title") && field(app, c.field) == f, c.typed);  // the page stays
      QCOMPARE(find<QLabel>(app, "fieldMessage")->text(), QString(c.message));
      QVERIFY(f->property("refused").toBool());
      QCOMPARE(QApplication::focusWidget(), f);
      QCOMPARE(s.store().desiredMaxDimension, 30);
      QCOMPARE(fakeArgument(home_->path(), "KelvaroEstimator"), std::string());
      // typing again takes the frame away; a good value goes on
      QTest::keyClicks(f, "5");
      QVERIFY(!f->property("refused").toBool());
      click(app, "genB");
      QTRY_VERIFY(find<QLabel>(app, "estimate"));
    }
  }

  // A field whose section is off is not checked. Here the wall of -2 passes on to the estimate
  // while voidX stays 3.
  void aFieldThatIsOffIsNotRefused() {
    Started s = open();
    App& app = s.app();
    field(app, "wallThicknessField")->setText("-2");  // hollowing is off
    click(app, "genB");
    QTRY_VERIFY(find<QLabel>(app, "estimate"));
    QCOMPARE(s.store().voidX, 3);
  }

  // The slow fake appends a line to the estimates file on each run and answers after a second.
  // Three Returns must start one run only, with every control disabled and Proceed showing
  // "Loading...". After going back, waiting past a second run's length must leave the settings
  // page as it is, with one "run" line in the file.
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

  // Proceed starts the estimator as a child. Moving to the start page must end that child, leave
  // no estimate behind after its run time, and write the stop to the interface log.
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
    QVERIFY(readFile(s.program->state->log.path()).find("Stopped the running child program because its page was left") !=
            std::string::npos);
  }

  // Return in a rotation field reads the page like Proceed: ryM becomes 30, then either the page
  // is gone or Proceed is disabled until the estimate appears.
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

// The advanced settings page: every option is shown from the store, taken back on every way out
// with the fallbacks for text that does not read, and reaches the engine's argument.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QtTest>
#include <functional>

#include "frontend/core/engine_prefs.h"
#include "frontend/core/json_text.h"
#include "support/ui_support.h"

using namespace kelvaro::uitest;
namespace fs = std::filesystem;

namespace {

// Every text entry on the page, in the order of the default texts compared in the reopening test.
const char* const entryNames[] = {"ePriceCap", "ePriceVolCap", "ePriceVolCapLim", "eCullPasses", "ePPS",
                                  "eNeutral",  "eConIt",       "eConC",           "eObjScale"};
// Every tick on the page; the reopening test checks each one against the store.
const char* const tickNames[] = {"pcolorValidate", "plimitPricePerVolume", "ptileSurface", "pcullVoid",
                                 "pinstructions",  "pmaxHeightMode",       "pcheapest",    "pconnectivity",
                                 "pbrick",         "pobjScale",            "pshellOnly"};

// qFatal stops the whole run when the entry is absent, so callers can use the pointer without
// checking it.
QLineEdit* entry(App& app, const char* name) {
  auto* e = find<QLineEdit>(app, name);
  if (!e) qFatal("no entry %s", name);
  return e;
}

PictureCheck* tick(App& app, const char* name) {
  auto* t = find<PictureCheck>(app, name);
  if (!t) qFatal("no tick %s", name);
  return t;
}

// types the text into the entry as a user does: click, select all, type
void typeInto(App& app, const char* name, const QString& text) {
  QLineEdit* e = entry(app, name);
  e->setFocus();
  e->selectAll();
  if (text.isEmpty()) QTest::keyClick(e, Qt::Key_Delete);
  else QTest::keyClicks(e, text);
  settle();
}

// Builds the engine's argument from the store, the catalogues and the asset folder text the way
// the program does, then serialises it. Tests search this JSON text for "key": value members.
std::string argumentText(Started& s) {
  FrontState& st = *s.program->state;
  fillEp(st.ep, st.store, st.catalogs, st.folders.assetText(), false, RunPictures{});
  return jsonText(st.ep);
}

// Starts the program in the temporary home and opens the advanced page before returning.
Started openPage(const TempHome& home) {
  Started s = startProgram(home.path());
  pspecs(s.app());
  settle();
  return s;
}

}  // namespace

class AdvancedPageTest : public QObject {
  Q_OBJECT

 private slots:
  void everyEntryTypedLeftAndReenteredReachesTheArgumentInItsJsonType() {
    const struct {
      const char* entry;
      const char* typed;
      const char* shownAgain;
      const char* member;  // the argument's text of it
    } cases[] = {
        {"ePriceCap", "0.7", "0.7", "\"v_pricecap\": 0.7"},
        {"ePriceVolCap", "0.2", "0.2", "\"v_pvcap\": 0.2"},
        {"ePriceVolCapLim", "9", "9", "\"v_ppv_threshold\": 9"},
        {"eCullPasses", "4", "4", "\"c_v_passes\": 4"},
        {"ePPS", "60", "60", "\"i_parts\": 60"},
        {"eNeutral", "71", "71", "\"neutral\": 71"},
        {"eConIt", "3", "3", "\"c_iterations\": 3"},
        {"eConC", "2", "2", "\"c_chunks\": 2"},
        // a decimal entry keeps a whole value as a decimal
        {"eObjScale", "2", "2.0", "\"obj_scale_factor\": 2.0"},
    };
    TempHome home;
    Started s = openPage(home);
    // Every entry is typed before one exit, so all nine are taken from the controls at once when
    // the page is left.
    for (const auto& c : cases) typeInto(s.app(), c.entry, c.typed);
    click(s.app(), "exitPSpecsG");
    // The first entry has disappeared, so the page has really closed and the next pspecs call
    // builds it again from the store.
    QVERIFY(!find(s.app(), "ePriceCap"));
    pspecs(s.app());
    settle();
    for (const auto& c : cases) QCOMPARE(entry(s.app(), c.entry)->text(), QString(c.shownAgain));
    std::string text = argumentText(s);
    for (const auto& c : cases) QVERIFY2(text.find(c.member) != std::string::npos, c.member);
  }

  void everyTickToggledLeftAndReenteredReachesTheArgumentAsABoolean() {
    const struct {
      const char* tick;
      const char* member;
      bool startsOn;
    } cases[] = {
        {"pcolorValidate", "validate", true}, {"plimitPricePerVolume", "v_limit", false},
        {"ptileSurface", "tile", false},      {"pcullVoid", "c_void", false},
        {"pinstructions", "instructions", false}, {"pmaxHeightMode", "height", false},
        {"pcheapest", "cheapest", false},     {"pconnectivity", "connectivity", false},
        {"pbrick", "brick", false},           {"pobjScale", "obj_scale", false},
        {"pshellOnly", "shell", false},
    };
    TempHome home;
    Started s = openPage(home);
    // Two rounds. In the first, each tick begins at its default and a click flips it. In the
    // second, it begins flipped from the first round and a click restores it. The argument is
    // checked after each round.
    for (bool round : {false, true}) {
      for (const auto& c : cases) {
        PictureCheck* t = tick(s.app(), c.tick);
        QCOMPARE(t->ticked(), c.startsOn != round);
        QTest::mouseClick(t, Qt::LeftButton);
        QCOMPARE(t->ticked(), c.startsOn == round);
      }
      // Return in a text field leaves the page as Save does, for the settings page and no further
      entry(s.app(), "ePPS")->setFocus();
      // Return in the parts-per-step field leaves the page. The Proceed button must then be shown
      // and enabled.
      key(s.app(), Qt::Key_Return);
      QVERIFY(!find(s.app(), "pcolorValidate"));
      auto* proceed = find<WrapButton>(s.app(), "genB");
      QVERIFY(proceed);
      QCOMPARE(proceed->text(), QString("Proceed"));
      QVERIFY(proceed->isEnabled());
      std::string text = argumentText(s);
      for (const auto& c : cases) {
        // The member must read true or false exactly as the tick was left in this round.
        std::string want = std::string("\"") + c.member + "\": " + ((c.startsOn == round) ? "true" : "false");
        QVERIFY2(text.find(want) != std::string::npos, want.c_str());
      }
      pspecs(s.app());
      settle();
    }
  }

  void textThatDoesNotReadKeepsTheOldValue() {
    TempHome home;
    Started s = openPage(home);
    Store& st = s.store();
    const struct {
      const char* entry;
      const char* typed;
      std::function<bool(const Store&)> holds;
      const char* what;
    } cases[] = {
        {"ePriceCap", "$0.30", [](const Store& v) { return v.priceCap == Num::real(0.3); }, "a dollar sign is dropped"},
        {"ePPS", " 12 ", [](const Store& v) { return v.partsPerStep == 12; }, "blanks around a whole number"},
        {"eConIt", "3.5", [](const Store& v) { return v.connectivityIterations == 2; }, "3.5 in Iterations"},
        {"ePPS", "3.5", [](const Store& v) { return v.partsPerStep == 12; }, "3.5 in parts per step"},
        {"eConC", "3.5", [](const Store& v) { return v.connectivityChunks == 1; }, "3.5 in Chunks"},
        {"ePriceVolCapLim", "3.5", [](const Store& v) { return v.ignorePricePerVolumeThreshold == 7; }, "3.5 in the threshold"},
        {"eNeutral", "3.5", [](const Store& v) { return v.neutralColor == 1; }, "3.5 as a colour number"},
        {"eCullPasses", "three", [](const Store& v) { return v.cullPasses == 3; }, "letters"},
        {"ePriceVolCap", "3.5", [](const Store& v) { return v.pricePerVolume == Num::real(3.5); }, "3.5 in a decimal entry"},
        {"ePriceCap", "", [](const Store& v) { return v.priceCap == Num::real(0.3); }, "an emptied entry"},
        {"ePPS", "-5", [](const Store& v) { return v.partsPerStep == -5; }, "a negative number"},
        {"eNeutral", "0", [](const Store& v) { return v.neutralColor == 0; }, "zero"},
    };
    // each case leaves by another of the three ways out: all of them take the controls
    const char* exits[] = {"exitPSpecsG", "exitPSpecsA", "exitPSpecsC"};
    // Colouring must be on, or the third exit, exitPSpecsC, is not on the page.
    st.doColor = true;
    int k = 0;
    // The cases share one store and run in order, so later cases rely on earlier ones. "$0.30"
    // sets 0.3, and an emptied entry keeps it. " 12 " sets 12, and "3.5" in the same entry keeps
    // it. In a whole-number entry, "3.5" keeps the default, but in the decimal entry it is taken.
    // Negative numbers and zero are taken as typed.
    for (const auto& c : cases) {
      pspecs(s.app());
      settle();
      typeInto(s.app(), c.entry, c.typed);
      // k % 3 cycles through the three exits, so each way out takes the controls.
      click(s.app(), exits[k++ % 3]);
      QVERIFY2(c.holds(st), c.what);
    }
  }

  void aNumberTheEngineWouldRefuseIsRefusedWhereItWasTyped() {
    const char* factor = "Studs per model unit must be a number above 0.";
    const char* steps = "Maximum parts per step must be a whole number from -2147483648 to 2147483647.";
    const char* iterations = "Iterations of optimizing connectivity must be a whole number from 0 to 32.";
    const char* passes = "Iterations of removing superfluous parts must be a whole number from 0 to 10.";
    const struct {
      const char* entry;
      const char* typed;
      bool modelUnits;      // "Use obj/stl file units for scaling" ticked
      const char* message;  // nullptr: taken
    } cases[] = {
        {"eObjScale", "0", true, factor},
        {"eObjScale", "-2", true, factor},
        {"eObjScale", "1e999", true, factor},
        {"eObjScale", "-2", false, nullptr},  // not read by the engine without model units
        {"eObjScale", "1e30", true, nullptr},
        {"eObjScale", "1e300", true, nullptr},
        {"ePPS", "2147483648", false, steps},
        {"ePPS", "-99999999999999999999", false, steps},
        {"eConIt", "10000000000000000000", false, iterations},
        {"eConIt", "33", false, iterations},
        {"eConIt", "-1", false, iterations},
        {"eConIt", "32", false, nullptr},
        {"eCullPasses", "11", false, passes},
        {"eCullPasses", "1000000000", false, passes},
        {"eCullPasses", "10", false, nullptr},
        {"eCullPasses", "0", false, nullptr},
        {"ePPS", "1e19", false, nullptr},  // no whole number: the old value stays
        {"ePriceCap", "20000", false, nullptr},
    };
    const char* exits[] = {"exitPSpecsG", "exitPSpecsA", "exitPSpecsC"};
    int k = 0;
    TempHome home;
    Started s = openPage(home);
    // Colouring is turned on so the third exit is shown; objScale is set per case before the page
    // is rebuilt.
    s.store().doColor = true;
    for (const auto& c : cases) {
      s.store().objScale = c.modelUnits;
      pspecs(s.app());
      settle();
      typeInto(s.app(), c.entry, c.typed);
      click(s.app(), exits[k++ % 3]);
      // An accepted value closes the page, and the next case reopens it.
      if (!c.message) {
        QVERIFY2(!find(s.app(), "pspecsList"), c.typed);
        continue;
      }
      // A refused value keeps the page open, shows the message, marks the entry with the "refused"
      // property, moves the focus to it, and scrolls the list until its top-left corner is in
      // view.
      QVERIFY2(find(s.app(), "pspecsList"), c.typed);  // the page stays
      QCOMPARE(find<QLabel>(s.app(), "fieldMessage")->text(), QString(c.message));
      QLineEdit* e = entry(s.app(), c.entry);
      QVERIFY(e->property("refused").toBool());
      QCOMPARE(QApplication::focusWidget(), e);
      // the list shows the refused entry
      auto* list = find<ScrollList>(s.app(), "pspecsList");
      QRect shown = list->viewport()->rect();
      QVERIFY2(shown.contains(e->mapTo(list->viewport(), QPoint(0, 0))), c.entry);
    }
    // Only accepted values reach the store. The last accepted scale factor is 1e300. Both refused
    // parts-per-step values and "1e19" leave the default 50. The last accepted iterations is 32,
    // and the last accepted cull passes is 0.
    QVERIFY(s.store().objScaleFactor == Num::real(1e300));
    QCOMPARE(s.store().partsPerStep, 50);
    QCOMPARE(s.store().connectivityIterations, 32);
    QCOMPARE(s.store().cullPasses, 0);
  }

  void aValueTypedBeforeAVisitToASelectionPageIsShownOnReturn() {
    TempHome home;
    Started s = openPage(home);
    s.store().doColor = true;
    pspecs(s.app());
    settle();
    typeInto(s.app(), "ePriceCap", "0.42");
    // Leaves by the parts exit, and then aGenSpecs must lead back to this page with the typed 0.42
    // still shown.
    click(s.app(), "exitPSpecsA");
    click(s.app(), "aGenSpecs");
    QCOMPARE(entry(s.app(), "ePriceCap")->text(), QString("0.42"));
    typeInto(s.app(), "eConC", "5");
    click(s.app(), "exitPSpecsC");
    click(s.app(), "pspecs");
    QCOMPARE(entry(s.app(), "eConC")->text(), QString("5"));
    QCOMPARE(entry(s.app(), "ePriceCap")->text(), QString("0.42"));
  }

  void reopeningShowsEachTickExactlyWhenItsVariableIsSet() {
    TempHome home;
    Started s = openPage(home);
    Store& st = s.store();
    st.colorValidate = false;
    st.tileSurface = true;
    st.cheapest = true;
    st.shellOnly = true;
    pspecs(s.app());
    settle();
    // clicked ticks are not kept when the page is built again without leaving it
    QTest::mouseClick(tick(s.app(), "pbrick"), Qt::LeftButton);
    QTest::mouseClick(tick(s.app(), "ptileSurface"), Qt::LeftButton);
    pspecs(s.app());
    settle();
    for (const char* name : tickNames) {
      // Only the three variables set to true above show ticked; colorValidate was set false and
      // shows unticked.
      bool on = QString(name) == "ptileSurface" || QString(name) == "pcheapest" || QString(name) == "pshellOnly";
      QVERIFY2(tick(s.app(), name)->ticked() == on, name);
    }
    // each entry shows its variable's text
    const char* shown[] = {"0.55", "0.05", "7", "3", "50", "1", "2", "1", "1"};
    for (std::size_t k = 0; k < std::size(entryNames); ++k)
      QCOMPARE(entry(s.app(), entryNames[k])->text(), QString(shown[k]));
  }

  void withoutColouringOnlyPartsSelectionStandsCentred() {
    TempHome home;
    Started s = openPage(home);
    App& app = s.app();
    QVERIFY(!find(app, "exitPSpecsC"));
    auto* parts = find(app, "exitPSpecsA");
    QVERIFY(parts);
    // Without colouring the parts exit is the only exit of the two and must be centred to within 2
    // pixels of the window's middle.
    QVERIFY(qAbs(parts->geometry().center().x() - app.layout.ww / 2) <= 2);
    s.store().doColor = true;
    pspecs(app);
    settle();
    auto* colors = find(app, "exitPSpecsC");
    QVERIFY(colors);
    parts = find(app, "exitPSpecsA");
    // With colouring the two exits stand on either side of the middle.
    QVERIFY(parts->geometry().right() < app.layout.ww / 2);
    QVERIFY(colors->geometry().left() > app.layout.ww / 2);
  }

  void theColourNumberButtonOpensTheReferenceAndThePriceHelpNamesTheMarketplace() {
    TempHome home;
    Started s = openPage(home);
    click(s.app(), "link");
    // The button must open the colour reference and nothing else, and the page stays open.
    QCOMPARE(s.desktop->urls, QStringList{s.app().web.colorReference});
    QVERIFY(find(s.app(), "eNeutral"));  // the page stays
    bool found = false;
    for (const QString& t : shownTexts(s.app()))
      found = found || t.endsWith("recent transactions on " + s.app().web.marketplace + ".");
    QVERIFY(found);
  }

  void thePageLooksRightAtEitherScreenSize() {
    TempHome home;
    Started s = openPage(home);
    App& app = s.app();
    s.store().doColor = true;
    pspecs(app);
    settle();
    // the title, the buttons and the list stand inside the window, below the header
    for (const char* name : {"title", "exitPSpecsA", "exitPSpecsC", "pspecsList"}) {
      QWidget* w = find(app, name);
      QVERIFY2(w && w->isVisible(), name);
      QVERIFY2(app.root()->rect().contains(w->geometry()), name);
      QVERIFY2(w->geometry().top() >= app.header()->geometry().bottom(), name);
    }
    QVERIFY(app.root()->rect().contains(find(app, "exitPSpecsG")->geometry()));
    // the rest of the list, scrolled by the wheel anywhere in the window
    auto* list = find<ScrollList>(app, "pspecsList");
    // The wheel target is the list, so the wheel scrolls it wherever it is turned. Eight steps of
    // -120 move it down.
    QCOMPARE(app.wheelTarget(), list);
    int before = list->verticalScrollBar()->value();
    for (int k = 0; k < 8; ++k) scrollByWheel(list, -120);
    QVERIFY(list->verticalScrollBar()->value() > before);
    // at the end the last option shows in the list, the first one no longer
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    settle();
    auto shown = [&](const char* name) {
      QWidget* w = find(app, name);
      return list->viewport()->rect().intersects(QRect(w->mapTo(list->viewport(), QPoint(0, 0)), w->size()));
    };
    QVERIFY(shown("pshellOnly"));
    QVERIFY(!shown("pcolorValidate"));
  }
};

QTEST_MAIN(AdvancedPageTest)
#include "advanced_page_test.moc"

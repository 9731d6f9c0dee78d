// The advanced settings page: every option is shown from the store, taken back on every way out
// (an entry's text read whole or refused), and reaches the engine's argument.
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QtTest>

#include "frontend/core/advanced_settings.h"
#include "frontend/core/engine_prefs.h"
#include "frontend/core/json_text.h"
#include "support/ui_support.h"

using namespace kelvaro::uitest;
namespace fs = std::filesystem;

namespace {

const char* const entryNames[] = {"ePriceCap", "ePriceVolCap", "ePriceVolCapLim", "eCullPasses", "ePPS",
                                  "eNeutral",  "eConIt",       "eConC",           "eObjScale"};
const char* const tickNames[] = {
    "pcolorValidate", "plimitPricePerVolume", "ptileSurface", "pcullVoid", "pinstructions", "pmaxHeightMode",
    "pcheapest",      "pconnectivity",        "pbrick",       "pobjScale", "pshellOnly"};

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

std::string argumentText(Started& s) {
  FrontState& st = *s.program->state;
  fillEp(st.ep, st.store, st.catalogs, st.folders.assetText(), false, RunPictures{});
  return jsonText(st.ep);
}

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
    for (const auto& c : cases) typeInto(s.app(), c.entry, c.typed);
    click(s.app(), "exitPSpecsG");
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
        {"pcolorValidate", "validate", true},
        {"plimitPricePerVolume", "v_limit", false},
        {"ptileSurface", "tile", false},
        {"pcullVoid", "c_void", false},
        {"pinstructions", "instructions", false},
        {"pmaxHeightMode", "height", false},
        {"pcheapest", "cheapest", false},
        {"pconnectivity", "connectivity", false},
        {"pbrick", "brick", false},
        {"pobjScale", "obj_scale", false},
        {"pshellOnly", "shell", false},
    };
    TempHome home;
    Started s = openPage(home);
    for (bool round : {false, true}) {
      for (const auto& c : cases) {
        PictureCheck* t = tick(s.app(), c.tick);
        QCOMPARE(t->ticked(), c.startsOn != round);
        QTest::mouseClick(t, Qt::LeftButton);
        QCOMPARE(t->ticked(), c.startsOn == round);
      }
      // Return in a text field leaves the page as Save does, for the settings page and no further
      entry(s.app(), "ePPS")->setFocus();
      key(s.app(), Qt::Key_Return);
      QVERIFY(!find(s.app(), "pcolorValidate"));
      auto* proceed = find<WrapButton>(s.app(), "genB");
      QVERIFY(proceed);
      QCOMPARE(proceed->text(), QString("Proceed"));
      QVERIFY(proceed->isEnabled());
      std::string text = argumentText(s);
      for (const auto& c : cases) {
        std::string want = std::string("\"") + c.member + "\": " + ((c.startsOn == round) ? "true" : "false");
        QVERIFY2(text.find(want) != std::string::npos, want.c_str());
      }
      pspecs(s.app());
      settle();
    }
  }

  // Every entry over texts a user mistypes: each is read whole, as the number it is, or refused
  // with the entry's message, framed, scrolled into view, holding the focus with its text selected,
  // by every way out; the store keeps its value.
  void everyEntryReadsItsTextWholeOrRefusesIt() {
    const std::string nines(5000, '9');
    const struct {
      const char* entry;
      const char* message;
      bool zeroTaken;  // "-0" reads as 0, which the entry takes
    } entries[] = {
        {"ePriceCap", "Maximum price per piece (USD) must be a number of at least 0.01.", false},
        {"ePriceVolCap", "Maximum price per piece per 1 x 1 plate volume (USD) must be a number above 0.", false},
        {"ePriceVolCapLim", "Price-per-volume override threshold must be a whole number from 0 to 1000.", true},
        {"eCullPasses", "Iterations of removing superfluous parts must be a whole number from 1 to 10.", false},
        {"ePPS", "Maximum parts per step must be a whole number from 1 to 5000.", false},
        {"eNeutral",
         "Color LDraw ID number must be the LDraw number of a color Kelvaro knows, such as 1 (Blue) or 71 "
         "(Light Bluish Gray).",
         true},
        {"eConIt", "Iterations of optimizing connectivity must be a whole number from 1 to 32.", false},
        {"eConC", "Chunks must be a whole number from 1 to 500.", false},
        {"eObjScale", "Studs per model unit must be a number from 0.0001 to 10000.", false},
    };
    const std::vector<std::string> mistakes = {"", " ", "abc", "1,5", "12abc", "0x10", "nan", "inf", "1e999", nines};
    const char* exits[] = {"exitPSpecsG", "exitPSpecsA", "exitPSpecsC"};
    int k = 0;
    TempHome home;
    Started s = openPage(home);
    Store& st = s.store();
    st.doColor = true;
    st.objScale = false;  // every entry is read whatever its tick shows, the scale factor too
    const AdvancedValues before = storedAdvancedValues(st);
    for (const auto& e : entries) {
      std::vector<std::string> texts = mistakes;
      if (!e.zeroTaken) texts.push_back("-0");
      for (const std::string& typed : texts) {
        pspecs(s.app());
        settle();
        typeInto(s.app(), e.entry, QString::fromStdString(typed));
        click(s.app(), exits[k++ % 3]);
        const QByteArray what = QByteArray(e.entry) + " \"" + QByteArray::fromStdString(typed.substr(0, 12)) + "\"";
        QVERIFY2(find(s.app(), "pspecsList"), what);  // the page stays
        QCOMPARE(find<QLabel>(s.app(), "fieldMessage")->text(), QString(e.message));
        QVERIFY2(contrastRatio(find<QLabel>(s.app(), "fieldMessage")) >= 4.5, what);  // readable on the page's grey
        QLineEdit* field = entry(s.app(), e.entry);
        QVERIFY2(field->property("refused").toBool(), what);
        QCOMPARE(QApplication::focusWidget(), field);
        QCOMPARE(field->selectedText(), field->text());  // ready to be typed again
        auto* list = find<ScrollList>(s.app(), "pspecsList");
        QVERIFY2(list->viewport()->rect().contains(field->mapTo(list->viewport(), QPoint(0, 0))), what);
        QVERIFY2(storedAdvancedValues(st) == before, what);
      }
      if (!e.zeroTaken) continue;
      // "-0" is the number 0
      pspecs(s.app());
      settle();
      typeInto(s.app(), e.entry, "-0");
      click(s.app(), "exitPSpecsG");
      QVERIFY2(!find(s.app(), "pspecsList"), e.entry);
      QCOMPARE(std::get<std::string>(storedAdvancedValues(st)[advancedControlIndex(e.entry)]), std::string("0"));
      st = Store();
      st.doColor = true;
    }
  }

  void theNumberEachEntryReadsIsStored() {
    const struct {
      const char* entry;
      const char* typed;
      std::function<bool(const Store&)> holds;
    } cases[] = {
        {"ePriceCap", "$0.30", [](const Store& v) { return v.priceCap == Num::real(0.3); }},
        {"ePriceCap", "0.30 $", [](const Store& v) { return v.priceCap == Num::real(0.3); }},
        {"ePriceCap", "0.01", [](const Store& v) { return v.priceCap == Num::real(0.01); }},
        {"ePriceVolCap", "1e-05", [](const Store& v) { return v.pricePerVolume == Num::real(1e-05); }},
        {"ePriceVolCapLim", "0", [](const Store& v) { return v.ignorePricePerVolumeThreshold == 0; }},
        {"eCullPasses", "10", [](const Store& v) { return v.cullPasses == 10; }},
        {"ePPS", " 12 ", [](const Store& v) { return v.partsPerStep == 12; }},
        {"ePPS", "+5000", [](const Store& v) { return v.partsPerStep == 5000; }},
        {"eNeutral", "71", [](const Store& v) { return v.neutralColor == 71; }},
        {"eConIt", "32", [](const Store& v) { return v.connectivityIterations == 32; }},
        {"eConC", "500", [](const Store& v) { return v.connectivityChunks == 500; }},
        {"eObjScale", "0.0001", [](const Store& v) { return v.objScaleFactor == Num::real(0.0001); }},
        {"eObjScale", "1e4", [](const Store& v) { return v.objScaleFactor == Num::real(10000); }},
    };
    TempHome home;
    Started s = openPage(home);
    s.store().objScale = true;
    for (const auto& c : cases) {
      pspecs(s.app());
      settle();
      typeInto(s.app(), c.entry, c.typed);
      click(s.app(), "exitPSpecsG");
      QVERIFY2(!find(s.app(), "pspecsList"), c.typed);
      QVERIFY2(c.holds(s.store()), c.typed);
    }
  }

  void aNumberJustBeyondItsLimitIsRefusedAndOneDollarSignOnlyIsIgnored() {
    const struct {
      const char* entry;
      const char* typed;
    } cases[] = {
        {"ePriceCap", "0.009"},
        {"ePriceCap", "0.$3$0"},
        {"ePriceCap", "$$1"},
        {"ePriceVolCap", "0"},
        {"ePriceVolCapLim", "1001"},
        {"ePriceVolCapLim", "-1"},
        {"eCullPasses", "11"},
        {"eCullPasses", "0"},
        {"ePPS", "5001"},
        {"ePPS", "2147483648"},
        {"ePPS", "3.5"},
        {"eNeutral", "16"},
        {"eNeutral", "99999"},
        {"eNeutral", "-1"},
        {"eNeutral", "47"},  // Trans-Clear: a colour of the catalogue, but not of the chosen colours
        {"eConIt", "33"},
        {"eConIt", "10000000000000000000"},
        {"eConC", "0"},
        {"eConC", "501"},
        {"eObjScale", "0.00009"},
        {"eObjScale", "10000.1"},
        {"eObjScale", "1e300"},
    };
    TempHome home;
    Started s = openPage(home);
    s.store().objScale = true;
    const AdvancedValues before = storedAdvancedValues(s.store());
    for (const auto& c : cases) {
      pspecs(s.app());
      settle();
      typeInto(s.app(), c.entry, c.typed);
      click(s.app(), "exitPSpecsG");
      QVERIFY2(find(s.app(), "pspecsList"), c.typed);
      QVERIFY2(entry(s.app(), c.entry)->property("refused").toBool(), c.typed);
    }
    QVERIFY(storedAdvancedValues(s.store()) == before);
  }

  // With "Use obj/stl file units for scaling" off the engine does not read the scale factor, but
  // what was typed is kept for a run that ticks it: read whole or refused, never dropped.
  void theScaleFactorIsReadWithoutModelUnitsToo() {
    TempHome home;
    Started s = openPage(home);
    for (const char* typed : {"abc", "-2", "", "1e300"}) {
      pspecs(s.app());
      settle();
      typeInto(s.app(), "eObjScale", typed);
      click(s.app(), "exitPSpecsG");
      QVERIFY2(find(s.app(), "pspecsList"), typed);
      QCOMPARE(find<QLabel>(s.app(), "fieldMessage")->text(),
               QString("Studs per model unit must be a number from 0.0001 to 10000."));
      QVERIFY2(entry(s.app(), "eObjScale")->property("refused").toBool(), typed);
      QVERIFY(s.store().objScaleFactor == Num::whole(1));
    }
    pspecs(s.app());
    settle();
    typeInto(s.app(), "eObjScale", "0.5");
    click(s.app(), "exitPSpecsG");
    QVERIFY(!find(s.app(), "pspecsList"));
    QVERIFY(s.store().objScaleFactor == Num::real(0.5));
    QVERIFY(!s.store().objScale);
  }

  // Brick mode ticked while the part set holds no brick: Save keeps the page with the message
  // and the tick in view; the way to the part selection stays open.
  void brickModeWithoutABrickIsRefusedOnSave() {
    TempHome home;
    Started s = openPage(home);
    Store& st = s.store();
    st.pgenerationPreset = 3;  // "Plates only"
    pspecs(s.app());
    settle();
    QTest::mouseClick(tick(s.app(), "pbrick"), Qt::LeftButton);
    click(s.app(), "exitPSpecsG");
    QVERIFY(find(s.app(), "pspecsList"));
    QCOMPARE(find<QLabel>(s.app(), "fieldMessage")->text(),
             QString("Brick-height building needs bricks, but \"Plates only\" has none: choose "
                     "bricks or turn it off in Advanced."));
    auto* list = find<ScrollList>(s.app(), "pspecsList");
    PictureCheck* brick = tick(s.app(), "pbrick");
    QVERIFY(list->viewport()->rect().contains(brick->mapTo(list->viewport(), QPoint(0, 0))));
    key(s.app(), Qt::Key_Return);  // Return is Save
    QVERIFY(find(s.app(), "pspecsList"));
    click(s.app(), "exitPSpecsA");
    QVERIFY(!find(s.app(), "pspecsList"));
    QVERIFY(st.brickMode);
    // unticked, or with bricks among the parts: Save leads on
    pspecs(s.app());
    settle();
    QTest::mouseClick(tick(s.app(), "pbrick"), Qt::LeftButton);
    click(s.app(), "exitPSpecsG");
    QVERIFY(!find(s.app(), "pspecsList"));
    QVERIFY(!st.brickMode);
    st.brickMode = true;
    st.pgenerationPreset = 4;  // "Bricks & plates only"
    pspecs(s.app());
    settle();
    click(s.app(), "exitPSpecsG");
    QVERIFY(!find(s.app(), "pspecsList"));
  }

  void aValueTypedBeforeAVisitToASelectionPageIsShownOnReturn() {
    TempHome home;
    Started s = openPage(home);
    s.store().doColor = true;
    pspecs(s.app());
    settle();
    typeInto(s.app(), "ePriceCap", "0.42");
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
    QVERIFY(qAbs(parts->geometry().center().x() - app.layout.ww / 2) <= 2);
    s.store().doColor = true;
    pspecs(app);
    settle();
    auto* colors = find(app, "exitPSpecsC");
    QVERIFY(colors);
    parts = find(app, "exitPSpecsA");
    QVERIFY(parts->geometry().right() < app.layout.ww / 2);
    QVERIFY(colors->geometry().left() > app.layout.ww / 2);
  }

  // With every colour of the model switched off, Save says that the choice is empty, not that the
  // neutral colour is no chosen one, and the way to the colours is there even for a model built
  // without colouring.
  void withNoColourChosenSaveNamesTheEmptyChoice() {
    TempHome home;
    Started s = openPage(home);
    App& app = s.app();
    for (ColorRecord& c : app.catalogs.colors) c.sets.flag(SetId::standard) = false;
    pspecs(app);
    settle();
    QVERIFY(!s.store().doColor);
    QVERIFY(find(app, "exitPSpecsC"));
    click(app, "exitPSpecsG");
    QVERIFY(find(app, "pspecsList"));
    QCOMPARE(find<QLabel>(app, "fieldMessage")->text(),
             QString("No color is chosen for the model: choose at least one color in Colors selection."));
    click(app, "exitPSpecsC");
    QVERIFY(find(app, "cchange(15)"));
  }

  void theColourNumberButtonOpensTheReferenceAndThePriceHelpNamesTheMarketplace() {
    TempHome home;
    Started s = openPage(home);
    click(s.app(), "link");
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

// The part and colour selection pages: rows in the list files' order, ticks that follow the
// flags, group buttons that switch exactly their members, the selection sent to the engine and
// kept across a restart, and the same pages on the mosaic set.
#include "frontend/selection/selection_pages.h"

#include <fstream>
#include <map>
#include <set>

#include <QScrollBar>
#include <QtTest>
#include <nlohmann/json.hpp>

#include "frontend/core/engine_prefs.h"
#include "frontend/core/json_text.h"
#include "support/ui_support.h"

using namespace kelvaro::uitest;
namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// What the asset files say, read here without the program's own loader.
struct Assets {
  // ordered_json keeps the keys in file order, which is the catalogue order the tests compare the
  // engine argument against.
  Json parts, colors;
  std::vector<std::string> listOrder, colorOrder;  // keys in the list files' line order

  // Both JSON files and both list files are read straight from the temp home, independently of the
  // program.
  explicit Assets(const fs::path& home) {
    parts = Json::parse(readFile(home / "parts.json"));
    colors = Json::parse(readFile(home / "colors.json"));
    // Strips a trailing CR so CRLF files give the same keys, skips blank lines, and keeps the text
    // before " # ". For example, "3004 # note" gives "3004". A line without " # " is kept whole,
    // because substr up to npos takes everything.
    auto keys = [](const std::string& text) {
      std::vector<std::string> out;
      std::istringstream in(text);
      for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        out.push_back(line.substr(0, line.find(" # ")));
      }
      return out;
    };
    listOrder = keys(readFile(home / "listPriority.tsv"));
    colorOrder = keys(readFile(home / "colorPriority.tsv"));
  }

  // A record without a "sets" array falls back to an empty array and so belongs to no set.
  static bool inSet(const Json& record, const char* set) {
    for (const auto& s : record.value("sets", Json::array()))
      if (s == set) return true;
    return false;
  }
  // Members come in parts.json order, and parts marked "hide" are left out. colorMembers has no
  // such check.
  std::vector<std::string> partMembers(const char* set) const {
    std::vector<std::string> out;
    for (const auto& [k, v] : parts.items())
      if (!v.value("hide", false) && inSet(v, set)) out.push_back(k);
    return out;
  }
  std::vector<std::string> colorMembers(const char* set) const {
    std::vector<std::string> out;
    for (const auto& [k, v] : colors.items())
      if (inSet(v, set)) out.push_back(k);
    return out;
  }
};

// qFatal stops the whole test binary, so callers never dereference a missing row.
SelectionRow* row(App& app, const QString& name) {
  auto* r = find<SelectionRow>(app, name);
  if (!r) qFatal("no row %s", qPrintable(name));
  return r;
}

// Clicks the centre of the row's box, because a click elsewhere on the row leaves the flag alone.
void clickBox(App& app, const QString& rowName) {
  SelectionRow* r = row(app, rowName);
  QTest::mouseClick(r, Qt::LeftButton, {}, r->boxRect().center());
  settle();
}

// every flag of every record, by set
using Flags = std::map<std::string, std::array<bool, 3>>;
// Copies each record's three set flags by key. The tests read index 1 as the standard set and
// index 2 as the mosaic set, so whole-map comparisons catch a change to any flag of any record.
Flags partFlags(App& app) {
  Flags out;
  for (const auto& p : app.catalogs.parts) out[p.number] = p.sets.active;
  return out;
}
Flags colorFlags(App& app) {
  Flags out;
  for (const auto& c : app.catalogs.colors) out[c.code] = c.sets.active;
  return out;
}

// Fills the engine parameters the way a sculpture run would (false; the mosaic test passes true)
// and parses their JSON text, so tests see exactly what would be sent.
Json argument(Started& s) {
  FrontState& st = *s.program->state;
  fillEp(st.ep, st.store, st.catalogs, st.folders.assetText(), false, RunPictures{});
  return Json::parse(jsonText(st.ep));
}

// the rows of the list, top to bottom, by the key in their object names
std::vector<std::string> shownOrder(App& app, const QString& action) {
  // Only visible rows whose names start with the action plus "(" are kept, so "change" does not
  // pick up "changeM(...)" rows. "change(3004)" yields "3004" after dropping the prefix and the
  // closing parenthesis.
  std::vector<std::pair<int, std::string>> rows;
  for (auto* r : app.root()->findChildren<SelectionRow*>()) {
    QString name = r->objectName();
    if (!name.startsWith(action + "(") || !r->isVisible()) continue;
    rows.emplace_back(r->y(), name.mid(action.size() + 1).chopped(1).toStdString());
  }
  // Pairs sort by y first, which gives the rows from top to bottom.
  std::sort(rows.begin(), rows.end());
  std::vector<std::string> out;
  for (auto& [y, key] : rows) out.push_back(key);
  return out;
}

// Keeps the members in the order given by the list file. Members missing from the list file are
// dropped, and a key listed twice would appear twice.
std::vector<std::string> inListOrder(const std::vector<std::string>& members, const std::vector<std::string>& order) {
  std::vector<std::string> out;
  std::set<std::string> m(members.begin(), members.end());
  for (const auto& k : order)
    if (m.count(k)) out.push_back(k);
  return out;
}

}  // namespace

class SelectionPagesTest : public QObject {
  Q_OBJECT

 private slots:
  void theListsShowTheSetsMembersInTheListFilesOrder() {
    TempHome home;
    // both list files turned upside down: the rows follow them, not the catalogues
    for (const char* file : {"listPriority.tsv", "colorPriority.tsv"}) {
      // Each list file is rewritten with its non-empty lines reversed and LF endings, before the
      // program reads it.
      std::istringstream in(readFile(home.path() / file));
      std::vector<std::string> lines;
      for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
      std::ofstream out(home.path() / file, std::ios::binary | std::ios::trunc);
      for (auto it = lines.rbegin(); it != lines.rend(); ++it) out << *it << "\n";
    }
    Assets assets(home.path());
    Started s = startProgram(home.path());
    aspecs(s.app());
    settle();
    std::vector<std::string> parts = shownOrder(s.app(), "change");
    QCOMPARE(parts, inListOrder(assets.partMembers("standard"), assets.listOrder));
    // This check proves the reversal changed something, so the equality above cannot pass just
    // because the list order and the catalogue order are the same.
    QVERIFY(parts != assets.partMembers("standard"));
    cspecs(s.app());
    settle();
    std::vector<std::string> colors = shownOrder(s.app(), "cchange");
    QCOMPARE(colors, inListOrder(assets.colorMembers("standard"), assets.colorOrder));
    QVERIFY(colors != assets.colorMembers("standard"));
  }

  void aRowShowsItsFlagAndAClickOnItsBoxFlipsOnlyThatFlag() {
    TempHome home;
    Started s = startProgram(home.path());
    App& app = s.app();
    // 3004's standard flag is cleared before the page is built, so the tick check covers an
    // unticked row as well as ticked ones.
    app.catalogs.findPart("3004")->sets.flag(SetId::standard) = false;
    aspecs(app);
    settle();
    for (const auto& p : app.catalogs.parts)
      if (p.sets.isMember(SetId::standard))
        QCOMPARE(row(app, QString("change(%1)").arg(QString::fromStdString(p.number)))->ticked(),
                 p.sets.flag(SetId::standard));
    // each click flips the one flag and its tick; two clicks give back the start
    const struct {
      const char* number;
      int flag;
    } clicks[] = {{"3004", 1}, {"3005", 0}, {"3004", 0}, {"3005", 1}};
    Flags want = partFlags(app);
    for (const auto& c : clicks) {
      clickBox(app, QString("change(%1)").arg(c.number));
      // Only index 1 of the clicked part may change; the whole-map comparison catches any other
      // flag that moves.
      want[c.number][1] = c.flag;
      QCOMPARE(partFlags(app), want);
      QCOMPARE(row(app, QString("change(%1)").arg(c.number))->ticked(), c.flag == 1);
    }
    // a click beside the box does nothing
    SelectionRow* r = row(app, "change(3005)");
    bool was = r->ticked();
    // Five pixels from the right edge is outside the box, so the tick must stay as it was.
    QTest::mouseClick(r, Qt::LeftButton, {}, QPoint(r->width() - 5, r->height() / 2));
    QCOMPARE(r->ticked(), was);

    cspecs(app);
    settle();
    Flags colorsBefore = colorFlags(app);
    clickBox(app, "cchange(4)");
    Flags colorsNow = colorFlags(app);
    // Colour 4 is expected to start on, and the click must clear only its standard flag.
    colorsBefore["4"][1] = 0;
    QCOMPARE(colorsNow, colorsBefore);
    QVERIFY(!row(app, "cchange(4)")->ticked());
  }

  void aPartGroupButtonSwitchesExactlyItsCategory() {
    const struct {
      const char* word;
      const char* category;
    } groups[] = {{"bricks", "bricks"},
                  {"plates", "plates"},
                  {"wedge plates", "wedge plates"},
                  {"slopes", "slopes and inverted slopes"},
                  {"wedge slopes", "wedge slopes"},
                  {"curved slopes", "curved slopes"},
                  {"tiles", "tiles"},
                  {"SNOT", "snot"}};
    TempHome home;
    Started s = startProgram(home.path());
    App& app = s.app();
    // a mixed start: every third member off
    int k = 0;
    for (auto& p : app.catalogs.parts)
      if (p.sets.isMember(SetId::standard) && k++ % 3 == 0) p.sets.flag(SetId::standard) = false;
    aspecs(app);
    settle();
    for (const auto& g : groups) {
      // Status 0 is the Deactivate button and status 1 the Activate button, both checked against
      // the flags taken just before them.
      for (int status : {0, 1}) {
        QString name = QString("aspAct(%1,%2)").arg(g.category).arg(status);
        auto* button = find<WrapButton>(app, name);
        QVERIFY2(button, qPrintable(name));
        QCOMPARE(button->text(), QString(status ? "Activate all %1" : "Deactivate all %1").arg(g.word));
        Flags before = partFlags(app);
        for (int press = 0; press < 2; ++press) {  // the second press changes nothing
          click(app, name);
          for (const auto& p : app.catalogs.parts) {
            std::array<bool, 3> want = before[p.number];
            bool concerned = p.sets.isMember(SetId::standard) && p.category == g.category;
            // Only standard members of this category take the button's status; every other flag
            // keeps its earlier value.
            if (concerned) want[1] = status;
            QVERIFY2(p.sets.active == want, p.number.c_str());
            if (p.sets.isMember(SetId::standard))
              QCOMPARE(row(app, QString("change(%1)").arg(QString::fromStdString(p.number)))->ticked(),
                       p.sets.flag(SetId::standard));
          }
        }
      }
    }
  }

  void currentlyProducedColoursIncludeTheBasicOnes() {
    const struct {
      const char* name;
      const char* text;
      std::set<int> categories;
      int flag;
    } cases[] = {
        {"cdeact(2)", "Deactivate currently produced colors", {1, 2}, 0},
        {"cact(1)", "Activate basic colors", {1}, 1},
        {"cdeact(3)", "Deactivate legacy colors", {3}, 0},
        {"cact(2)", "Activate currently produced colors", {1, 2}, 1},
        {"cdeact(1)", "Deactivate basic colors", {1}, 0},
        {"cact(3)", "Activate legacy colors", {3}, 1},
    };
    TempHome home;
    Started s = startProgram(home.path());
    App& app = s.app();
    cspecs(app);
    settle();
    for (const auto& c : cases) {
      QCOMPARE(find<WrapButton>(app, c.name)->text(), QString(c.text));
      Flags before = colorFlags(app);
      click(app, c.name);
      for (const auto& col : app.catalogs.colors) {
        std::array<bool, 3> want = before[col.code];
        if (col.sets.isMember(SetId::standard) && c.categories.count(col.category)) want[1] = c.flag;
        QVERIFY2(col.sets.active == want, col.code.c_str());
        if (col.sets.isMember(SetId::standard))
          QCOMPARE(row(app, QString("cchange(%1)").arg(QString::fromStdString(col.code)))->ticked(),
                   col.sets.flag(SetId::standard));
      }
    }
  }

  void theArgumentSendsTheSelectionInCatalogueOrder() {
    TempHome home;
    Assets assets(home.path());
    Started s = startProgram(home.path());
    App& app = s.app();
    Store& st = s.store();
    st.generationPreset = 0;
    st.pgenerationPreset = 1;
    // before any selection the first preset row sends every part of the catalogue
    std::vector<std::string> all;
    for (const auto& [k, v] : assets.parts.items())
      if (!v.value("hide", false)) all.push_back(k);
    // While no custom selection is saved, every unhidden part is sent in catalogue order, whatever
    // the standard flags say.
    QCOMPARE(argument(s)["parts"].get<std::vector<std::string>>(), all);

    st.doColor = true;
    pspecs(app);
    settle();
    click(app, "exitPSpecsA");
    QVERIFY(!st.doneAspec);
    click(app, "aspAct(tiles,0)");
    clickBox(app, "change(3005)");
    clickBox(app, "change(3004)");
    // Edits on the part page do not count until aGenSpecs saves them, which sets doneAspec and
    // returns to the advanced page.
    QVERIFY(!st.doneAspec);
    click(app, "aGenSpecs");
    QVERIFY(st.doneAspec);
    QVERIFY(find(app, "exitPSpecsG"));  // back on the advanced page
    click(app, "exitPSpecsC");
    click(app, "cdeact(3)");
    clickBox(app, "cchange(15)");
    // Return on the colour page goes back without touching the custom selection
    key(app, Qt::Key_Return);
    QVERIFY(find(app, "exitPSpecsG"));
    QVERIFY(st.doneAspec);

    Json ep = argument(s);
    std::vector<std::string> wantParts;
    for (const std::string& k : assets.partMembers("standard")) {
      // The expected parts follow catalogue order, not the list order the rows were shown in,
      // minus the two unticked parts and the tiles.
      if (k == "3005" || k == "3004" || assets.parts[k]["category"] == "tiles") continue;
      wantParts.push_back(k);
    }
    QCOMPARE(ep["parts"].get<std::vector<std::string>>(), wantParts);
    std::vector<int> wantColors;
    // Colours are sent as numbers parsed from their keys, minus colour 15 and the legacy category
    // 3.
    for (const std::string& k : assets.colorMembers("standard"))
      if (k != "15" && assets.colors[k]["category"] != 3) wantColors.push_back(std::stoi(k));
    QCOMPARE(ep["colors"].get<std::vector<int>>(), wantColors);

    // opening the part page ends the custom selection until it is saved again, by Return too
    aspecs(app);
    settle();
    // Opening the part page clears doneAspec, so the argument falls back to every part until
    // Return or the save button sets it again.
    QVERIFY(!st.doneAspec);
    QCOMPARE(argument(s)["parts"].get<std::vector<std::string>>(), all);
    key(app, Qt::Key_Return);
    QVERIFY(st.doneAspec);
    QCOMPARE(argument(s)["parts"].get<std::vector<std::string>>(), wantParts);
  }

  void selectionsSurviveARestart() {
    TempHome home;
    Flags parts, colors;
    {
      Started s = startProgram(home.path());
      App& app = s.app();
      aspecs(app);
      settle();
      click(app, "aspAct(bricks,0)");
      clickBox(app, "change(3023)");
      click(app, "aGenSpecs");
      cspecs(app);
      settle();
      click(app, "cdeact(1)");
      clickBox(app, "cchange(4)");
      // pspecs leaves the colour page before the flags are taken for comparison after the restart.
      click(app, "pspecs");
      parts = partFlags(app);
      colors = colorFlags(app);
      app.root()->close();
      settle();
    }
    Started again = startProgram(home.path());
    QCOMPARE(partFlags(again.app()), parts);
    QCOMPARE(colorFlags(again.app()), colors);
    // Flags and doneAspec come back from the same home after the restart, and both edited rows
    // must be shown unticked.
    QVERIFY(again.store().doneAspec);
    aspecs(again.app());
    settle();
    QVERIFY(!row(again.app(), "change(3023)")->ticked());
    QVERIFY(!row(again.app(), "change(3005)")->ticked());
  }

  void theMosaicPagesEditOnlyTheMosaicFlags() {
    TempHome home;
    Assets assets(home.path());
    Started s = startProgram(home.path());
    App& app = s.app();
    int backs = 0, returns = 0;
    // The counters record which of the two callbacks the mosaic page calls; the save button should
    // call back and Return should call ret.
    auto back = [&](App&) { ++backs; };
    auto ret = [&](App&) { ++returns; };
    s.store().doneAspec = true;
    partSelectionPage(app, mosaicPartPage(back, ret));
    settle();
    // Opening the mosaic part page leaves the sculpture's doneAspec untouched.
    QVERIFY(s.store().doneAspec);
    QCOMPARE(find<QLabel>(app, "title")->text(), QString("Select parts to be used in mosaic generation"));
    QCOMPARE(shownOrder(app, "changeM"), inListOrder(assets.partMembers("mosaic"), assets.listOrder));
    Flags before = partFlags(app);
    // aspActM(1,0) turns off mosaic bricks and aspActM(2,1) turns on mosaic plates; both change
    // index 2 only.
    click(app, "aspActM(1,0)");
    click(app, "aspActM(2,1)");
    for (const auto& p : app.catalogs.parts) {
      std::array<bool, 3> want = before[p.number];
      if (p.sets.isMember(SetId::mosaic) && p.category == "bricks") want[2] = 0;
      if (p.sets.isMember(SetId::mosaic) && p.category == "plates") want[2] = 1;
      QVERIFY2(p.sets.active == want, p.number.c_str());
    }
    std::string first = assets.partMembers("mosaic").front();
    bool mosaicFlag = app.catalogs.findPart(first)->sets.flag(SetId::mosaic);
    clickBox(app, QString("changeM(%1)").arg(QString::fromStdString(first)));
    QCOMPARE(app.catalogs.findPart(first)->sets.flag(SetId::mosaic), !mosaicFlag);
    // A row click on the mosaic page flips the mosaic flag and leaves the standard flag at its
    // earlier value.
    QCOMPARE(app.catalogs.findPart(first)->sets.flag(SetId::standard), before[first][1]);
    click(app, "mosaicGen");
    key(app, Qt::Key_Return);
    QCOMPARE(backs, 1);
    QCOMPARE(returns, 1);

    colorSelectionPage(app, mosaicColorPage(back, ret));
    settle();
    QCOMPARE(find<QLabel>(app, "title")->text(), QString("Select colors for generation"));
    Flags colorsBefore = colorFlags(app);
    // cdeactm(2) clears categories 1 and 2, the same grouping as the sculpture's currently
    // produced button.
    click(app, "cdeactm(2)");
    for (const auto& c : app.catalogs.colors) {
      std::array<bool, 3> want = colorsBefore[c.code];
      if (c.sets.isMember(SetId::mosaic) && (c.category == 1 || c.category == 2)) want[2] = 0;
      QVERIFY2(c.sets.active == want, c.code.c_str());
    }
    // every swatch shows its own colour
    for (const auto& c : app.catalogs.colors) {
      if (!c.sets.isMember(SetId::mosaic)) continue;
      QCOMPARE(row(app, QString("cchangem(%1)").arg(QString::fromStdString(c.code)))->swatch(),
               QColor(c.rgb[0], c.rgb[1], c.rgb[2]));
    }
    // the mosaic run sends the mosaic selection
    FrontState& st = *s.program->state;
    // true makes fillEp read the mosaic flags, and the colours are sent as codeValue in catalogue
    // order.
    fillEp(st.ep, st.store, st.catalogs, st.folders.assetText(), true, RunPictures{});
    std::vector<int> wantColors;
    for (const auto& c : app.catalogs.colors)
      if (c.sets.isMember(SetId::mosaic) && c.category == 3) wantColors.push_back(c.codeValue);
    QCOMPARE(st.ep["colors"].get<std::vector<int>>(), wantColors);
  }

  // Every member switched off, "Save and return" and Return keep the page and say why; a member
  // switched back on takes the message away and the page can be left.
  void anEmptyChoiceKeepsItsPage() {
    TempHome home;
    Started s = startProgram(home.path());
    App& app = s.app();
    int leaves = 0;
    auto leave = [&](App&) { ++leaves; };
    const struct {
      const char* name;
      std::function<void()> open;
      // existing comment
      std::vector<const char*> deactivate;  // group buttons that switch every member off
      const char* save;
      QString row;  // a member's row
      const char* message;
      bool standard;  // the sculpture's page, which leaves for the advanced settings
    } pages[] = {
        {"sculpture parts",
         [&] { aspecs(app); },
         {"aspAct(bricks,0)", "aspAct(plates,0)", "aspAct(wedge plates,0)", "aspAct(slopes and inverted slopes,0)",
          "aspAct(wedge slopes,0)", "aspAct(curved slopes,0)", "aspAct(tiles,0)", "aspAct(snot,0)"},
         "aGenSpecs",
         "change(3023)",
         "Choose at least one part.",
         true},
        {"sculpture colours",
         [&] { cspecs(app); },
         {"cdeact(2)", "cdeact(3)"},
         "pspecs",
         "cchange(15)",
         "Choose at least one color.",
         true},
        {"mosaic parts",
         [&] { partSelectionPage(app, mosaicPartPage(leave, leave)); },
         {"aspActM(1,0)", "aspActM(2,0)"},
         "mosaicGen",
         "changeM(3023)",
         "Choose at least one part.",
         false},
        {"mosaic colours",
         [&] { colorSelectionPage(app, mosaicColorPage(leave, leave)); },
         {"cdeactm(2)", "cdeactm(3)"},
         "mosaicGen",
         "cchangem(15)",
         "Choose at least one color.",
         false},
    };
    // Each page has every group switched off, and then both saving and Return must be refused. The
    // row pointer staying the same shows the page was not rebuilt.
    for (const auto& page : pages) {
      page.open();
      settle();
      for (const char* group : page.deactivate) click(app, group);
      SelectionRow* member = row(app, page.row);
      QVERIFY2(!member->ticked(), page.name);
      const int before = leaves;
      click(app, page.save);
      key(app, Qt::Key_Return);
      QCOMPARE(leaves, before);
      QVERIFY2(row(app, page.row) == member, page.name);  // the same page
      auto* message = find<QLabel>(app, "choiceMessage");
      QVERIFY2(message && message->isVisible(), page.name);
      QCOMPARE(message->text(), QString(page.message));
      clickBox(app, page.row);
      // Ticking one member clears the message at once, before any save.
      QCOMPARE(message->text(), QString());
      click(app, page.save);
      // Standard pages leave for the advanced settings; mosaic pages call their leave callback
      // once.
      if (page.standard) QVERIFY2(find<QWidget>(app, "exitPSpecsG"), page.name);  // the advanced settings
      else QCOMPARE(leaves, before + 1);
    }
  }

  void thePagesFitTheWindowAndTheWheelScrollsTheirList() {
    TempHome home;
    Started s = startProgram(home.path());
    App& app = s.app();
    for (int page = 0; page < 2; ++page) {
      if (page == 0) aspecs(app);
      else cspecs(app);
      settle();
      const char* save = page == 0 ? "aGenSpecs" : "pspecs";
      // Each widget's geometry must lie inside the root window's rectangle, so nothing is cut off.
      for (const char* name : {"title", "frame2", save}) {
        QWidget* w = find(app, name);
        QVERIFY2(w && w->isVisible(), name);
        QVERIFY2(app.root()->rect().contains(w->geometry()), name);
      }
      auto* list = find<ScrollList>(app, "frame2");
      // The wheel target is the list even when the pointer is over the title.
      QCOMPARE(app.wheelTarget(), list);
      // The list must be longer than its view, or the scroll check below could not show movement.
      QVERIFY(list->verticalScrollBar()->maximum() > 0);
      // a turn toward the user scrolls down; at the top a turn away does nothing
      QTest::mouseMove(find(app, "title"));
      // A positive angle delta of 120 is one notch away from the user. At the top of the list it
      // leaves the value at 0, and the negative notch after it must scroll down.
      QWheelEvent up(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, 120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
      QApplication::sendEvent(find(app, "title"), &up);
      QCOMPARE(list->verticalScrollBar()->value(), 0);
      QWheelEvent down(QPointF(5, 5), QPointF(5, 5), {}, QPoint(0, -120), Qt::NoButton, {}, Qt::NoScrollPhase, false);
      QApplication::sendEvent(find(app, "title"), &down);
      QVERIFY(list->verticalScrollBar()->value() > 0);
    }
  }
};

QTEST_MAIN(SelectionPagesTest)
#include "selection_pages_test.moc"

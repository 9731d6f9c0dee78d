// The LDraw find-and-replace page: the pick, the entries, the colour filter, Replace with its
// numbered result file and the texts it shows, and failures that keep the page usable.
#include <fstream>

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "support/ui_support.h"

using namespace kelvaro::uitest;
namespace fs = std::filesystem;

namespace {

// a small car: two 3001 bricks in red and yellow, a 3001 in a comment (no reference) and a part
// whose number merely contains 3001
const char* carText =
    "0 Car\r\n"
    "0 STEP\r\n"
    "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "1 14 0 -24 0 1 0 0 0 1 0 0 0 1 3001.dat\r\n"
    "0 a comment about 3001.dat\r\n"
    "1 4 0 -48 0 1 0 0 0 1 0 0 0 1 13001.dat\r\n";

void type(QLineEdit* field, const QString& text) {
  field->setFocus();
  QTest::keyClicks(field, text);
  settle();
}

QString resultText(App& app) { return find<QLabel>(app, "textfr")->text(); }

int elementLinesWith(const std::string& bytes, const std::string& reference) {
  int n = 0;
  std::size_t at = 0;
  while ((at = bytes.find(reference, at)) != std::string::npos) {
    ++n;
    at += reference.size();
  }
  return n;
}

// A home whose models folder holds the car, and the program started there with the car picked on
// the find-and-replace page.
fs::path writeCar(const TempHome& home) {
  fs::path models = home.path() / "models";
  fs::create_directories(models);
  std::ofstream(models / "car.ldr", std::ios::binary) << carText;
  return models;
}

struct CarOnPage {
  TempHome home;
  fs::path models = writeCar(home);
  Started s = startProgram(home.path());

  CarOnPage() {
    s.dialogs->answers.push_back(QString::fromStdString((models / "car.ldr").string()));
    frLdraw(s.app());
    settle();
  }
};

}  // namespace

class FindReplacePage : public QObject {
  Q_OBJECT

 private slots:
  void aPickedFileGetsItsPartsReplacedIntoTheNextNumberedFile() {
    TempHome home;
    fs::path models = home.path() / "models";
    fs::create_directories(models);
    std::ofstream(models / "car.ldr", std::ios::binary) << carText;
    std::ofstream(models / "car1.ldr") << "someone else's file\n";

    Started s = startProgram(home.path());
    App& app = s.app();
    s.dialogs->answers.push_back(QString::fromStdString((models / "car.ldr").string()));
    typeChar(app, 'F');
    QCOMPARE(s.dialogs->titles.back(), QString("Select LDraw file"));
    QCOMPARE(s.dialogs->filters.back(), QString("LDraw files (*.ldr);;all files (*)"));
    QVERIFY(find(app, "findField"));
    QCOMPARE(s.store().filePathFR.path, (models / "car.ldr").string());
    QCOMPARE(s.store().isp, std::int64_t{0});
    // the colour filter starts off, its entry with it
    QVERIFY(!find<PictureCheck>(app, "checkfr")->ticked());
    QVERIFY(!find<QLineEdit>(app, "findCField")->isEnabled());

    type(find<QLineEdit>(app, "findField"), "3001");
    type(find<QLineEdit>(app, "replaceField"), "3002");
    click(app, "findReplaceH");

    fs::path result = models / "car2.ldr";
    QVERIFY(fs::exists(result));
    QCOMPARE(readFile(models / "car1.ldr"), std::string("someone else's file\n"));
    QCOMPARE(readFile(models / "car.ldr"), std::string(carText));
    std::string bytes = readFile(result);
    QCOMPARE(elementLinesWith(bytes, " 3002.dat"), 2);  // both bricks
    QVERIFY(bytes.find("0 a comment about 3001.dat") != std::string::npos);
    QVERIFY(bytes.find(" 13001.dat") != std::string::npos);
    QCOMPARE(resultText(app),
             QString("Replaced 2 of part 3001 with part 3002. \nYou can continue replacing elements. The resultant "
                     "file is saved as car2.ldr in your \"models\" folder and can be imported to Studio, Mecabricks, "
                     "LDD, and LDraw programs."));

    // a second replacement, by Return, continues on the result file
    find<QLineEdit>(app, "findField")->clear();
    find<QLineEdit>(app, "replaceField")->clear();
    type(find<QLineEdit>(app, "findField"), "13001");
    type(find<QLineEdit>(app, "replaceField"), "3003");
    key(app, Qt::Key_Return);
    QVERIFY(!fs::exists(models / "car3.ldr"));
    bytes = readFile(result);
    QVERIFY(bytes.find(" 3003.dat") != std::string::npos);
    QVERIFY(bytes.find("0 // Kelvaro: 2 of part 3001 replaced with part 3002 at ") <
            bytes.find("0 // Kelvaro: 1 of part 13001 replaced with part 3003 at "));
    QVERIFY(resultText(app).startsWith("Replaced 1 of part 13001 with part 3003. "));
    QVERIFY(resultText(app).contains("saved as car2.ldr in your"));
  }

  void theColourFilterChangesOnlyLinesOfThatColourAndStaysOnForTheNextVisit() {
    CarOnPage page;
    const fs::path& models = page.models;
    Started& s = page.s;
    App& app = s.app();
    auto* color = find<QLineEdit>(app, "findCField");
    QVERIFY(!color->isEnabled());
    click(app, "checkfr");
    QVERIFY(color->isEnabled());
    QVERIFY(find<PictureCheck>(app, "checkfr")->ticked());
    QVERIFY(s.store().doFRColor);
    type(color, "14");
    type(find<QLineEdit>(app, "findField"), "3001");
    type(find<QLineEdit>(app, "replaceField"), "3010");
    click(app, "findReplaceH");
    std::string bytes = readFile(models / "car1.ldr");
    QVERIFY(bytes.find("1 14 0 -24 0 1 0 0 0 1 0 0 0 1 3010.dat") != std::string::npos);
    QVERIFY(bytes.find("1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat") != std::string::npos);
    QVERIFY(resultText(app).startsWith("Replaced 1 of part 3001 with part 3010. "));

    // switched off, the entry keeps its text; a new pick shows the page with the filter as left
    click(app, "checkfr");
    QVERIFY(!color->isEnabled());
    QCOMPARE(color->text(), QString("14"));
    click(app, "checkfr");
    click(app, "back");
    s.dialogs->answers.push_back(QString::fromStdString((models / "car.ldr").string()));
    typeChar(app, 'f');
    QVERIFY(find<QLineEdit>(app, "findCField")->isEnabled());
    QVERIFY(find<PictureCheck>(app, "checkfr")->ticked());
    QVERIFY(s.store().doFRColor);
    // the new pick starts a new chain from the picked model
    type(find<QLineEdit>(app, "findField"), "3001");
    type(find<QLineEdit>(app, "replaceField"), "3010");
    type(find<QLineEdit>(app, "findCField"), "4");
    click(app, "findReplaceH");
    QVERIFY(fs::exists(models / "car2.ldr"));
  }

  void failuresAndRefusalsKeepThePageAndTheChain() {
    TempHome home;
    fs::path models = home.path() / "models";
    fs::create_directories(models);
    std::ofstream(models / "notes.ldr") << "0 only comments\n0 STEP\n";
    Started s = startProgram(home.path());
    App& app = s.app();

    // a cancelled pick changes nothing
    frLdraw(app);
    settle();
    QVERIFY(find(app, "sculptureTileButton"));

    s.dialogs->answers.push_back(QString::fromStdString((models / "notes.ldr").string()));
    frLdraw(app);
    settle();
    click(app, "findReplaceH");
    QCOMPARE(resultText(app),
             QString("Part ID to find must be a part ID on one line of at most 64 characters, such as 3001."));

    type(find<QLineEdit>(app, "findField"), "3001");
    type(find<QLineEdit>(app, "replaceField"), "3002");
    click(app, "findReplaceH");
    QCOMPARE(resultText(app), QString("The replacement failed: \"%1\" has no part line (no line of type 1).\nFor "
                                      "instructions, visit %2/find-and-replace")
                                  .arg(QString::fromStdString((models / "notes.ldr").string()), app.web.site));
    std::string log = readFile(s.program->state->log.path());
    QVERIFY(log.find("\nCould not open file\n") != std::string::npos);
    QVERIFY(log.find("has no part line (no line of type 1)") != std::string::npos);
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(models)) files += e.is_regular_file();
    QCOMPARE(files, std::size_t{1});
    QVERIFY(s.store().frft);

    // the same page works once the file has an element line
    std::ofstream(models / "notes.ldr", std::ios::app) << "1 4 0 0 0 1 0 0 0 1 0 0 0 1 3001.dat\n";
    click(app, "findReplaceH");
    QVERIFY(fs::exists(models / "notes1.ldr"));
    QVERIFY(resultText(app).startsWith("Replaced 1 of part 3001 with part 3002. "));

    click(app, "link");
    QCOMPARE(s.desktop->urls.back(), app.web.colorReference);

    // a folder that cannot be written: the label names the cause, not the user's permissions
    s.dialogs->answers.push_back(QString::fromStdString((models / "notes.ldr").string()));
    frLdraw(app);
    settle();
    type(find<QLineEdit>(app, "findField"), "3001");
    type(find<QLineEdit>(app, "replaceField"), "3002");
    ReadOnlyFolder locked(models);
    if (!locked.locked()) return;
    click(app, "findReplaceH");
    QVERIFY2(resultText(app).startsWith(QString("The replacement failed: cannot create a file in \"%1\": ")
                                            .arg(QString::fromStdString(models.string() + "/"))),
             qPrintable(resultText(app)));
    QVERIFY(!resultText(app).contains("administrator"));
  }

  void textsThatCannotBeReplacedAreRefusedWhereTheyWereTyped() {
    CarOnPage page;
    const fs::path& models = page.models;
    Started& s = page.s;
    App& app = s.app();
    const QString findMessage = "Part ID to find must be a part ID on one line of at most 64 characters, such as 3001.";
    const QString replaceMessage =
        "Replacement part ID must be a part ID on one line of at most 64 characters, such as 3001.";
    const QString colourMessage =
        "Color ID must be a colour code (a whole number of at least 0) or a direct colour such as 0x2FF0000.";
    struct Case {
      QString find, replace, colour;  // a colour: the filter is on
      const char* field;
      QString message;
    };
    QList<Case> cases = {
        {"", "3002", {}, "findField", findMessage},
        {"   ", "3002", {}, "findField", findMessage},
        {"30\n01", "3002", {}, "findField", findMessage},
        {"3001", "", {}, "replaceField", replaceMessage},
        {"3001", "3002\r\n1 4 0 0 0 1 0 0 0 1 0 0 0 1 3003.dat", {}, "replaceField", replaceMessage},
        {QString(5000, 'x'), "3002", {}, "findField", findMessage},
    };
    for (const char* typed : {"", " ", "abc", "1,5", "12abc", "0x10", "nan", "inf", "1e999"})
      cases.push_back({"3001", "3002", typed, "findCField", colourMessage});
    cases.push_back({"3001", "3002", QString(5000, '4'), "findCField", colourMessage});
    cases.push_back({"3001", "3002", QString(5000, 'x'), "findCField", colourMessage});
    for (const Case& c : cases) {
      const bool filter = c.field == QString("findCField");
      if (find<PictureCheck>(app, "checkfr")->ticked() != filter) click(app, "checkfr");
      find<QLineEdit>(app, "findField")->setText(c.find);
      find<QLineEdit>(app, "replaceField")->setText(c.replace);
      find<QLineEdit>(app, "findCField")->setText(c.colour);
      click(app, "findReplaceH");
      auto* field = find<QLineEdit>(app, c.field);
      QVERIFY2(find<QLabel>(app, "textfr") && field, qPrintable(c.find));  // the page stays
      QCOMPARE(resultText(app), c.message);
      QVERIFY(field->property("refused").toBool());
      QCOMPARE(QApplication::focusWidget(), field);
      QCOMPARE(field->selectedText(), field->text());
      QVERIFY(contrastRatio(find<QLabel>(app, "textfr")) >= 4.5);
      QCOMPARE(std::distance(fs::directory_iterator(models), fs::directory_iterator{}), 1);
      QVERIFY(s.store().frft);
    }
    // "-0" is the colour 0; typing again takes the frame away, and a replacement follows
    find<QLineEdit>(app, "findCField")->setFocus();
    QTest::keyClicks(find<QLineEdit>(app, "findCField"), "-0");
    QVERIFY(!find<QLineEdit>(app, "findCField")->property("refused").toBool());
    click(app, "findReplaceH");
    QVERIFY(resultText(app).startsWith("Replaced 0 of part 3001 with part 3002. "));
    QVERIFY(contrastRatio(find<QLabel>(app, "textfr")) < 4.5);  // the result is in the page's white
  }

  // The result row is as tall as its text needs, whatever was shown before: the same refusal or
  // replacement again leaves every widget where it was, and a short text after a long one takes
  // the room back.
  void theResultRowKeepsItsHeightOverRepeatedReplacements() {
    CarOnPage page;
    Started& s = page.s;
    App& app = s.app();
    auto* label = find<QLabel>(app, "textfr");
    auto where = [&] {
      QList<QRect> at;
      for (const char* name : {"title", "findField", "checkfr", "findCField", "textfr", "findReplaceH"}) {
        QWidget* w = find(app, name);
        at << QRect(w->mapTo(app.root(), QPoint(0, 0)), w->size());
      }
      return at;
    };
    QList<QRect> refused;  // the page with the blank search refused
    const struct {
      const char* find;
      const char* replace;
    } rounds[] = {{"", "3002"}, {"3001", "3002"}, {"3002", "3001"}};
    for (const auto& r : rounds) {
      find<QLineEdit>(app, "findField")->setText(r.find);
      find<QLineEdit>(app, "replaceField")->setText(r.replace);
      click(app, "findReplaceH");
      const QList<QRect> first = where();
      for (int k = 0; k < 6; ++k) click(app, "findReplaceH");
      QCOMPARE(where(), first);
      if (refused.isEmpty()) refused = first;
    }
    // a result of many lines, then a short one: back to the room of four lines
    find<QLineEdit>(app, "findField")->setText(QString(64, 'W'));
    click(app, "findReplaceH");
    const int tall = label->height();
    find<QLineEdit>(app, "findField")->setText("3001");
    click(app, "findReplaceH");
    QVERIFY(label->height() < tall);
    find<QLineEdit>(app, "findField")->clear();
    click(app, "findReplaceH");
    QCOMPARE(where(), refused);
  }

  void aLongPartIdWrapsInTheResultInsteadOfRunningOutOfIt() {
    CarOnPage page;
    Started& s = page.s;
    App& app = s.app();
    const QString longId(64, 'W');
    find<QLineEdit>(app, "findField")->setText(longId);
    find<QLineEdit>(app, "replaceField")->setText("3002");
    click(app, "findReplaceH");
    auto* label = find<QLabel>(app, "textfr");
    QVERIFY(label->text().contains(longId));
    // the label is as tall as its wrapped lines and stands inside the window
    QFontMetrics fm(label->font());
    const int lines = fm.horizontalAdvance(longId) / label->width() + 1;
    QVERIFY(lines >= 2);
    QVERIFY2(label->height() >= (lines + 2) * fm.lineSpacing(), qPrintable(QString::number(label->height())));
    const QRect inWindow(label->mapTo(app.root(), QPoint(0, 0)), label->size());
    QVERIFY(app.root()->rect().contains(inWindow));
    QVERIFY(find<QAbstractButton>(app, "findReplaceH")->isVisible());
  }
};

QTEST_MAIN(FindReplacePage)
#include "find_replace_page_test.moc"

// The wall mosaic pages with a scripted engine: the picture page and its dialog, the settings page
// and the preference pages, Generate with the result beside the picture, a width refused where it
// was typed, the failures that return to the settings page with their title and reason, and the
// preferences written after a run.
#include <cerrno>
#include <fstream>
#include <system_error>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <nlohmann/json.hpp>

#include "frontend/selection/selection_pages.h"
#include "support/ui_support.h"

using namespace kelvaro::uitest;
namespace fs = std::filesystem;

namespace {

// A scripted engine: it keeps its argument beside itself, writes a working file of as many element
// lines as "fake-engine.txt" says and reports them with that file's last field: the ratio and the
// wall written ("0.75$40 x 75").
void fakeEngine(const fs::path& home, int elements, const char* last) {
  fakeProgram(home, "KelvaroCore",
              "read count last < \"$here/fake-engine.txt\"\n"
              "out=\"$here/KelvaroWorking01.02.03.ldr\"\n"
              ": > \"$out\"\n"
              "i=0\n"
              "while [ $i -lt $count ]; do echo '1 4 0 0 0 1 0 0 0 1 0 0 0 1 3024.dat' >> \"$out\"; i=$((i+1)); done\n"
              "echo 'Placing parts'\n"
              "echo FINISHED\n"
              "echo \"$out (8965429) $count (8965429) $last\"");
  std::ofstream(home / "fake-engine.txt") << elements << " " << last << "\n";
}

QString title(App& app) { return find<QLabel>(app, "textTM")->text(); }

// from the start page to the settings page with the picture picked in the dialog
void openWith(Started& s, const fs::path& pic) {
  App& app = s.app();
  click(app, "mosaicTileButton");
  s.dialogs->answers.push_back(QString::fromStdString(pic.string()));
  click(app, "mosaicTexture");
}

void generateAndWait(App& app) {
  click(app, "genBM");
  QTRY_VERIFY_WITH_TIMEOUT(find<QLabel>(app, "summary") || find<QAbstractButton>(app, "genBM")->isEnabled(), 20000);
  settle();
}

}  // namespace

class MosaicPages : public QObject {
  Q_OBJECT

 private slots:
  void thePicturePageOpensTheSettingsPageThroughTheDialogOrTheRememberedPicture() {
    TempHome home;
    fs::path pic = redPicture(home.path() / "photos", "cat.png");
    Started s = startProgram(home.path());
    App& app = s.app();
    click(app, "mosaicTileButton");
    QCOMPARE(s.store().isp, std::int64_t{2});
    QCOMPARE(find<QLabel>(app, "title")->text(), QString("Open an image to create your mosiac"));

    // cancelled: the page stays
    click(app, "mosaicTexture");
    QCOMPARE(s.dialogs->titles.back(), QString("Select image for mosaic"));
    QCOMPARE(s.dialogs->filters.back(),
             QString("Image files (*.jpg);;Image files (*.jpeg);;Image files (*.png);;all files (*)"));
    QVERIFY(find(app, "mosaicTexture"));

    // Return with a remembered picture that is gone asks again; one that exists goes straight on
    s.store().filePathM.path = (home.path() / "photos" / "gone.png").string();
    key(app, Qt::Key_Return);
    QCOMPARE(s.dialogs->titles.size(), 2);
    QVERIFY(find(app, "mosaicTexture"));
    s.store().filePathM.path = pic.string();
    key(app, Qt::Key_Return);
    QCOMPARE(s.dialogs->titles.size(), 2);
    QCOMPARE(s.store().mosaicFile, pic.string());
    QCOMPARE(title(app), QString("Wall Mosaic Generation"));
    QCOMPARE(find<QLineEdit>(app, "maxDimFieldM")->text(), QString("40"));
    QVERIFY(find<PictureCheck>(app, "mcolorValidate")->ticked());
    QCOMPARE(find<QAbstractButton>(app, "genBM")->text(), QString("Generate"));
    QVERIFY(find<QAbstractButton>(app, "genBM")->isEnabled());

    click(app, "backSM");
    QVERIFY(find(app, "mosaicTileButton"));
  }

  void aRunPutsTheMosaicBesideThePictureUnderTheNextFreeNameAndKeepsThePreferences() {
    TempHome home;
    fakeEngine(home.path(), 12, "0.75$40 x 75");
    fs::path photos = home.path() / "photos";
    fs::path pic = redPicture(photos, "cat.png");
    std::ofstream(photos / "cat.ldr") << "mine\n";
    std::ofstream(photos / "cat1.ldr") << "mine too\n";
    {
      Started s = startProgram(home.path());
      App& app = s.app();
      openWith(s, pic);
      // a mosaic part switched off on the part page, and the tick off
      click(app, "partButton");
      auto* row = find<SelectionRow>(app, "changeM(3005)");
      QVERIFY(row);
      QTest::mouseClick(row, Qt::LeftButton, Qt::NoModifier, row->boxRect().center());
      settle();
      QVERIFY(!app.catalogs.findPart("3005")->sets.flag(SetId::mosaic));
      click(app, "mosaicGen");
      click(app, "mcolorValidate");
      find<QLineEdit>(app, "maxDimFieldM")->setText(" 40 ");
      generateAndWait(app);
      QVERIFY(find<QLabel>(app, "summary"));
      QCOMPARE(find<QLabel>(app, "summary")->text(),
               QString("Created a mosaic 40 studs wide and 25 bricks tall using 12 parts."));
      QCOMPARE(find<QLabel>(app, "saved")->text(),
               QString("Your mosaic model has been saved to your photos folder as an LDraw (.ldr) file."));
      QVERIFY(fs::is_regular_file(photos / "cat2.ldr"));
      QCOMPARE(readFile(photos / "cat.ldr"), std::string("mine\n"));
      QCOMPARE(readFile(photos / "cat1.ldr"), std::string("mine too\n"));
      QVERIFY(!fs::exists(home.path() / "KelvaroWorking01.02.03.ldr"));

      // what the engine was sent
      auto ep = nlohmann::json::parse(fakeArgument(home.path(), "KelvaroCore"));
      QCOMPARE(ep["mosaic"].get<bool>(), true);
      QCOMPARE(ep["material"].get<bool>(), false);
      QCOMPARE(ep["kvl"].get<bool>(), false);
      QCOMPARE(ep["base_size"].get<int>(), 40);
      QCOMPARE(ep["validate"].get<bool>(), false);
      auto parts = ep["parts"].get<std::vector<std::string>>();
      QVERIFY(std::find(parts.begin(), parts.end(), "3004") != parts.end());
      QVERIFY(std::find(parts.begin(), parts.end(), "3005") == parts.end());

      // Back and Generate again: the next number
      click(app, "back");
      QCOMPARE(title(app), QString("Wall Mosaic Generation"));
      QVERIFY(!find<PictureCheck>(app, "mcolorValidate")->ticked());
      find<QLineEdit>(app, "maxDimFieldM")->setText("40.5");
      generateAndWait(app);
      QVERIFY(fs::is_regular_file(photos / "cat3.ldr"));
      // the wall built is 40 studs wide: the summary says so, not 40.5
      QCOMPARE(find<QLabel>(app, "summary")->text(),
               QString("Created a mosaic 40 studs wide and 25 bricks tall using 12 parts."));
    }
    // the preferences written after the run come back at the next start
    Started again = startProgram(home.path());
    QCOMPARE(again.store().mwidth, Num::real(40.5));
    QCOMPARE(again.store().filePathM.path, pic.string());
    QCOMPARE(again.store().isp, std::int64_t{2});
    QVERIFY(!again.app().catalogs.findPart("3005")->sets.flag(SetId::mosaic));
    QVERIFY(again.app().catalogs.findPart("3004")->sets.flag(SetId::mosaic));
    // the tick is on at every start
    QVERIFY(again.store().colorValidateMosaic);
  }

  void aWidthThatDoesNotReadIsRefusedWhereItWasTypedBeforeTheEngineRuns() {
    TempHome home;
    fakeEngine(home.path(), 12, "0.75$40 x 75");
    fs::path pic = redPicture(home.path() / "photos", "cat.png");
    Started s = startProgram(home.path());
    App& app = s.app();
    openWith(s, pic);
    QStringList typed = {"", " ", "abc", "1,5", "12abc", "0x10", "nan", "inf", "1e999", "-0", "0", "301", "40 studs"};
    typed << QString(5000, '4') << QString(5000, 'w');
    // Generate, Return and the two preference buttons all read the width
    const char* ways[] = {"genBM", "Return", "colButton", "partButton"};
    int k = 0;
    for (const QString& text : typed) {
      auto* width = find<QLineEdit>(app, "maxDimFieldM");
      width->setText(text);
      const char* way = ways[k++ % 4];
      if (way == std::string("Return")) key(app, Qt::Key_Return);
      else click(app, way);
      QVERIFY2(find<QLineEdit>(app, "maxDimFieldM") == width, way);  // the page stays, as it was
      QCOMPARE(title(app), QString("Wall Mosaic Generation"));
      QCOMPARE(find<QLabel>(app, "reasonTM")->text(), QString("Desired width (studs) must be a number from 1 to 300."));
      QVERIFY(contrastRatio(find<QLabel>(app, "reasonTM")) >= 4.5);
      QCOMPARE(width->text(), text);
      QVERIFY(width->property("refused").toBool());
      QCOMPARE(QApplication::focusWidget(), width);
      QCOMPARE(width->selectedText(), text);
      QVERIFY(find<QAbstractButton>(app, "genBM")->isEnabled());
      QCOMPARE(find<QAbstractButton>(app, "genBM")->text(), QString("Generate"));
      QCOMPARE(s.store().mwidth, Num::whole(40));
    }
    QVERIFY(!fs::exists(home.path() / "KelvaroCore.argument"));
    QVERIFY(!s.program->state->doingMosaic);
    // typing takes the frame away; 300 is a width
    auto* width = find<QLineEdit>(app, "maxDimFieldM");
    width->clear();
    QTest::keyClicks(width, "300");
    QVERIFY(!width->property("refused").toBool());
    generateAndWait(app);
    QVERIFY(find<QLabel>(app, "summary"));
  }

  void aPictureInAFolderTheMosaicCannotBeSavedInIsSaidBeforeTheRun() {
    TempHome home;
    fakeEngine(home.path(), 12, "0.75$40 x 75");
    fs::path photos = home.path() / "photos";
    fs::path pic = redPicture(photos, "cat.png");
    Started s = startProgram(home.path());
    App& app = s.app();
    openWith(s, pic);
    // after the pick the picture's folder is a file: no file can be made in it, whoever runs the
    // test (a folder's permissions do not stop the superuser)
    fs::remove_all(photos);
    writeFile(photos, "a file where the folder was\n");
    generateAndWait(app);
    QCOMPARE(title(app), QString("Mosaic generation failed"));
    QCOMPARE(find<QLabel>(app, "reasonTM")->text(),
             QString("The mosaic cannot be saved beside its picture: the folder \"%1/\" does not let files be made in "
                     "it (%2).")
                 .arg(QString::fromStdString(photos.string()),
                      QString::fromStdString(std::generic_category().message(ENOTDIR))));
    QVERIFY(contrastRatio(find<QLabel>(app, "textTM")) >= 4.5);
    QVERIFY(contrastRatio(find<QLabel>(app, "reasonTM")) >= 4.5);
    QVERIFY(!fs::exists(home.path() / "KelvaroCore.argument"));
    QVERIFY(find<QAbstractButton>(app, "genBM")->isEnabled());
    QVERIFY(readFile(s.program->state->log.path()).find("cannot be saved beside its picture") != std::string::npos);
    // a width refused next speaks for itself: the title no longer tells of the failed run
    find<QLineEdit>(app, "maxDimFieldM")->setText("abc");
    click(app, "genBM");
    QCOMPARE(title(app), QString("Wall Mosaic Generation"));
    QCOMPARE(find<QLabel>(app, "reasonTM")->text(), QString("Desired width (studs) must be a number from 1 to 300."));
  }

  // A photo whose download broke off, named as cameras name it, is refused with its name before the
  // engine runs; whole, it goes to the engine as it is.
  void aPictureCutShortIsRefusedWithItsNameBeforeTheRun() {
    TempHome home;
    fakeEngine(home.path(), 12, "0.75$40 x 30");
    const fs::path photo = home.path() / "photos" / "IMG_0001.JPG";
    fs::create_directories(photo.parent_path());
    QImage picture(160, 120, QImage::Format_RGB32);
    for (int y = 0; y < 120; ++y)
      for (int x = 0; x < 160; ++x) picture.setPixel(x, y, qRgb(x, y * 2, (x * y) % 256));
    QVERIFY(picture.save(QString::fromStdString(photo.string()), "JPEG", 95));
    const std::string whole = readFile(photo);
    writeFile(photo, whole.substr(0, whole.size() / 2));
    Started s = startProgram(home.path());
    App& app = s.app();
    openWith(s, photo);
    generateAndWait(app);
    QCOMPARE(title(app), QString("Mosaic generation failed"));
    QCOMPARE(find<QLabel>(app, "reasonTM")->text(),
             QString("The picture \"%1\" cannot be used: the file is damaged or truncated.")
                 .arg(QString::fromStdString(photo.string())));
    QVERIFY(!fs::exists(home.path() / "KelvaroCore.argument"));
    QVERIFY(find<QAbstractButton>(app, "genBM")->isEnabled());

    writeFile(photo, whole);
    generateAndWait(app);
    QVERIFY(find<QLabel>(app, "summary"));
    auto ep = nlohmann::json::parse(fakeArgument(home.path(), "KelvaroCore"));
    QCOMPARE(ep["image"].get<std::string>(), photo.string());
  }

  void aRunThatPlacedNothingOrEndedWithoutAResultFails() {
    TempHome home;
    fakeEngine(home.path(), 0, "0.75$0 x 0");
    fs::path pic = redPicture(home.path() / "photos", "cat.png");
    Started s = startProgram(home.path());
    App& app = s.app();
    openWith(s, pic);
    click(app, "mcolorValidate");  // the tick survives a failed run
    generateAndWait(app);
    QCOMPARE(title(app), QString("Mosaic generation failed: no parts were placed"));
    QVERIFY(!find<PictureCheck>(app, "mcolorValidate")->ticked());
    QVERIFY(!fs::exists(home.path() / "photos" / "cat.ldr"));
    QVERIFY(!fs::exists(home.path() / "KelvaroWorking01.02.03.ldr"));  // a wall of no parts leaves nothing

    // a result line of four fields
    std::ofstream(home.path() / "fake-engine.txt") << "5 0.75 (8965429) extra\n";
    generateAndWait(app);
    QCOMPARE(title(app), QString("Mosaic generation failed"));
    QVERIFY(!fs::exists(home.path() / "photos" / "cat.ldr"));
  }

  void anEngineThatEndsWithItsReasonShowsItUnderTheTitle() {
    TempHome home;
    fakeProgram(home.path(), "KelvaroCore",
                "echo 'Placing parts'\n"
                "echo '2026/12/16 08:41:07 cannot read the picture \"/photos/cat.png\": not a picture' >&2\nexit 1");
    fs::path pic = redPicture(home.path() / "photos", "cat.png");
    Started s = startProgram(home.path());
    App& app = s.app();
    openWith(s, pic);
    generateAndWait(app);
    QCOMPARE(title(app), QString("Mosaic generation failed"));
    QCOMPARE(find<QLabel>(app, "reasonTM")->text(),
             QString("cannot read the picture \"/photos/cat.png\": not a picture"));
    QVERIFY(find<QAbstractButton>(app, "genBM")->isEnabled());
    // the next attempt starts from a clean title
    fakeEngine(home.path(), 3, "1.0$40 x 100");
    generateAndWait(app);
    QVERIFY(find<QLabel>(app, "summary"));
  }

  void thePreferencePagesTakeTheWidthAndTheTickOnTheirWayIn() {
    TempHome home;
    fs::path pic = redPicture(home.path() / "photos", "cat.png");
    Started s = startProgram(home.path());
    App& app = s.app();
    openWith(s, pic);
    find<QLineEdit>(app, "maxDimFieldM")->setText("48");
    click(app, "mcolorValidate");
    click(app, "colButton");
    QVERIFY(find(app, "cchangem(15)"));
    click(app, "mosaicGen");
    QCOMPARE(find<QLineEdit>(app, "maxDimFieldM")->text(), QString("48"));
    QVERIFY(!find<PictureCheck>(app, "mcolorValidate")->ticked());

    // letters in the width keep the settings page, and the tick taken stays taken
    find<QLineEdit>(app, "maxDimFieldM")->setText("forty");
    click(app, "mcolorValidate");
    click(app, "partButton");
    QVERIFY(find(app, "maxDimFieldM"));
    QCOMPARE(s.store().mwidth, Num::whole(48));
    QVERIFY(s.store().colorValidateMosaic);

    // Return on a preference page goes back to the settings page with the remembered picture
    find<QLineEdit>(app, "maxDimFieldM")->setText("30");
    click(app, "partButton");
    QVERIFY(find(app, "changeM(3004)"));
    key(app, Qt::Key_Return);
    QCOMPARE(find<QLineEdit>(app, "maxDimFieldM")->text(), QString("30"));
  }

  void aPreferencesFileThatCannotBeWrittenKeepsTheResultPage() {
    TempHome home;
    // the wall written: 7 x 1.0 x 2.5 = 17.5, so 18 plates of picture and a plate of base under them
    fakeEngine(home.path(), 3, "1.0$7 x 19");
    fs::path pic = redPicture(home.path() / "photos", "sunset");
    // a folder stands where the preferences file would go
    fs::create_directories(home.path() / "kconfigs.txt" / "taken");
    Started s = startProgram(home.path());
    App& app = s.app();
    openWith(s, pic);
    find<QLineEdit>(app, "maxDimFieldM")->setText("7");
    generateAndWait(app);
    QCOMPARE(find<QLabel>(app, "title")->text(), QString("Mosaic generation complete."));
    // a picture name without a point is kept whole; 7 x 1.0 x 2.5 = 17.5 goes to 18 plates
    QVERIFY(fs::is_regular_file(home.path() / "photos" / "sunset.ldr"));
    QCOMPARE(find<QLabel>(app, "summary")->text(),
             QString("Created a mosaic 7 studs wide and 6 1/3 bricks tall using 3 parts."));
    QVERIFY(readFile(s.program->state->log.path()).find("\nCould not write user prefs after the mosaic\n") !=
            std::string::npos);
    key(app, Qt::Key_Return);
    QVERIFY(find(app, "mosaicTileButton"));
  }
};

QTEST_MAIN(MosaicPages)
#include "mosaic_page_test.moc"

// A sculpture from the start page to the saved file, through the real window with the real
// estimator and engine: a small textured OBJ model with its MTL materials, studs up.
#include <regex>

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include "support/ui_support.h"

using namespace kelvaro::uitest;
namespace fs = std::filesystem;

class SculptureRoad : public QObject {
  Q_OBJECT

 private slots:
  // Walks the whole sculpture flow in one pass. The model is copied in and the program started,
  // then the pages are clicked through in order, checking each page's heading before its button is
  // pressed. Each file-dialog answer is queued before the click that opens the dialog. The run
  // waits for the real estimator and engine, then compares the saved file with the working file.
  void aTexturedModelBecomesASavedLDrawFile() {
    TempHome home;
    // the bundled default model, in a folder of its own
    fs::path models = home.path() / "models";
    fs::create_directories(models);
    // The material file and its image are copied beside the OBJ, so the OBJ's relative references
    // to them resolve in the new folder.
    for (const char* f : {"kelvaro-default.obj", "kelvaro-default.mtl", "kelvaro-default.png"})
      fs::copy_file(home.path() / "default" / f, models / f);
    fs::path saved = home.path() / "saved" / "my model.ldr";
    // The save folder must exist before the save dialog's queued answer points into it.
    fs::create_directories(saved.parent_path());

    Started s = startProgram(home.path());
    App& app = s.app();
    QCOMPARE(find<QAbstractButton>(app, "sculptureTileButton")->text(), QString("Generate Sculptures"));
    click(app, "sculptureTileButton");
    QCOMPARE(find<QLabel>(app, "fileTypeText")->text(), QString("Select a 3D model file type to load"));

    // Queued before the fileOBJ click, so the file dialog that click opens receives this path.
    s.dialogs->answers.push_back(QString::fromStdString((models / "kelvaro-default.obj").string()));
    click(app, "fileOBJ");
    QCOMPARE(find<QAbstractButton>(app, "mtlimage")->text(),
             QString("Automatically use colors and textures specified in .mtl file"));
    click(app, "mtlimage");
    QCOMPARE(find<QLabel>(app, "heading")->text(), QString("Choose a generation style"));
    click(app, "suSpecs");
    QCOMPARE(find<QLabel>(app, "title")->text(), QString("Studs-up Generation Options"));
    auto* size = find<QLineEdit>(app, "maxDimField");
    QCOMPARE(size->text(), QString("30"));
    // Lowering the size from the default 30 to 16 keeps the real generation short, matching the
    // "few seconds" estimate checked below.
    size->setText("16");
    click(app, "genB");
    // The real estimator runs as a separate program, so the estimate page may take up to a minute
    // to appear.
    QTRY_VERIFY_WITH_TIMEOUT(find<QLabel>(app, "estimate"), 60000);
    QCOMPARE(find<QLabel>(app, "estimate")->text(),
             QString("With current settings, the sculpture will take a few seconds to generate."));
    QVERIFY(find<QAbstractButton>(app, "genButton")->isEnabled());

    click(app, "genButton");
    QTRY_VERIFY_WITH_TIMEOUT(find<QLabel>(app, "text"), 120000);
    QCOMPARE(find<QLabel>(app, "text")->text(), QString("Generation complete."));
    QCOMPARE(find<QAbstractButton>(app, "save")->text(), QString("Save model"));
    QString summary = find<QLabel>(app, "finalText")->text();
    QVERIFY2(summary.startsWith("Created a model with dimensions"), qPrintable(summary));
    QVERIFY(summary.contains("\nTime elapsed: "));
    // The working file is read before saving, so the saved bytes can be compared with it and its
    // removal checked.
    std::string working = s.program->state->tempFileName;
    std::string bytes = readFile(working);
    QVERIFY(!bytes.empty());

    // the generation log holds every line shown, the result line last
    std::string logText;
    for (const auto& e : fs::directory_iterator(home.path() / "Logs"))
      if (e.path().filename().string().rfind("Kelvaro Log ", 0) == 0) logText = readFile(e.path());
    QVERIFY(logText.rfind("Preparing...\nLaunching sculpture engine\n", 0) == 0);
    QVERIFY(logText.find("\nFINISHED\n" + working + " (8965429) ") != std::string::npos);

    s.dialogs->answers.push_back(QString::fromStdString(saved.string()));
    click(app, "save");
    // The suggested save name is the loaded model's stem, without folder or extension.
    QCOMPARE(s.dialogs->suggestions.back(), QString("kelvaro-default"));
    QCOMPARE(find<QLabel>(app, "text")->text(), QString("Your model has been saved."));
    QVERIFY(!find(app, "save"));
    QVERIFY(!fs::exists(working));
    QCOMPARE(readFile(saved), bytes);
    QCOMPARE(find<QLabel>(app, "text3")->text(),
             QString("Your model has been saved as an LDraw (.ldr) file.\nLDraw files can be imported into Studio, "
                     "MecaBricks, LDD, and LDraw programs."));

    // a complete model: its element lines are the count the engine reported
    std::size_t elements = 0;
    std::istringstream in(bytes);
    // In LDraw, a line starting with "1 " places one part. partsPlaced is a string, so the count
    // is compared as text.
    for (std::string line; std::getline(in, line);) elements += line.rfind("1 ", 0) == 0;
    QCOMPARE(std::to_string(elements), s.program->state->partsPlaced);
    // A model this size yields well over 50 parts, so a near-empty output fails here.
    QVERIFY(elements > 50);
  }
};

QTEST_MAIN(SculptureRoad)
#include "sculpture_e2e_test.moc"

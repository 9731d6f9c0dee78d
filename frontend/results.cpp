// The result of a generation: the engine run started from the generation page, the result page
// with its generation log, the fatal-error page with its Matrix Log, and saving the model.
#include <QApplication>
#include <fstream>

#include "frontend/core/file_ops.h"
#include "frontend/core/runs.h"
#include "frontend/engine_run.h"
#include "frontend/page_parts.h"
#include "frontend/pages.h"

namespace kelvaro::frontend {

namespace fs = std::filesystem;

namespace {

constexpr const char* fatalColour = "#78000c";  // the fatal page's text

// the lines shown during the run go into a log file, and the run's text is emptied
bool writeRunLog(App& app, const fs::path& file) {
  // Swapping empties the shared log text even when the write fails, so the next run's lines start
  // from nothing.
  std::string text;
  text.swap(app.state.logText);
  FileStatus st = writeFileSafely(file, text);
  return st.ok();
}

WrapButton* bigButton(App& app, const QString& name, const QString& text, std::function<void()> action) {
  // Every large button here is size 37, 13 characters wide and 2 lines high.
  return actionButton(app, name, text, 37, 13, 2, std::move(action));
}

void fatalPage(App& app, std::exception_ptr failure) {
  // The failure goes to the interface log; the run's shown lines then go to a Matrix Log, the two
  // files the text asks the user to attach.
  app.writeError("Posted sculpture generation fatal error", failure);
  pageFrame(app, {}, {}, 1);
  QString text = "\n\nA fatal error occured during generation.\n"
                 "Please help to improve Kelvaro by reporting this error to " +
                 app.web.supportMail +
                 ".\n"
                 "If you do so, please attach the most recent Interface Log and Matrix Log files in the Logs folder. "
                 "Press n to access this folder.\n"
                 "Additionally, please attach your .obj or .stl file and, if applicable, the associated .mtl file and "
                 "any image textures.\n\n";
  QLabel* l = makeLabel(text, app.font(20, FontStyle::plain), fatalColour, colour::page, app.layout.ww - 40);
  l->setObjectName("fatal");
  place(app.grid(), l, 1, 0);
  place(app.grid(), bigButton(app, "startPage", "Back to start", [&app] { startPage(app); }), 2, 0);
  if (!writeRunLog(app, matrixLogPath(app.state.folders.logs, Clock::now())))
    app.writeError("Failed to write to log following fatal sculpture generation error");
}

void fatalPage(App& app, const std::string& reason) {
  // A plain reason is wrapped as a runtime_error so that it is logged the same way.
  fatalPage(app, std::make_exception_ptr(std::runtime_error(reason)));
}

// The result page. `engineMessage`: the engine ended with its reason, which is `finalText`; the
// page is the unsuccessful one, without a save note.
void postGen(App& app, bool engineMessage = false) {
  Store& s = app.store;
  const FrontState& r = app.state;
  pageFrame(app, {1, 1}, {1, 1, 1, 1, 1, 1}, 2);
  const Layout& L = app.layout;
  // Success needs no engine message, a non-empty parts field and a final text without "may be too
  // small"; parts placed together with that phrase still give the unsuccessful page.
  bool success = !engineMessage && !r.partsPlaced.empty() && r.finalText.find("may be too small") == std::string::npos;
  QLabel* title = makeLabel(success ? "Generation complete." : "Generation unsuccessful.", app.font(36), colour::white,
                            colour::page);
  title->setObjectName("text");
  place(app.grid(), title, 1, 0, Place().span(2));
  if (success) {
    // Return does what the page's one big button does: save on success, the start page otherwise.
    place(app.grid(), bigButton(app, "save", "Save model", [&app] { saveModel(app); }), 4, 0, Place().span(2));
    app.bindKey("Return", [&app] { saveModel(app); });
  } else {
    place(app.grid(), bigButton(app, "startPage", "Back to start", [&app] { startPage(app); }), 4, 0,
          Place().span(2));
    app.bindKey("Return", [&app] { startPage(app); });
  }
  QLabel* text = makeLabel(QString::fromStdString(r.finalText), app.font(18), colour::white, colour::page, L.px(650));
  text->setObjectName("finalText");
  place(app.grid(), text, 2, 0, Place().span(2));
  // There is no save note for an engine message or for a final text starting with "G"; the label
  // is still placed so that saveModel can find "text3".
  QString noteText = engineMessage || (!r.finalText.empty() && r.finalText[0] == 'G')
                         ? QString()
                         : "Your model will be saved as an LDraw (.ldr) file.\nLDraw files can be imported into Studio, "
                           "MecaBricks, LDD, and LDraw programs.";
  QLabel* note = makeLabel(noteText, app.font(18), colour::white, colour::page, L.px(650));
  note->setObjectName("text3");
  place(app.grid(), note, 5, 0, Place().span(2));
  // An empty row 3 label that saveModel removes after a save.
  QLabel* empty = makeLabel("", app.font(18), colour::white, colour::page);
  empty->setObjectName("text4");
  place(app.grid(), empty, 3, 0, Place().span(2));

  std::function<void()> back;
  // Back returns to the settings the run came from: the terrain sculptor in landscape mode, else
  // the SNOT or studs-up settings.
  if (s.doLandscape) back = [&app] { terrainSculptor(app); };
  else if (s.doSNOT) back = [&app] { snotSpecs(app); };
  else back = [&app] { suSpecs(app); };
  backButton(app, "back", back);

  // Written only once the page is built, and a failed write is only logged.
  if (!writeRunLog(app, generationLogPath(app.state.folders.logs, Clock::now())))
    app.writeError("Failed to write to model generation log file");
  app.root()->activateWindow();
  app.root()->setFocus();
}

// the working file named by the result line: an existing LDraw file in the asset folder
bool isWorkingFile(App& app, const std::string& path) {
  std::error_code ec;
  fs::path p(path);
  // Only an existing .ldr whose resolved folder is the asset folder itself passes; a file in a
  // subfolder of it is refused.
  if (p.extension() != ".ldr" || !fs::is_regular_file(p, ec)) return false;
  fs::path folder = fs::weakly_canonical(p, ec).parent_path();
  return folder == fs::weakly_canonical(app.state.folders.assets, ec);
}

}  // namespace

void lastResort(App& app, std::exception_ptr failure) {
  // The failure is logged here and again by fatalPage, which then shows the fatal page.
  app.writeError("A failure reached the event loop", failure);
  fatalPage(app, failure);
}

void kelvaroHandler(App& app) {
  // one run at a time: a second Generate before the first has begun does nothing
  if (app.child()) return;
  // Back and Generate are found by object name and disabled; one missing from the page is skipped.
  for (const char* name : {"backButton", "genButton"})
    if (auto* b = pageWidget<QAbstractButton>(app, name)) b->setEnabled(false);
  halvernd(app, false,
           {[&app](const std::string& line) {
              std::vector<std::string> fields = splitResult(line);
              // An empty line counts as 0 fields in the message; any line that does not split into
              // exactly 3 fields is fatal.
              if (line.empty() || fields.size() != 3) {
                return fatalPage(app, "the engine's result line has " + std::to_string(line.empty() ? 0 : fields.size()) +
                                          " fields: \"" + line + "\"");
              }
              // The path is checked before it is kept, since saveModel later moves that file.
              if (!isWorkingFile(app, fields[0]))
                return fatalPage(app, "the engine's result names no LDraw file in the asset folder: \"" + fields[0] + "\"");
              FrontState& r = app.state;
              r.tempFileName = fields[0];
              r.partsPlaced = fields[1];
              r.finalText = fields[2];
              // Dollar signs in the final text become line breaks: "Done$5 parts" shows as two
              // lines.
              for (char& c : r.finalText)
                if (c == '$') c = '\n';
              postGen(app);
            },
            [&app](const std::string& reason) { fatalPage(app, reason); },
            // the engine's own reason: the user's to mend, so the page says it
            [&app](const std::string& reason) {
              FrontState& r = app.state;
              // An engine reason clears the file and parts fields, so postGen's success test fails
              // and no save is offered.
              r.tempFileName.clear();
              r.partsPlaced.clear();
              r.finalText = reason;
              postGen(app, true);
            }});
}

void saveModel(App& app) {
  Store& s = app.store;
  FrontState& r = app.state;
  // The name runs to the first point: "cat.v2.obj" gives "cat"; an empty name becomes "sculpture",
  // and KVVS adds " restructured.ldr".
  std::string name = s.fileName3D.substr(0, s.fileName3D.find('.'));
  if (name.empty()) name = "sculpture";
  if (s.fileFormat == "kvvs") name += " restructured.ldr";
  QString target = app.dialogs.saveFile(app.root(), "Save model", QString::fromStdString(name), "LDraw files (*.ldr)", "ldr");
  // An empty target leaves the page and the working file as they were.
  if (target.isEmpty()) return;
  app.root()->activateWindow();
  app.root()->setFocus();
  // The working file from the result line is moved to the chosen target.
  FileStatus st = moveReplacing(r.tempFileName, target.toStdString());
  if (!st.ok()) {
    // nothing is lost: the working file stays and so does the button
    app.writeError("Failed to save the model", std::make_exception_ptr(std::runtime_error(st.error)));
    if (auto* t = pageWidget<QLabel>(app, "text3"))
      t->setText(QString("The model could not be saved: %1\nIt is still in the asset folder; try another place.")
                     .arg(QString::fromStdString(st.error)));
    return;
  }
  // The page turns into its saved state: Save and the empty label leave the grid before
  // deleteLater, and Back to start takes Save's row 4 with Return bound to it.
  if (auto* b = pageWidget<QWidget>(app, "save")) {
    app.grid()->removeWidget(b);
    b->deleteLater();
  }
  if (auto* t = pageWidget<QLabel>(app, "text3"))
    t->setText("Your model has been saved as an LDraw (.ldr) file.\nLDraw files can be imported into Studio, MecaBricks, "
               "LDD, and LDraw programs.");
  if (auto* t = pageWidget<QWidget>(app, "text4")) {
    app.grid()->removeWidget(t);
    t->deleteLater();
  }
  if (auto* t = pageWidget<QLabel>(app, "text")) t->setText("Your model has been saved.");
  app.bindKey("Return", [&app] { startPage(app); });
  place(app.grid(), bigButton(app, "startPage", "Back to start", [&app] { startPage(app); }), 4, 0, Place().span(2));
}

}  // namespace kelvaro::frontend

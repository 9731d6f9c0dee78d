// The result of a generation: the engine run started from the generation page, the result page
// with its generation log, the fatal-error page with its Matrix Log, and saving the model. What
// the pages say and where they lead is the core's result flow (result_flow.h).
#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>

#include "frontend/core/file_ops.h"
#include "frontend/core/result_flow.h"
#include "frontend/core/runs.h"
#include "frontend/pages.h"
#include "frontend/shell/engine_run.h"
#include "frontend/shell/page_parts.h"

namespace kelvaro::frontend {

namespace fs = std::filesystem;

namespace {

// the lines shown during the run go into a log file, and the run's text is emptied
bool writeRunLog(App& app, const fs::path& file) {
  std::string text;
  text.swap(app.state.logText);
  FileStatus st = writeFileSafely(file, text);
  return st.ok();
}

WrapButton* bigButton(App& app, const QString& name, const QString& text, std::function<void()> action) {
  return actionButton(app, name, text, 37, 13, 2, std::move(action));
}

void fatalPage(App& app, std::exception_ptr failure) {
  app.writeError("Posted sculpture generation fatal error", failure);
  pageFrame(app, {}, {}, 1);
  QString text =
      "\n\nA fatal error occured during generation.\n"
      "Please help to improve Kelvaro by reporting this error to " +
      app.web.supportMail +
      ".\n"
      "If you do so, please attach the most recent Interface Log and Matrix Log files in the Logs folder. "
      "Press n to access this folder.\n"
      "Additionally, please attach your .obj or .stl file and, if applicable, the associated .mtl file and "
      "any image textures.\n\n";
  QLabel* l = makeLabel(text, app.font(20, FontStyle::plain), colour::failure, colour::page, app.layout.ww - 40);
  l->setObjectName("fatal");
  place(app.grid(), l, 1, 0);
  place(app.grid(), bigButton(app, "startPage", "Back to start", [&app] { app.goHome(); }), 2, 0);
  if (!writeRunLog(app, matrixLogPath(app.state.folders.logs, Clock::now())))
    app.writeError("Failed to write to log following fatal sculpture generation error");
}

void fatalPage(App& app, const std::string& reason) {
  fatalPage(app, std::make_exception_ptr(std::runtime_error(reason)));
}

// The result page's texts that saving changes, and its Save button.
struct ResultWidgets {
  QPointer<QLabel> title, note, gap;
  QPointer<WrapButton> save;
};

void saveModel(App& app, ResultWidgets& w);

// The result page. `engineReason`: the engine ended with its reason, which is `finalText`; the
// page is the unsuccessful one, without a save note.
void postGen(App& app, bool engineReason = false) {
  const ResultPage result = resultPage(app.state, engineReason);
  auto w = std::make_shared<ResultWidgets>();
  pageFrame(app, {1, 1}, {1, 1, 1, 1, 1, 1}, 2);
  const Layout& L = app.layout;
  w->title = makeLabel(QString::fromStdString(result.title), app.font(36), colour::white, colour::page);
  w->title->setObjectName("text");
  place(app.grid(), w->title, 1, 0, Place().span(2));
  if (result.success) {
    w->save = bigButton(app, "save", "Save model", [&app, w] { saveModel(app, *w); });
    place(app.grid(), w->save, 4, 0, Place().span(2));
    app.bindKey("Return", [&app, w] { saveModel(app, *w); });
  } else {
    place(app.grid(), bigButton(app, "startPage", "Back to start", [&app] { app.goHome(); }), 4, 0, Place().span(2));
    app.bindKey("Return", [&app] { app.goHome(); });
  }
  QLabel* text =
      makeLabel(QString::fromStdString(result.summary), app.font(18), colour::white, colour::page, L.px(650));
  text->setObjectName("finalText");
  place(app.grid(), text, 2, 0, Place().span(2));
  w->note = makeLabel(QString::fromStdString(result.note), app.font(18), colour::white, colour::page, L.px(650));
  w->note->setObjectName("text3");
  place(app.grid(), w->note, 5, 0, Place().span(2));
  w->gap = makeLabel("", app.font(18), colour::white, colour::page);
  w->gap->setObjectName("text4");
  place(app.grid(), w->gap, 3, 0, Place().span(2));

  RunBack back = resultBack(app.store);
  backButton(app, "back", [&app, back] { showRunBack(app, back); });

  if (!writeRunLog(app, generationLogPath(app.state.folders.logs, Clock::now())))
    app.writeError("Failed to write to model generation log file");
  app.root()->activateWindow();
  app.root()->setFocus();
}

// Saving moves the working file to the picked name. Nothing is lost when that fails: the working
// file stays, and so does the button.
void saveModel(App& app, ResultWidgets& w) {
  QString target = app.dialogs.saveFile(app.root(), "Save model", QString::fromStdString(suggestedSaveName(app.store)),
                                        "LDraw files (*.ldr)", "ldr");
  if (target.isEmpty()) return;
  app.root()->activateWindow();
  app.root()->setFocus();
  FileStatus st = moveReplacing(app.state.tempFileName, target.toStdString());
  if (!st.ok()) {
    app.writeError("Failed to save the model", std::make_exception_ptr(std::runtime_error(st.error)));
    if (w.note) w.note->setText(QString::fromStdString(saveFailedNote(st.error)));
    return;
  }
  for (QWidget* gone : {static_cast<QWidget*>(w.save), static_cast<QWidget*>(w.gap)}) {
    if (!gone) continue;
    app.grid()->removeWidget(gone);
    gone->deleteLater();
  }
  if (w.note) w.note->setText(savedNote);
  if (w.title) w.title->setText(savedTitle);
  app.bindKey("Return", [&app] { app.goHome(); });
  place(app.grid(), bigButton(app, "startPage", "Back to start", [&app] { app.goHome(); }), 4, 0, Place().span(2));
}

}  // namespace

void lastResort(App& app, std::exception_ptr failure) {
  app.writeError("A failure reached the event loop", failure);
  fatalPage(app, failure);
}

void runEngine(App& app, QPointer<QPlainTextEdit> output) {
  EngineRunCallbacks callbacks{[&app](const std::string& line) {
                                 if (std::optional<std::string> fatal = takeResultLine(app.state, line))
                                   return fatalPage(app, *fatal);
                                 postGen(app);
                               },
                               [&app](const std::string& reason) { fatalPage(app, reason); },
                               // the engine's own reason: the user's to mend, so the page says it
                               [&app](const std::string& reason) {
                                 takeEngineReason(app.state, reason);
                                 postGen(app, true);
                               }};
  // each line shown in the box at once, the event loop going on between lines
  callbacks.shown = [output](const QString& line) {
    if (!output) return;
    output->appendPlainText(line);
    output->verticalScrollBar()->setValue(output->verticalScrollBar()->maximum());
    output->viewport()->repaint();
  };
  halvernd(app, false, std::move(callbacks));
}

}  // namespace kelvaro::frontend

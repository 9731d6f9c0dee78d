// The generation page: one estimator run and the sentence it gives, "Go back" and "Generate",
// and the box the engine's lines go to. An estimate that fails means the model cannot be read.
#include <QApplication>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>

#include "frontend/core/file_ops.h"
#include "frontend/core/json_text.h"
#include "frontend/core/prefs.h"
#include "frontend/core/result_flow.h"
#include "frontend/core/runs.h"
#include "frontend/pages.h"
#include "frontend/shell/child_run.h"
#include "frontend/shell/page_parts.h"

namespace kelvaro::frontend {

namespace {

constexpr const char* generateFace = "#efefef";  // the Generate button

void genPageGrid(App& app) { pageFrame(app, {1, 1}, {1, 1, 1, 4, 2}, 2); }

WrapButton* goBack(App& app, std::function<void()> action) {
  return actionButton(app, "backButton", "Go back", 36, 9, 1, std::move(action));
}

// A notice instead of the generation page: what went wrong, the reason under it when there is one
// the user can act on, and the way back to where it can be mended.
void estimateNotice(App& app, const char* name, const QString& text, const std::string& reason,
                    std::function<void()> back) {
  genPageGrid(app);
  QLabel* l = makeLabel(text, app.font(20), colour::failure, colour::page);
  l->setObjectName(name);
  place(app.grid(), l, 1, 0, Place().span(2));
  int buttonRow = 2;
  if (!reason.empty()) {
    QLabel* why =
        makeLabel(QString::fromStdString(reason), app.font(16), colour::white, colour::page, app.layout.px(1100));
    why->setObjectName(QString(name) + "Reason");
    place(app.grid(), why, 2, 0, Place().span(2).stick(Stick::top));
    buttonRow = 3;
  }
  place(app.grid(), goBack(app, back), buttonRow, 0, Place().span(2).stick(Stick::top));
  app.bindKey("Return", std::move(back));
}

// The estimate failed on the model: it cannot be read, or gives nothing to build. Back to the
// choice of the model file.
void unreadableNotice(App& app, const std::string& reason) {
  estimateNotice(app, "unreadable",
                 "Your 3D model file is unreadable.\nPlease try selecting a different file or re-exporting your model "
                 "from a program like Blender.",
                 reason, [&app] { sculptFileType(app); });
}

// The estimate failed on the size the settings give the model. Back to those settings.
void unbuildableNotice(App& app, const std::string& reason) {
  RunBack back = generationBack(app.store);
  estimateNotice(app, "unbuildable",
                 "Your model cannot be built at this size.\nPlease go back and choose another size or scale.", reason,
                 [&app, back] { showRunBack(app, back); });
}

void estimateFailed(App& app, const EstimatorFailure& failure) {
  if (failure.whose == EstimatorFailure::Whose::settings) return unbuildableNotice(app, failure.reason);
  unreadableNotice(app, failure.reason);
}

// The page's buttons, off while the engine runs, and the box its lines go to.
struct GenerationPage {
  QPointer<QPlainTextEdit> output;
  QPointer<WrapButton> back, generate;
};

// Generate: one engine run, its lines in the box, its end on the result or the fatal page
void generateModel(App& app, const std::shared_ptr<GenerationPage>& page) {
  // one run at a time: a second Generate before the first has begun does nothing
  if (app.child()) return;
  for (QAbstractButton* b : {static_cast<QAbstractButton*>(page->back), static_cast<QAbstractButton*>(page->generate)})
    if (b) b->setEnabled(false);
  QPointer<QPlainTextEdit> output = page->output;
  runEngine(app, output);
}

void buildGenPage(App& app) {
  Store& s = app.store;
  auto page = std::make_shared<GenerationPage>();
  genPageGrid(app);
  auto* out = new QPlainTextEdit;
  out->setObjectName("outputB");
  out->setReadOnly(true);
  out->setFont(app.font(15, FontStyle::plain));
  QFontMetrics fm(out->font());
  out->setFixedSize(95 * fm.averageCharWidth() + 24, 18 * fm.lineSpacing() + 12);
  out->setFocusPolicy(Qt::NoFocus);
  place(app.grid(), out, 3, 0, Place().span(2).stick(Stick::bottom));
  page->output = out;
  app.setWheelTarget(out);

  QLabel* sentence =
      makeLabel(QString::fromStdString(estimateSentence(s.timeSecs)), app.font(24), colour::white, colour::page);
  sentence->setObjectName("estimate");
  place(app.grid(), sentence, 1, 0, Place().span(2).stick(Stick::top));

  RunBack back = generationBack(s);
  page->back = goBack(app, [&app, back] { showRunBack(app, back); });
  place(app.grid(), page->back, 2, 0, Place().stick(Stick::top));
  page->generate = actionButton(
      app, "genButton", "Generate", 36, 9, 1, [&app, page] { generateModel(app, page); }, generateFace);
  place(app.grid(), page->generate, 2, 1, Place().stick(Stick::top));
  app.bindKey("Return", [&app, page] { generateModel(app, page); });

  try {
    prefsWrite(app.state.folders.assets, s, app.catalogs);
  } catch (...) {
    // the preferences are not the model: the page stays usable
    app.writeError("Could not write user prefs");
  }
  app.root()->setFocus();
}

}  // namespace

void showRunBack(App& app, RunBack back) {
  switch (back) {
    case RunBack::terrain: return terrainSculptor(app);
    case RunBack::snotSettings: return snotSpecs(app);
    case RunBack::studsUpSettings: return suSpecs(app);
  }
}

void genPage(App& app) {
  Store& s = app.store;
  if (s.fileFormat == "kvvs") {
    app.clearPage();
    s.timeSecs = 10;
    return buildGenPage(app);
  }
  // one estimator run; the settings page shows "Loading..." meanwhile
  if (app.child()) return;
  FrontState& state = app.state;
  // a preferences file the estimate needs goes when its handlers go, whatever happens
  auto files = std::make_shared<TemporaryFiles>();
  std::string error;
  std::optional<std::string> argument =
      preferencesArgument(jsonText(estimatorPrefs(s, app.catalogs)), state.folders.assets, files->paths, error);
  if (!argument) return unreadableNotice(app, error);
  app.writeError("\n\n\nStarting estimation: " + s.filePath + "\n\n");
  auto* child =
      new ChildRun(QString::fromStdString((state.folders.assets / "KelvaroEstimator").string()),
                   QString::fromStdString(*argument), QString::fromStdString(state.log.path().string()), &app);
  app.setChild(child);
  auto estimate = std::make_shared<std::optional<Estimate>>();
  auto gotLine = std::make_shared<bool>(false);
  child->onLine = [child, estimate, gotLine](const QByteArray& line) {
    if (*gotLine) return;
    *gotLine = true;
    *estimate = readEstimateLine(line.toStdString());
    child->stopReading();
  };
  child->onEnd = [&app, child, estimate, files](const ChildEnd& end) {
    app.releaseChild(child);
    files->removeAll();
    if (!*estimate) return estimateFailed(app, estimatorFailure(end.errorTail));
    app.writeError("\nEnd estimation\n\n");
    app.store.timeEst = (*estimate)->clock;
    app.store.timeSecs = frontSeconds(**estimate);
    buildGenPage(app);
  };
  child->onStartFailure = [&app, child, files](const QString& reason) {
    app.releaseChild(child);
    files->removeAll();
    unreadableNotice(app, "KelvaroEstimator cannot be started: " + reason.toStdString());
  };
  child->start();
}

}  // namespace kelvaro::frontend

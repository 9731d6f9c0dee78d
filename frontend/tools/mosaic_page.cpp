// The wall mosaic: the picture page, the settings page with the width and the way to the mosaic
// part and colour pages, Generate (one engine run in mosaic mode, its result moved beside the
// picture under the next free name) and the result page. The sizes, names and checks are the
// mosaic logic's (mosaic.h, and mosaic_fields.h for the store); a failed run returns to the
// settings page with the reason as its title.
#include <stdexcept>

#include <QPointer>
#include <QVBoxLayout>

#include "frontend/core/prefs.h"
#include "frontend/core/wizard_routes.h"
#include "frontend/pages.h"
#include "frontend/selection/selection_pages.h"
#include "frontend/shell/engine_run.h"
#include "frontend/shell/page_parts.h"
#include "frontend/tools/core/mosaic_fields.h"

namespace kelvaro::frontend {

namespace {

// the widgets of the settings page that Generate and the preference buttons read or change
struct MosaicWidgets {
  QPointer<QLabel> title;
  QPointer<QLabel> message;  // under the title: a refused width, or why the last run failed
  QPointer<QLineEdit> width;
  QPointer<PictureCheck> validate;
  QPointer<QAbstractButton> generate, back, colors, parts;
};

// `failureTitle`: the title of the failure that brought the user back; `reason`: what the user
// can do about it (the engine's own one-line reason, or where the finished model is), shown
// under the title
void mosaicGen(App& app, const std::string& failureTitle = {}, const std::string& reason = {});
void mosaicTexture(App& app);

void mosaicGenShortcut(App& app) {
  if (takeRememberedMosaicPicture(app.store)) return mosaicGen(app);
  mosaicTexture(app);
}

void mosaicTexture(App& app) {
  QString path = app.dialogs.openFile(app.root(), "Select image for mosaic",
                                      "Image files (*.jpg);;Image files (*.jpeg);;Image files (*.png);;all files (*)");
  if (path.isEmpty()) return;
  app.root()->activateWindow();
  app.root()->setFocus();
  takeMosaicPicture(app.store, path.toStdString());
  mosaicGen(app);
}

bool ticked(const MosaicWidgets& w) { return w.validate && w.validate->ticked(); }
std::string widthText(const MosaicWidgets& w) { return w.width ? w.width->text().toStdString() : std::string(); }

constexpr const char* mosaicTitle = "Wall Mosaic Generation";

// a width that does not read stays on the page: its message under the title (which no longer
// speaks of an earlier failed run), the entry framed with its text selected
void refuseWidth(const MosaicWidgets& w, const std::string& message) {
  if (w.title && w.title->text() != mosaicTitle) {
    w.title->setText(mosaicTitle);
    QPalette p = w.title->palette();
    p.setColor(QPalette::WindowText, QColor(colour::white));
    w.title->setPalette(p);
  }
  if (w.width) refuseField(w.message, w.width, message);
}

// the tick and the width taken before a preference page opens; a width that does not read keeps
// the settings page on screen
bool takeValues(App& app, const MosaicWidgets& w) {
  std::string refusal = takeMosaicSettings(app.store, ticked(w), widthText(w));
  if (refusal.empty()) return true;
  refuseWidth(w, refusal);
  return false;
}

void mspecSend(App& app, const MosaicWidgets& w) {
  if (!takeValues(app, w)) return;
  colorSelectionPage(app, mosaicColorPage([](App& a) { mosaicGen(a); }, mosaicGenShortcut));
}

void aspecsMSend(App& app, const MosaicWidgets& w) {
  if (!takeValues(app, w)) return;
  partSelectionPage(app, mosaicPartPage([](App& a) { mosaicGen(a); }, mosaicGenShortcut));
}

void mosaicFailed(App& app, const std::string& title, const std::string& cause, const std::string& reason = {}) {
  app.writeError(mosaicFailedTitle, std::make_exception_ptr(std::runtime_error(cause)));
  app.state.doingMosaic = false;
  mosaicGen(app, title, reason);
}

void postGenM(App& app, const MosaicOutcome& outcome) {
  const Layout& L = app.layout;
  pageFrame(app, {1}, {1, 1, 1, 1, 1, 1}, 1);
  QGridLayout* g = app.grid();
  backButton(app, "back", [&app] { mosaicGen(app); });
  QLabel* title = makeLabel("Mosaic generation complete.", app.font(36), colour::white, colour::page);
  title->setObjectName("title");
  place(g, title, 1, 0);
  QLabel* summary =
      makeLabel(QString::fromStdString(outcome.summary), app.font(18), colour::white, colour::page, L.px(650));
  summary->setObjectName("summary");
  place(g, summary, 2, 0);
  QLabel* saved = makeLabel(QString::fromStdString(outcome.savedText), app.font(24), colour::white, colour::page, 650);
  saved->setObjectName("saved");
  place(g, saved, 3, 0);
  QLabel* note = makeLabel("LDraw files can be imported into Studio, MecaBricks, LDD, and LDraw programs.",
                           app.font(18), colour::white, colour::page, 650);
  place(g, note, 4, 0);
  place(g, actionButton(app, "startPage", "Back to start", 37, 13, 2, [&app] { app.goHome(); }), 5, 0);
  app.bindKey("Return", [&app] { app.goHome(); });
  // the mosaic is saved already: preferences that cannot be written cost a log entry only
  try {
    prefsWrite(app.state.folders.assets, app.store, app.catalogs);
  } catch (const std::exception&) {
    app.writeError("Could not write user prefs after the mosaic", std::current_exception());
  }
  app.root()->activateWindow();
  app.root()->setFocus();
}

void kelvaroMosaic(App& app, const MosaicWidgets& w) {
  if (w.generate && !w.generate->isEnabled()) return;
  auto start = startMosaic(app.store, ticked(w), widthText(w));
  if (auto* refusal = std::get_if<MosaicRefusal>(&start)) return refuseWidth(w, refusal->message);
  app.state.doingMosaic = true;
  if (w.generate) w.generate->setText("Loading...");
  for (const QPointer<QAbstractButton>& b : {w.generate, w.back, w.colors, w.parts})
    if (b) b->setEnabled(false);
  app.root()->repaint();

  if (auto* failure = std::get_if<MosaicFailure>(&start))
    return mosaicFailed(app, failure->title, failure->cause, failure->reason);
  MosaicPictureNames picture = std::get<MosaicRunStart>(start).picture;
  halvernd(app, true,
           {[&app, picture](const std::string& line) {
              MosaicOutcome outcome = finishMosaic(line, picture, app.state.folders.assets);
              if (!outcome.ok) return mosaicFailed(app, outcome.title, outcome.cause, outcome.reason);
              app.state.doingMosaic = false;
              postGenM(app, outcome);
            },
            [&app](const std::string& reason) { mosaicFailed(app, mosaicFailedTitle, reason); },
            // the engine's own reason (an unreadable picture, a full disk): the user's to mend
            [&app](const std::string& reason) { mosaicFailed(app, mosaicFailedTitle, reason, reason); }});
}

// a white panel with the width's label and entry
QLineEdit* widthPanel(App& app, int row) {
  const Layout& L = app.layout;
  QLineEdit* entry = toolEntry(app, "maxDimFieldM", app.store.mwidth.text());
  place(app.grid(), labelledPanel(app, 0.34, "Desired width (studs): ", {entry}, L.px(15), true, L.px(4)), row, 0,
        Place().span(2));
  return entry;
}

void mosaicGen(App& app, const std::string& failureTitle, const std::string& reason) {
  Store& s = app.store;
  const Layout& L = app.layout;
  pageFrame(app, {1}, {1, 1, 1, 1, 1, 1, 1}, 2);
  QGridLayout* g = app.grid();
  auto w = std::make_shared<MosaicWidgets>();

  w->back = backButton(app, "backSM", [&app] { app.goHome(); });
  w->title = makeLabel(failureTitle.empty() ? QString(mosaicTitle) : QString::fromStdString(failureTitle), app.font(43),
                       failureTitle.empty() ? colour::white : colour::failure, colour::page, L.px(1200));
  w->title->setObjectName("textTM");
  w->message = fieldMessageLabel(app, "reasonTM", 17, L.px(1200));
  w->message->setText(QString::fromStdString(reason));
  // the title, and under it the line that says what went wrong, however many lines that takes
  auto* heading = new QWidget;
  fillBackground(heading, colour::page);
  auto* column = new QVBoxLayout(heading);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(w->title, 0, Qt::AlignHCenter);
  column->addWidget(w->message, 0, Qt::AlignHCenter);
  place(g, heading, 1, 0, Place().span(2));

  w->width = widthPanel(app, 2);
  w->colors = actionButton(app, "colButton", "Color preferences", 24, 19, 1, [&app, w] { mspecSend(app, *w); });
  place(g, w->colors, 3, 0, Place().span(2));
  w->parts = actionButton(app, "partButton", "Part preferences", 24, 19, 1, [&app, w] { aspecsMSend(app, *w); });
  place(g, w->parts, 4, 0, Place().span(2));

  // "Use parts in available colors only", ticked as the store says
  QWidget* row = nullptr;
  w->validate = tickRow(app, row, "mcolorValidate", "Use parts in available colors only", s.colorValidateMosaic,
                        colour::white, colour::page, L.px(10), Qt::AlignCenter);
  place(g, row, 5, 0, Place().span(2));

  w->generate = actionButton(app, "genBM", "Generate", 37, 13, 1, [&app, w] { kelvaroMosaic(app, *w); });
  place(g, w->generate, 6, 0, Place().span(2).pady(0, L.px(15)));
  app.bindKey("Return", [&app, w] { kelvaroMosaic(app, *w); });
  app.root()->setFocus();
}

}  // namespace

void mosaicImage(App& app) {
  const Layout& L = app.layout;
  rememberTool(app.store, Tool::mosaic);
  passiveKeys(app, {"F", "f", "k"});
  pageFrame(app, {1}, {2, 1, 2, 1}, 1);
  QGridLayout* g = app.grid();
  backButton(app, "back", [&app] { app.goHome(); });
  QLabel* title = makeLabel("Open an image to create your mosiac", app.font(37), colour::white, colour::page);
  title->setObjectName("title");
  place(g, title, 1, 0);
  place(g, actionButton(app, "mosaicTexture", "Choose image", 37, 13, 2, [&app] { mosaicTexture(app); }), 2, 0);
  QLabel* note = makeLabel(
      "This program will create a mosaic in the form of a wall of stacked plates and bricks. To create a flat mosaic, "
      "please use the mosaic feature built into Studio.",
      app.font(21), colour::white, colour::page, L.px(900));
  note->setObjectName("note");
  place(g, note, 3, 0, Place().pady(0, L.px(20)));
  app.bindKey("Return", [&app] { mosaicGenShortcut(app); });
  app.root()->setFocus();
}

}  // namespace kelvaro::frontend

// LDraw find and replace: the pick of a file, the page with its three entries and the colour
// filter, and Replace, which runs one replacement of the chain and shows its outcome. The work
// itself is `findReplace` of the tool's logic, and the page's rules over the store are in
// find_replace_fields.h; a failure's real cause goes to the interface log.
#include <algorithm>
#include <stdexcept>

#include <QFontMetrics>
#include <QPointer>

#include "frontend/core/wizard_routes.h"
#include "frontend/pages.h"
#include "frontend/shell/page_parts.h"
#include "frontend/tools/core/find_replace_fields.h"

namespace kelvaro::frontend {

namespace {

constexpr const char* linkColour = "#0000ff";  // "Guide", a link to the colour reference

// the page's widgets that its actions read or change
struct FrWidgets {
  QPointer<QLineEdit> find, replace, color;
  QPointer<QLabel> result;
  QPointer<PictureCheck> box;
};

// a white panel holding a label and its widgets beside it, in the middle
void panel(App& app, int row, int col, double widthFraction, const QString& text,
           std::initializer_list<QWidget*> widgets) {
  const Layout& L = app.layout;
  place(app.grid(), labelledPanel(app, widthFraction, text, widgets, L.px(15), true, L.px(12)), row, col);
}

// the colour filter on or off; the colour entry keeps its text while disabled
void checkfr(App& app, const FrWidgets& w) {
  bool on = toggleColourFilter(app.store);
  if (w.color) setEntryEnabled(w.color, on);
  if (w.box) w.box->setTicked(on);
}

// the result label keeps room for four lines and grows with a longer text (and shrinks back with a
// shorter one); a refusal is said in the refusal's colour
void showResult(QLabel* label, const QString& text, const char* colour = colour::white) {
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, QColor(colour));
  label->setPalette(p);
  label->setText(text);
  QFontMetrics fm(label->font());
  // the text's own height: a label's height for its width is never below its minimum height,
  // which the last text set
  label->setMinimumHeight(0);
  label->setMaximumHeight(QWIDGETSIZE_MAX);
  int room = std::max(4 * fm.lineSpacing(), label->heightForWidth(label->width()));
  label->setFixedHeight(room + fm.lineSpacing() / 2);
}

std::string textOf(const QPointer<QLineEdit>& e) { return e ? e->text().toStdString() : std::string(); }

QLineEdit* entryOf(const FrWidgets& w, FrField field) {
  switch (field) {
    case FrField::find: return w.find;
    case FrField::replace: return w.replace;
    case FrField::color: return w.color;
  }
  return nullptr;
}

void findReplaceH(App& app, const FrWidgets& w) {
  for (QLineEdit* e : {w.find.data(), w.replace.data(), w.color.data()})
    if (e) setEntryRefused(e, false);
  FindReplaceOutcome out = replaceFromPage(app.store, {textOf(w.find), textOf(w.replace), textOf(w.color)},
                                           localStampNow(), (app.web.site + "/find-and-replace").toStdString());
  if (out.status == FindReplaceOutcome::Status::refused) {
    // the text is refused where it was typed: its message in the result row, the entry framed
    if (w.result) showResult(w.result, QString::fromStdString(out.label), colour::refusal);
    if (QLineEdit* e = entryOf(w, out.refusedField)) refuseField(nullptr, e, out.label);
    return;
  }
  if (out.status == FindReplaceOutcome::Status::failed)
    app.writeError(frLogTitle, std::make_exception_ptr(std::runtime_error(out.cause)));
  if (w.result) showResult(w.result, QString::fromStdString(out.label));
}

void frPage(App& app) {
  Store& s = app.store;
  const Layout& L = app.layout;
  // the start page's Return opens the terrain sculptor after find and replace, as it always has
  rememberTool(s, Tool::terrain);
  pageFrame(app, {1, 1}, {2, 1, 2, 1}, 2);
  QGridLayout* g = app.grid();
  auto w = std::make_shared<FrWidgets>();

  backButton(app, "back", [&app] { app.goHome(); });
  QLabel* title = makeLabel("Find and Replace", app.font(43), colour::white, colour::page);
  title->setObjectName("title");
  place(g, title, 1, 0, Place().span(2));

  w->find = toolEntry(app, "findField");
  panel(app, 2, 0, 0.37, "Part ID to find:", {w->find});
  w->replace = toolEntry(app, "replaceField");
  panel(app, 2, 1, 0.37, "Replacement part ID:", {w->replace});

  w->box = new PictureCheck(app.pictures.boxE2, app.pictures.boxC2);
  w->box->setObjectName("checkfr");
  QObject::connect(w->box, &QAbstractButton::clicked, w->box, [&app, w] { checkfr(app, *w); });
  panel(app, 3, 0, 0.23, "Specific color only", {w->box});

  w->color = toolEntry(app, "findCField");
  setEntryEnabled(w->color, false);
  // "Guide": blue text on white, opens the LDraw colour reference
  auto* guide = new WrapButton("Guide", app.font(15), 11, 1, 0, linkColour, colour::white);
  guide->setObjectName("link");
  QObject::connect(guide, &QAbstractButton::clicked, guide, [&app] { app.link(); });
  panel(app, 4, 0, 0.37, "Color ID:", {w->color, guide});

  w->result = makeLabel("", app.font(22), colour::white, colour::page, L.px(900));
  w->result->setObjectName("textfr");
  w->result->setFixedWidth(L.px(900));
  showResult(w->result, "\n\n\n");
  place(g, w->result, 5, 0, Place().span(2));

  auto* replace = actionButton(app, "findReplaceH", "Replace", 37, 11, 1, [&app, w] { findReplaceH(app, *w); });
  place(g, replace, 6, 0, Place().span(2));
  QLabel* advice =
      makeLabel("It is recommended that you only replace elements with identical dimensions and connectivity.",
                app.font(20), colour::white, colour::page, L.px(900));
  advice->setObjectName("advice");
  place(g, advice, 7, 0, Place().span(2).pady(L.px(10)));

  app.bindKey("Return", [&app, w] { findReplaceH(app, *w); });
  // a filter that was on stays on, with its entry enabled
  if (s.doFRColor) {
    s.doFRColor = false;
    checkfr(app, *w);
  }
  app.root()->setFocus();
}

}  // namespace

void frLdraw(App& app) {
  QString path = app.dialogs.openFile(app.root(), "Select LDraw file", "LDraw files (*.ldr);;all files (*)");
  if (path.isEmpty()) return;
  app.root()->activateWindow();
  pickLdrawFile(app.store, path.toStdString());
  passiveKeys(app, {"F", "f", "k"});
  frPage(app);
}

}  // namespace kelvaro::frontend

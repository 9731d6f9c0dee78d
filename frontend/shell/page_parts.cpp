/*
 * Assembles recurring page pieces from the kit's widgets and the App's grid, fonts, pictures and
 * key bindings. pageFrame resets the page and grid, applies stretch weights in order from row and
 * column 0, and grids the header, making it only once. Buttons defer their actions, check rows
 * toggle themselves, and refused fields get a message, a red frame and the focus.
 */
#include "frontend/shell/page_parts.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTimer>

namespace kelvaro::frontend {

void pageFrame(App& app, std::initializer_list<int> columnWeights, std::initializer_list<int> rowWeights,
               int headerSpan) {
  app.clearPage();
  app.resetGrid();
  QGridLayout* g = app.grid();
  int k = 0;
  for (int w : columnWeights) g->setColumnStretch(k++, w);
  k = 0;
  for (int w : rowWeights) g->setRowStretch(k++, w);
  // The header is built once and gridded again on every page.
  if (!app.headerMade()) app.makeHeader();
  app.gridHeader(headerSpan);
}

WrapButton* actionButton(App& app, const QString& name, const QString& text, double size, int widthChars,
                         int heightLines, std::function<void()> action, const QString& bg, int wrapLength) {
  auto* b = new WrapButton(text, app.font(size), widthChars, heightLines,
                           wrapLength < 0 ? app.layout.px(250) : wrapLength, colour::black, bg);
  b->setObjectName(name);
  QObject::connect(b, &QAbstractButton::clicked, b,
                   [action = std::move(action)] { QTimer::singleShot(0, qApp, action); });
  return b;
}

WrapButton* backButton(App& app, const QString& name, std::function<void()> action, const QString& bg,
                       const QString& text) {
  WrapButton* b = actionButton(app, name, text, 28, 13, 2, std::move(action), bg);
  place(app.grid(), b, 0, 0, Place().stick(Stick::top | Stick::left).padx(app.layout.px(20)).pady(app.layout.px(40)));
  // Raised over sibling widgets, so the button is not covered by others it overlaps in row 0.
  b->raise();
  return b;
}

QWidget* labelledPanel(App& app, double widthFraction, const QString& text, std::initializer_list<QWidget*> widgets,
                       int margin, bool centred, int spacing) {
  const Layout& L = app.layout;
  auto* panel = new QWidget;
  fillBackground(panel, colour::white);
  // Example: widthFraction 0.5 with L.ww of 1000 gives a panel 500 wide.
  panel->setFixedSize(static_cast<int>(widthFraction * L.ww), static_cast<int>(0.07 * L.hh));
  auto* line = new QHBoxLayout(panel);
  line->setContentsMargins(margin, 0, margin, 0);
  if (spacing >= 0) line->setSpacing(spacing);
  // Centred: stretch on both sides keeps label and widgets together in the middle; otherwise one
  // stretch between them pushes the widgets to the right.
  if (centred) {
    line->addStretch(1);
    line->addWidget(makeLabel(text, app.font(19), colour::black, colour::white));
  } else {
    line->addWidget(makeLabel(text, app.font(19), colour::black, colour::white, 0, Qt::AlignLeft | Qt::AlignVCenter));
    line->addStretch(1);
  }
  for (QWidget* w : widgets) line->addWidget(w);
  if (centred) line->addStretch(1);
  return panel;
}

PictureCheck* tickRow(App& app, QWidget*& row, const QString& name, const QString& text, bool ticked, const QString& fg,
                      const QString& bg, int spacing, Qt::Alignment textAlign) {
  row = new QWidget;
  fillBackground(row, bg);
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(spacing);
  auto* box = new PictureCheck(app.pictures.boxE2, app.pictures.boxC2);
  box->setObjectName(name);
  box->setTicked(ticked);
  // The box toggles itself on click; the label beside it is not a button.
  QObject::connect(box, &QAbstractButton::clicked, box, [box] { box->setTicked(!box->ticked()); });
  line->addWidget(box);
  line->addWidget(makeLabel(text, app.font(14), fg, bg, 0, textAlign));
  return box;
}

QLabel* fieldMessageLabel(App& app, const QString& name, double size, int width) {
  QLabel* l = makeLabel("", app.font(size), colour::refusal, colour::page);
  l->setObjectName(name);
  // Word wrap together with a fixed width makes the message wrap at `width`.
  l->setWordWrap(true);
  l->setFixedWidth(width);
  return l;
}

void refuseField(QLabel* where, QLineEdit* field, const std::string& message) {
  // A null label is allowed: the field is still framed, focused and selected.
  if (where) where->setText(QString::fromStdString(message));
  setEntryRefused(field, true);
  field->setFocus();
  field->selectAll();
}

QLineEdit* toolEntry(App& app, const char* name, const std::string& text) {
  QLineEdit* e = makeEntry(QString::fromStdString(text), app.font(15, FontStyle::plain), 10);
  e->setObjectName(name);
  return e;
}

void passiveKeys(App& app, std::initializer_list<const char*> keys) {
  // Each key gets an empty action.
  for (const char* k : keys) app.bindKey(k, [] {});
}

}  // namespace kelvaro::frontend

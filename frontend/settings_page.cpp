// The generation settings page: the part preset, the model's size, hollowing with the support
// grid, the rotation and downward studs. Its boxes write the store at once; its text fields are
// read into the store whenever the page is left.
#include <QApplication>
#include <array>
#include <string_view>
#include <variant>

#include "frontend/core/field_ranges.h"
#include "frontend/core/number_forms.h"
#include "frontend/page_parts.h"
#include "frontend/pages.h"

namespace kelvaro::frontend {

namespace {

const char* presetLabels[8] = {"", "All elements", "1x1 plates only", "Plates only", "Bricks & plates only",
                               "Standard slopes", "All slopes", "Wedge plates"};

QString markName(int row) { return QString("stud%1").arg(row); }

void setMark(App& app, const QString& name, bool on) {
  if (auto* c = pageWidget<PictureCheck>(app, name)) c->setTicked(on);
}
bool marked(App& app, const QString& name) {
  auto* c = pageWidget<PictureCheck>(app, name);
  return c && c->ticked();
}
void enableField(App& app, const char* name, bool on) {
  if (auto* f = pageWidget<QLineEdit>(app, name)) setEntryEnabled(f, on);
}
void setField(App& app, const char* name, const QString& text) {
  if (auto* f = pageWidget<QLineEdit>(app, name)) f->setText(text);
}

// removes the marks of the preset rows 1 to 7 but the one to keep
void destroyStudCheck(App& app, int keep) {
  for (int r = 1; r <= 7; ++r)
    if (r != keep) setMark(app, markName(r), false);
}

void checkf(App& app, int n);

void allElementsReset(App& app, int n) {
  if (auto* g1 = pageWidget<QLabel>(app, "g1")) {
    g1->setText(presetLabels[1]);
    g1->setFont(app.font(15, FontStyle::plain));
  }
  app.store.doneAspec = false;
  setMark(app, markName(1), false);
  checkf(app, n);
}

void checkf(App& app, int n) {
  Store& s = app.store;
  if (s.doneAspec) return allElementsReset(app, n);
  if (n != s.pgenerationPreset) {
    destroyStudCheck(app, n);
    setMark(app, markName(n), true);
    s.pgenerationPreset = n;
    s.doneAspec = false;
  } else if (!app.checksSetUp) {
    setMark(app, markName(n), true);
  }
}

void check1f(App& app) {
  Store& s = app.store;
  if (!app.checksSetUp) {
    if (s.pgenerationPreset == 1 || s.doneAspec) {
      if (s.doneAspec) s.pgenerationPreset = 1;
      setMark(app, markName(1), true);
    }
    return;
  }
  if (s.pgenerationPreset != 1 && !s.doneAspec) {
    destroyStudCheck(app, 1);
    setMark(app, markName(1), true);
    s.pgenerationPreset = 1;
  }
}

void check9f(App& app) {
  Store& s = app.store;
  if (marked(app, "stud9")) {
    setMark(app, "stud9", false);
    enableField(app, "gridSizeField", false);
    s.doSupportGrid = false;
  } else if (s.doVoid) {
    setMark(app, "stud9", true);
    enableField(app, "gridSizeField", true);
    setField(app, "gridSizeField", QString::number(s.supportGrid));
    s.doSupportGrid = true;
  }
}

void check8f(App& app) {
  Store& s = app.store;
  if (marked(app, "stud8")) {
    setMark(app, "stud8", false);
    enableField(app, "wallThicknessField", false);
    enableField(app, "floorThicknessField", false);
    s.doVoid = false;
    if (marked(app, "stud9")) check9f(app);
  } else {
    setMark(app, "stud8", true);
    enableField(app, "wallThicknessField", true);
    enableField(app, "floorThicknessField", true);
    setField(app, "wallThicknessField", QString::number(s.voidX));
    setField(app, "floorThicknessField", QString::number(s.voidY));
    s.doVoid = true;
    if (marked(app, "stud9")) {
      setMark(app, "stud9", false);
      check9f(app);
    }
  }
}

void check20f(App& app) {
  Store& s = app.store;
  s.doUpsideDown = s.doUpsideDown ? 0 : 1;
  setMark(app, "stud20", s.doUpsideDown);
}

// a white (or grey) strip under an option row
void strip(App& app, int row, int col, double widthFraction, int left, const char* colour) {
  auto* w = new QWidget;
  fillBackground(w, colour);
  w->setFixedSize(static_cast<int>(widthFraction * app.layout.ww), static_cast<int>(0.05 * app.layout.hh));
  place(app.grid(), w, row, col, Place().stick(Stick::left).padx(left, 0));
}

PictureCheck* box(App& app, const QString& name, const QPixmap& tick, int row, int col, int left,
                  std::function<void()> toggle) {
  auto* c = new PictureCheck(app.pictures.boxE2, tick);
  c->setObjectName(name);
  QObject::connect(c, &QAbstractButton::clicked, c, [toggle = std::move(toggle)] { toggle(); });
  place(app.grid(), c, row, col, Place().stick(Stick::left).padx(left, 0));
  return c;
}

QLabel* rowLabel(App& app, const QString& text, int row, int col, int left, const char* bg, double size = 15,
                 FontStyle style = FontStyle::plain) {
  QLabel* l = makeLabel(text, app.font(size, style), colour::black, bg, 0, Qt::AlignLeft | Qt::AlignVCenter);
  place(app.grid(), l, row, col, Place().stick(Stick::left).padx(left, 0));
  return l;
}

QLineEdit* field(App& app, const char* name, int row, int col, int left, int chars = 6) {
  QLineEdit* e = makeEntry("", app.font(15, FontStyle::plain), chars);
  e->setObjectName(name);
  place(app.grid(), e, row, col, Place().stick(Stick::left).padx(left, 0));
  return e;
}

void specsBack(App& app);
void aspecsExit(App& app);
void sendOff(App& app);

}  // namespace

namespace {

// The page's typed fields in the order they are read: the widget, the name messages give it, the
// numbers it takes (the engine's limits), the store variable, and what text that is no number
// gives. The size is rounded; a size below 5 is raised on Proceed only.
struct TypedField {
  const char* widget;
  const char* label;
  FieldRange range;
  std::variant<std::int64_t Store::*, Num Store::*> target;
  double fallback;
};

const TypedField typedFields[] = {
    {"maxDimField", "Length (studs)", {NumberKind::roundedDecimal, 1, 10000}, &Store::desiredMaxDimension, 30},
    {"wallThicknessField", "Wall thickness (studs)", {NumberKind::whole, 0, engineWholeMax}, &Store::voidX, 3},
    {"floorThicknessField", "Floor thickness (plates)", {NumberKind::whole, 0, engineWholeMax}, &Store::voidY, 3},
    {"gridSizeField", "Grid interval (studs)", {NumberKind::whole, 1, engineWholeMax}, &Store::supportGrid, 8},
    {"rotXField", "The rotation about x (degrees)", {NumberKind::decimal, -noBound, noBound}, &Store::rxM, 0},
    {"rotYField", "The rotation about y (degrees)", {NumberKind::decimal, -noBound, noBound}, &Store::ryM, 0},
    {"rotZField", "The rotation about z (degrees)", {NumberKind::decimal, -noBound, noBound}, &Store::rzM, 0},
};

// the size field's row says "Height (studs)" in maximum height mode, and so do its messages
std::string labelOf(const Store& s, const TypedField& f) {
  if (std::string_view(f.widget) == "maxDimField" && s.maxHeightMode) return "Height (studs)";
  return f.label;
}

void store(Store& s, const TypedField& f, double v) {
  std::visit(
      [&](auto member) {
        auto& target = s.*member;
        if constexpr (std::is_same_v<std::decay_t<decltype(target)>, Num>) target = Num::real(v);
        else target = static_cast<std::int64_t>(v);
      },
      f.target);
}

}  // namespace

// Reads the seven fields into the store, each on its own: text that is no number gives the
// field's default. A number the engine would refuse in a field that is on stops the reading
// with its message on the page; in a field that is off it is left unread.
bool getTextPrefs(App& app) {
  Store& s = app.store;
  auto* message = pageWidget<QLabel>(app, "fieldMessage");
  if (message) message->clear();
  for (const TypedField& f : typedFields) {
    auto* field = pageWidget<QLineEdit>(app, f.widget);
    if (!field) continue;
    setEntryRefused(field, false);
    TypedNumber typed = readTypedNumber(field->text().toStdString(), f.range);
    switch (typed.status) {
      case TypedNumber::Status::value: store(s, f, typed.value); break;
      case TypedNumber::Status::notNumber: store(s, f, f.fallback); break;
      case TypedNumber::Status::outOfRange:
        if (!field->isEnabled()) break;
        refuseField(message, field, rangeMessage(labelOf(s, f), f.range));
        return false;
    }
  }
  return true;
}

void genSpecs(App& app) {
  Store& s = app.store;
  app.checksSetUp = false;
  pageFrame(app, {1, 1}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, 2);
  const Layout& L = app.layout;
  QGridLayout* g = app.grid();
  g->setColumnMinimumWidth(0, L.px(750));
  g->setColumnMinimumWidth(1, L.px(675));

  QLabel* title = makeLabel(s.doSNOT ? "SNOT Generation Options" : "Studs-up Generation Options", app.font(36),
                            colour::white, colour::page);
  title->setObjectName("title");
  place(g, title, 1, 0, Place().span(2));

  for (int r = 2; r <= 8; ++r) strip(app, r, 0, 0.28, L.px(200), colour::white);
  for (int r : {2, 3, 6, 8}) strip(app, r, 1, 0.28, 0, colour::white);
  if (s.doSNOT) strip(app, 9, 1, 0.28, 0, colour::white);
  for (int r : {4, 5, 7}) strip(app, r, 1, 0.26, 30, colour::strip);

  // preset rows 1 to 7 in rows 2 to 8 of the first column
  for (int n = 1; n <= 7; ++n) {
    box(app, markName(n), app.pictures.boxS2, n + 1, 0, L.px(220), [&app, n] {
      if (n == 1) check1f(app);
      else checkf(app, n);
    });
    bool custom = n == 1 && s.doneAspec;
    QLabel* l = rowLabel(app, custom ? "Custom selection" : presetLabels[n], n + 1, 0, L.px(280), colour::white, 15,
                         custom ? FontStyle::bold : FontStyle::plain);
    if (n == 1) l->setObjectName("g1");
  }

  // options in the second column
  rowLabel(app, s.maxHeightMode ? "Height (studs)" : "Length (studs)", 2, 1, L.px(10), colour::white);
  QLineEdit* size = field(app, "maxDimField", 2, 1, L.px(316));
  rowLabel(app, "Hollow interior", 3, 1, L.px(10), colour::white);
  box(app, "stud8", app.pictures.boxC2, 3, 1, L.px(316), [&app] { check8f(app); });
  rowLabel(app, "Wall thickness (studs)", 4, 1, L.px(55), colour::strip);
  setEntryEnabled(field(app, "wallThicknessField", 4, 1, L.px(316)), false);
  rowLabel(app, "Floor thickness (plates)", 5, 1, L.px(55), colour::strip);
  setEntryEnabled(field(app, "floorThicknessField", 5, 1, L.px(316)), false);
  rowLabel(app, "Generate support grid", 6, 1, L.px(10), colour::white);
  box(app, "stud9", app.pictures.boxC2, 6, 1, L.px(316), [&app] { check9f(app); });
  rowLabel(app, "Grid interval (studs)", 7, 1, L.px(55), colour::strip);
  setEntryEnabled(field(app, "gridSizeField", 7, 1, L.px(316)), false);
  rowLabel(app, "Rotate\n(deg. x,y,z)", 8, 1, L.px(10), colour::white, 11);
  field(app, "rotXField", 8, 1, L.px(80), 7);
  field(app, "rotYField", 8, 1, L.px(150), 7);
  field(app, "rotZField", 8, 1, L.px(220), 7);
  if (s.doSNOT) {
    rowLabel(app, "Generate downward-facing studs", 9, 1, L.px(10), colour::white);
    box(app, "stud20", app.pictures.boxC2, 9, 1, L.px(316), [&app] { check20f(app); });
  }
  setEntryEnabled(size, !s.objScale);

  // a refused value's message, in the empty row above the buttons
  place(g, fieldMessageLabel(app, "fieldMessage", 17, L.px(1200)), 10, 0, Place().span(2));

  auto* adv = actionButton(app, "advB", "Advanced", 22, 10, 1, [&app] { aspecsExit(app); });
  place(g, adv, 11, 0, Place().stick(Stick::left).padx(L.px(200), 0));
  auto* proceed = actionButton(app, "genB", "Proceed", 37, 13, 1, [&app] { generate(app); });
  place(g, proceed, 11, 1, Place().stick(Stick::right).padx(0, L.px(250)));
  backButton(app, "backSM", [&app] { specsBack(app); });
  app.bindKey("Return", [&app] { generate(app); });

  // the marks of the stored choices
  if (s.pgenerationPreset == 1 || s.doneAspec)
    check1f(app);
  else if (s.pgenerationPreset >= 2 && s.pgenerationPreset <= 7) checkf(app, static_cast<int>(s.pgenerationPreset));
  if (s.doSNOT && s.doUpsideDown) setMark(app, "stud20", true);
  if (s.doSupportGrid && s.doVoid) {
    setMark(app, "stud9", true);
    enableField(app, "gridSizeField", true);
  } else {
    s.doSupportGrid = false;
    enableField(app, "gridSizeField", false);
  }
  if (s.doVoid) check8f(app);

  app.checksSetUp = true;
  setField(app, "maxDimField", QString::number(s.desiredMaxDimension));
  setField(app, "rotXField", QString::fromStdString(s.rxM.text()));
  setField(app, "rotYField", QString::fromStdString(s.ryM.text()));
  setField(app, "rotZField", QString::fromStdString(s.rzM.text()));
  setField(app, "wallThicknessField", QString::number(s.voidX));
  setField(app, "floorThicknessField", QString::number(s.voidY));
  setField(app, "gridSizeField", QString::number(s.supportGrid));
  app.root()->setFocus();
}

void generate(App& app) {
  Store& s = app.store;
  // one estimate at a time: a second Proceed while one runs does nothing
  if (app.child()) return;
  if (!s.doLandscape) {
    if (!getTextPrefs(app)) return;
    s.desiredMaxDimension = std::max<std::int64_t>(5, s.desiredMaxDimension);
  }
  // while the estimate runs the page is as during an engine run: its controls off, Return idle
  app.bindKey("Return", [] {});
  app.setPageEnabled(false);
  if (auto* b = pageWidget<WrapButton>(app, "genB")) b->setText("Loading...");
  app.root()->repaint();
  sendOff(app);
}

namespace {

void sendOff(App& app) {
  Store& s = app.store;
  s.voidZ = s.voidX;
  // the preset row's code for the part list, and the row of 1x1 plates alone
  static const int codes[8] = {3, 0, -1, 1, 2, 3, 5, 4};
  std::int64_t row = s.pgenerationPreset;
  if (row >= 0 && row <= 7) {
    if (codes[row] >= 0) s.generationPreset = codes[row];
    s.do1x1Only = row == 2;
  } else {
    s.do1x1Only = false;
  }
  genPage(app);
}

void aspecsExit(App& app) {
  if (getTextPrefs(app)) pspecs(app);
}

void specsBack(App& app) {
  if (getTextPrefs(app)) snotMode(app);
}

}  // namespace

}  // namespace kelvaro::frontend

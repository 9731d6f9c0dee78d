// The generation settings page: the part preset, the model's size, hollowing with the support
// grid, the rotation and downward studs. The page draws its GenerationSettings model and hands it
// the clicks: its boxes write the store at once; its text fields are read into the store whenever
// the page is left, and a text that gives no number the field takes keeps the page.
#include <array>
#include <memory>

#include <QApplication>
#include <QPointer>

#include "frontend/core/generation_settings.h"
#include "frontend/pages.h"
#include "frontend/shell/page_parts.h"

namespace kelvaro::frontend {

namespace {

using Field = GenerationSettings::Field;

// the fields' object names, in the model's order
const char* const fieldNames[GenerationSettings::fieldCount] = {
    "maxDimField", "wallThicknessField", "floorThicknessField", "gridSizeField", "rotXField", "rotYField", "rotZField"};

// The page's model and widgets. The widgets go with the page; a key binding that outlives it
// finds them gone.
struct SettingsPage {
  explicit SettingsPage(Store& store) : model(store) {}
  GenerationSettings model;
  std::array<QPointer<PictureCheck>, GenerationSettings::presetRows + 1> presets;  // rows 1 to 7
  QPointer<QLabel> rowOne;
  QPointer<PictureCheck> hollow, supportGrid, downward;  // downward: SNOT only
  std::array<QPointer<QLineEdit>, GenerationSettings::fieldCount> fields;
  QPointer<QLabel> message;
  bool brickRefusalShown = false;  // the message is the brick-mode refusal, which names the preset row
  QPointer<WrapButton> proceed;

  QLineEdit* field(Field f) const { return fields[static_cast<int>(f)]; }
};
using Page = std::shared_ptr<SettingsPage>;

// the controls as the model says, and the stored values in the fields a box has just turned on
void render(App& app, SettingsPage& p) {
  const GenerationSettings& m = p.model;
  for (int r = 1; r <= GenerationSettings::presetRows; ++r)
    if (p.presets[r]) p.presets[r]->setTicked(m.markedPreset() == r);
  if (p.rowOne) {
    bool custom = m.customSelection();
    p.rowOne->setText(custom ? "Custom selection" : GenerationSettings::presetLabel(1));
    p.rowOne->setFont(app.font(15, custom ? FontStyle::bold : FontStyle::plain));
  }
  if (p.hollow) p.hollow->setTicked(m.hollow());
  if (p.supportGrid) p.supportGrid->setTicked(m.supportGrid());
  if (p.downward) p.downward->setTicked(m.downwardStuds());
  for (int k = 0; k < GenerationSettings::fieldCount; ++k)
    if (p.fields[k]) setEntryEnabled(p.fields[k], m.fieldEnabled(static_cast<Field>(k)));
  for (Field f : p.model.takeRefreshed())
    if (QLineEdit* e = p.field(f)) e->setText(QString::fromStdString(m.storedText(f)));
}

// a white (or grey) strip under an option row
void strip(App& app, int row, int col, double widthFraction, int left, const char* colour) {
  auto* w = new QWidget;
  fillBackground(w, colour);
  w->setFixedSize(static_cast<int>(widthFraction * app.layout.ww), static_cast<int>(0.05 * app.layout.hh));
  place(app.grid(), w, row, col, Place().stick(Stick::left).padx(left, 0));
}

// a box that hands its click to the model and draws the page again
PictureCheck* box(App& app, const Page& page, const QString& name, const QPixmap& tick, int row, int col, int left,
                  std::function<void(GenerationSettings&)> click) {
  auto* c = new PictureCheck(app.pictures.boxE2, tick);
  c->setObjectName(name);
  QObject::connect(c, &QAbstractButton::clicked, c, [&app, page, click = std::move(click)] {
    click(page->model);
    render(app, *page);
  });
  place(app.grid(), c, row, col, Place().stick(Stick::left).padx(left, 0));
  return c;
}

QLabel* rowLabel(App& app, const QString& text, int row, int col, int left, const char* bg, double size = 15,
                 FontStyle style = FontStyle::plain) {
  QLabel* l = makeLabel(text, app.font(size, style), colour::black, bg, 0, Qt::AlignLeft | Qt::AlignVCenter);
  place(app.grid(), l, row, col, Place().stick(Stick::left).padx(left, 0));
  return l;
}

QLineEdit* field(App& app, SettingsPage& p, Field f, int row, int col, int left, int chars = 6) {
  QLineEdit* e = makeEntry("", app.font(15, FontStyle::plain), chars);
  e->setObjectName(fieldNames[static_cast<int>(f)]);
  place(app.grid(), e, row, col, Place().stick(Stick::left).padx(left, 0));
  p.fields[static_cast<int>(f)] = e;
  return e;
}

// The fields read into the store. A refused value keeps the page: its message on the page, the
// field framed red with the focus in it. Frames of the fields read before it go.
bool readFields(SettingsPage& p) {
  if (p.message) p.message->clear();
  p.brickRefusalShown = false;
  GenerationSettings::FieldTexts texts;
  for (int k = 0; k < GenerationSettings::fieldCount; ++k)
    if (p.fields[k]) texts[k] = p.fields[k]->text().toStdString();
  std::optional<GenerationSettings::Refusal> refused = p.model.read(texts);
  for (int k = 0; k < GenerationSettings::fieldCount; ++k) {
    if (!p.fields[k]) continue;
    setEntryRefused(p.fields[k], false);
    if (refused && static_cast<int>(refused->field) == k) {
      refuseField(p.message, p.fields[k], refused->message);
      return false;
    }
  }
  return true;
}

// Proceed: the fields read (not for a landscape, whose size is the sculptor's), brick mode
// without a brick among the parts refused, then the estimate
void generate(App& app, SettingsPage& p) {
  Store& s = app.store;
  // one estimate at a time: a second Proceed while one runs does nothing
  if (app.child()) return;
  if (!s.doLandscape && !readFields(p)) return;
  if (std::optional<std::string> refused = brickModeRefusal(s, app.catalogs)) {
    if (p.message) p.message->setText(QString::fromStdString(*refused));
    p.brickRefusalShown = true;
    return;
  }
  startEstimate(app, p.proceed);
}

}  // namespace

void genSpecs(App& app) {
  Store& s = app.store;
  auto page = std::make_shared<SettingsPage>(s);
  SettingsPage& p = *page;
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
  for (int n = 1; n <= GenerationSettings::presetRows; ++n) {
    // the brick-mode refusal names the row it refused: another row makes it stale
    p.presets[n] = box(app, page, QString("stud%1").arg(n), app.pictures.boxS2, n + 1, 0, L.px(220),
                       [n, &p](GenerationSettings& m) {
                         const int before = m.markedPreset();
                         const bool custom = m.customSelection();
                         m.choosePreset(n);
                         if (m.markedPreset() == before && m.customSelection() == custom) return;
                         if (p.brickRefusalShown && p.message) p.message->clear();
                         p.brickRefusalShown = false;
                       });
    QLabel* l = rowLabel(app, GenerationSettings::presetLabel(n), n + 1, 0, L.px(280), colour::white);
    if (n == 1) {
      l->setObjectName("g1");
      p.rowOne = l;
    }
  }

  // options in the second column
  rowLabel(app, QString::fromStdString(p.model.fieldLabel(Field::size)), 2, 1, L.px(10), colour::white);
  field(app, p, Field::size, 2, 1, L.px(316));
  rowLabel(app, "Hollow interior", 3, 1, L.px(10), colour::white);
  p.hollow =
      box(app, page, "stud8", app.pictures.boxC2, 3, 1, L.px(316), [](GenerationSettings& m) { m.toggleHollow(); });
  rowLabel(app, QString::fromStdString(p.model.fieldLabel(Field::wall)), 4, 1, L.px(55), colour::strip);
  field(app, p, Field::wall, 4, 1, L.px(316));
  rowLabel(app, QString::fromStdString(p.model.fieldLabel(Field::floor)), 5, 1, L.px(55), colour::strip);
  field(app, p, Field::floor, 5, 1, L.px(316));
  rowLabel(app, "Generate support grid", 6, 1, L.px(10), colour::white);
  p.supportGrid = box(app, page, "stud9", app.pictures.boxC2, 6, 1, L.px(316),
                      [](GenerationSettings& m) { m.toggleSupportGrid(); });
  rowLabel(app, QString::fromStdString(p.model.fieldLabel(Field::grid)), 7, 1, L.px(55), colour::strip);
  field(app, p, Field::grid, 7, 1, L.px(316));
  rowLabel(app, "Rotate\n(deg. x,y,z)", 8, 1, L.px(10), colour::white, 11);
  field(app, p, Field::rotX, 8, 1, L.px(80), 7);
  field(app, p, Field::rotY, 8, 1, L.px(150), 7);
  field(app, p, Field::rotZ, 8, 1, L.px(220), 7);
  if (s.doSNOT) {
    rowLabel(app, "Generate downward-facing studs", 9, 1, L.px(10), colour::white);
    p.downward = box(app, page, "stud20", app.pictures.boxC2, 9, 1, L.px(316),
                     [](GenerationSettings& m) { m.toggleDownwardStuds(); });
  }

  // a refused value's message, in the empty row above the buttons
  p.message = fieldMessageLabel(app, "fieldMessage", 17, L.px(1200));
  place(g, p.message, 10, 0, Place().span(2));

  // every way out reads the fields first; a refused value keeps the page
  auto* adv = actionButton(app, "advB", "Advanced", 22, 10, 1, [&app, page] {
    if (readFields(*page)) pspecs(app);
  });
  place(g, adv, 11, 0, Place().stick(Stick::left).padx(L.px(200), 0));
  p.proceed = actionButton(app, "genB", "Proceed", 37, 13, 1, [&app, page] { generate(app, *page); });
  place(g, p.proceed, 11, 1, Place().stick(Stick::right).padx(0, L.px(250)));
  backButton(app, "backSM", [&app, page] {
    if (readFields(*page)) snotMode(app);
  });
  app.bindKey("Return", [&app, page] { generate(app, *page); });

  render(app, p);
  for (int k = 0; k < GenerationSettings::fieldCount; ++k)
    p.fields[k]->setText(QString::fromStdString(p.model.storedText(static_cast<Field>(k))));
  app.root()->setFocus();
}

void startEstimate(App& app, QAbstractButton* proceed) {
  if (app.child()) return;
  // while the estimate runs the page is as during an engine run: its controls off, Return idle
  app.bindKey("Return", [] {});
  app.setPageEnabled(false);
  if (proceed) proceed->setText("Loading...");
  app.root()->repaint();
  takePresetForRun(app.store);
  genPage(app);
}

}  // namespace kelvaro::frontend

#include "frontend/selection/selection_pages.h"

#include <algorithm>
#include <optional>
#include <string>

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "frontend/core/selection.h"
#include "frontend/pages.h"
#include "frontend/shell/page_parts.h"

namespace kelvaro::frontend {

// The geometry of a page's rows, worked out once for all of them: the box in the first cell with
// room on both sides, then the cells at fixed offsets.
struct RowLook {
  QFont font;
  int height = 0;
  int width = 0;
  QPixmap empty, ticked;
  QRect box;                 // the box within a row
  std::vector<QRect> cells;  // the text or swatch cells within a row
  QSize swatch;              // the swatch's size, drawn at the left of its cell
};

namespace {

enum class Kind { parts, colors };

// A column of a list: a text of so many characters, or a swatch.
struct Column {
  int chars = 0;  // 0: a swatch
};

RowLook rowLook(const App& app, const std::vector<Column>& columns) {
  const Layout& L = app.layout;
  RowLook look;
  look.font = app.font(13, FontStyle::plain);
  look.empty = app.pictures.boxEs2;
  look.ticked = app.pictures.boxCs2;
  look.swatch = QSize(L.px(80), L.px(16));
  QFontMetrics fm(look.font);
  int boxW = std::max(look.empty.width(), look.ticked.width());
  int boxH = std::max(look.empty.height(), look.ticked.height());
  look.height = std::max({boxH, fm.lineSpacing() + 2, look.swatch.height() + 4});
  int margin = L.px(25);
  look.box = QRect(margin, (look.height - boxH) / 2, boxW, boxH);
  int x = margin + boxW + margin;
  // a cell as wide as so many characters, with the small inner room a label keeps
  int charW = fm.horizontalAdvance(QLatin1Char('0'));
  for (const Column& c : columns) {
    // a swatch cell keeps a little room on its right before the next text
    int w = c.chars > 0 ? c.chars * charW + 4 : look.swatch.width() + L.px(8);
    look.cells.emplace_back(x, 0, w, look.height);
    x += w;
  }
  look.width = x + margin;
  return look;
}

// The content of a selection list: the rows at fixed places, one widget each, so that building
// a page with the whole catalogue costs one layout of the page and no layout per row.
class SelectionList : public QWidget {
 public:
  SelectionList(App& app, Kind kind, SetId set, RowLook look)
      : app_(app), kind_(kind), set_(set), look_(std::move(look)) {
    fillBackground(this, colour::white);
    rowOf_.assign(kind == Kind::parts ? app.catalogs.parts.size() : app.catalogs.colors.size(), nullptr);
  }

  const RowLook& look() const { return look_; }

  void addRow(std::size_t k, const QString& name, std::vector<SelectionRow::Cell> cells) {
    auto* row = new SelectionRow(
        look_, std::move(cells), [this, k] { change(k); }, this);
    row->setObjectName(name);
    row->setTicked(flags(k).flag(set_));
    row->setGeometry(0, static_cast<int>(count_) * look_.height, look_.width, look_.height);
    rowOf_[k] = row;
    ++count_;
  }

  // the size of all rows, set once they are made
  void finish() { setFixedSize(look_.width, static_cast<int>(count_) * look_.height); }

  // `change` and `cchange`: the member's flag and its tick switched; a refusal of an empty
  // choice said on the page goes, the choice having changed
  void change(std::size_t k) {
    bool& flag = flags(k).flag(set_);
    flag = !flag;
    if (SelectionRow* row = rowOf_[k]) row->setTicked(flag);
    if (message_) message_->clear();
  }

  void setMessage(QLabel* message) { message_ = message; }

  void changeAll(const std::vector<std::size_t>& members) {
    for (std::size_t k : members) change(k);
  }

 private:
  SetFlags& flags(std::size_t k) {
    return kind_ == Kind::parts ? app_.catalogs.parts[k].sets : app_.catalogs.colors[k].sets;
  }

  App& app_;
  Kind kind_;
  SetId set_;
  RowLook look_;
  std::vector<SelectionRow*> rowOf_;  // by catalogue index; nullptr for the set's non-members
  std::size_t count_ = 0;
  QPointer<QLabel> message_;
};

QLabel* pageTitle(App& app, const QString& text) {
  QLabel* title = makeLabel(text, app.font(26), colour::white, colour::page, 0);
  title->setObjectName("title");
  title->setContentsMargins(10, 10, 10, 10);
  return title;
}

// a button that leaves the page: its action runs once the click is over
WrapButton* exitButton(App& app, const PageButton& b, const PageAction& action) {
  WrapButton* button = actionButton(
      app, b.name, b.text, b.fontSize, b.widthChars, b.heightLines, [&app, action] { action(app); }, colour::white, 0);
  button->setFont(app.font(b.fontSize, b.style));
  return button;
}

// The list row keeps its nominal minimum height unless the window is too low for it with the
// rows above and below at their own heights: the exit button always stays in the window.
void fitListRow(App& app, int listRow, double nominalMin, int heightAbove, int heightBelow) {
  int room = app.layout.hh - heightAbove - heightBelow;
  app.grid()->setRowMinimumHeight(listRow, std::max(0, std::min(app.layout.px(nominalMin), room)));
  app.grid()->setRowStretch(listRow, 1);
}

int rowHeight(const QWidget* w, const Place& p, int minimum) {
  return std::max(minimum, w->sizeHint().height() + p.padTop + p.padBottom);
}

// The finished list in its scrolled frame at row 2, column 0, taking the mouse wheel.
void placeList(App& app, SelectionList* content) {
  content->finish();
  auto* list = new ScrollList;
  list->setObjectName("frame2");
  list->rows()->addWidget(content, 0, 0);
  place(app.grid(), list, 2, 0, Place().stick(allSides).padx(app.layout.px(50)));
  app.setWheelTarget(list);
}

// The grey side panel of group buttons, without room around or between its cells.
QGridLayout* groupPanel(QWidget*& panel, const QString& name) {
  panel = new QWidget;
  panel->setObjectName(name);
  fillBackground(panel, colour::page);
  auto* grid = new QGridLayout(panel);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setSpacing(0);
  return grid;
}

// What keeps a page: the refusal of its choice, nullopt when the choice can be taken.
using ChoiceRefusal = std::function<std::optional<std::string>(const App&)>;

// The page's exit unless its choice is refused: then the refusal under the group buttons of the
// side panel (its last row, across its columns), and the page stays.
PageAction unlessRefused(const PageAction& exit, const ChoiceRefusal& refusal, QPointer<QWidget> panel,
                         QPointer<SelectionList> list) {
  return [exit, refusal, panel, list](App& app) {
    std::optional<std::string> refused = refusal(app);
    if (!refused) return exit(app);
    if (!panel || !list) return;
    auto* message = panel->findChild<QLabel*>("choiceMessage");
    if (!message) {
      auto* grid = static_cast<QGridLayout*>(panel->layout());
      message = fieldMessageLabel(app, "choiceMessage", 18, panel->width());
      place(grid, message, grid->rowCount(), 0,
            Place().span(grid->columnCount()).stick(Stick::top | Stick::left).pady(app.layout.px(20), 0));
      list->setMessage(message);
    }
    message->setText(QString::fromStdString(*refused));
  };
}

// "Save and return" at its spot and the Return key, both kept while the choice is refused; the
// list row fitted between the rows above it (`heightAbove`) and the save button's row, at least
// `saveRowMin` high.
void saveAndReturn(App& app, const PageButton& save, const PageAction& back, const PageAction& returnKey,
                   const ChoiceRefusal& refusal, QWidget* panel, SelectionList* list, double listMin, int heightAbove,
                   int saveRowMin) {
  WrapButton* button = exitButton(app, save, unlessRefused(back, refusal, panel, list));
  Place savePlace = save.spot.at(app.layout);
  place(app.grid(), button, save.spot.row, save.spot.col, savePlace);
  fitListRow(app, 2, listMin, heightAbove, rowHeight(button, savePlace, saveRowMin));
  app.bindKey("Return", [&app, returnKey = unlessRefused(returnKey, refusal, panel, list)] { returnKey(app); });
  app.root()->setFocus();
}

void aGenSpecs(App& app) {
  app.store.doneAspec = true;
  pspecs(app);
}

}  // namespace

Place Spot::at(const Layout& layout) const {
  auto s = [&](double v) { return unscaled ? static_cast<int>(v) : layout.px(v); };
  Place p;
  p.span(colSpan).stick(sticky).padx(s(padLeft), s(padRight)).pady(s(padTop), s(padBottom));
  return p;
}

SelectionRow::SelectionRow(const RowLook& look, std::vector<Cell> cells, std::function<void()> toggle, QWidget* parent)
    : QWidget(parent), look_(look), cells_(std::move(cells)), toggle_(std::move(toggle)) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void SelectionRow::setTicked(bool on) {
  if (ticked_ == on) return;
  ticked_ = on;
  update(look_.box);
}

QRect SelectionRow::boxRect() const { return look_.box; }

QColor SelectionRow::swatch() const {
  for (const Cell& c : cells_)
    if (c.swatch.isValid()) return c.swatch;
  return {};
}

QSize SelectionRow::sizeHint() const { return {look_.width, look_.height}; }

void SelectionRow::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), QColor(colour::white));
  p.drawPixmap(look_.box.topLeft(), look_.empty);
  if (ticked_) p.drawPixmap(look_.box.topLeft(), look_.ticked);
  p.setFont(look_.font);
  p.setPen(QColor(colour::black));
  QFontMetrics fm(look_.font);
  for (std::size_t k = 0; k < cells_.size() && k < look_.cells.size(); ++k) {
    const QRect& cell = look_.cells[k];
    if (cells_[k].swatch.isValid()) {
      QRect s(cell.left(), (look_.height - look_.swatch.height()) / 2, look_.swatch.width(), look_.swatch.height());
      p.fillRect(s, cells_[k].swatch);
    } else {
      QRect text = cell.adjusted(2, 0, -2, 0);
      p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(cells_[k].text, Qt::ElideRight, text.width()));
    }
  }
}

void SelectionRow::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && look_.box.contains(e->position().toPoint()) && toggle_) toggle_();
}

PartPage standardPartPage() {
  PartPage s;
  s.set = SetId::standard;
  s.title = "Select parts to be used in sculpture generation";
  s.rowAction = "change";
  s.columnWeights = {2, 1, 1};
  s.panelPadRight = 20;
  const char* categories[] = {"bricks",       "plates",        "wedge plates", "slopes and inverted slopes",
                              "wedge slopes", "curved slopes", "tiles",        "snot"};
  const char* words[] = {"bricks",       "plates",        "wedge plates", "slopes",
                         "wedge slopes", "curved slopes", "tiles",        "SNOT"};
  for (int k = 0; k < 8; ++k) {
    for (int status : {1, 0}) {
      s.groups.push_back({QString(status ? "Activate all %1" : "Deactivate all %1").arg(words[k]),
                          QString("aspAct(%1,%2)").arg(categories[k]).arg(status), categories[k], status == 1, k,
                          status ? 0 : 1});
    }
  }
  s.save = {"Save and return", "aGenSpecs", 20, FontStyle::bold, 35, 2, Spot{3, 0, 2, Stick::none, 0, 0, 20, 20}};
  s.enter = [](App& app) { app.store.doneAspec = false; };
  s.back = aGenSpecs;
  s.returnKey = aGenSpecs;
  return s;
}

PartPage mosaicPartPage(PageAction back, PageAction returnKey) {
  PartPage s;
  s.set = SetId::mosaic;
  s.title = "Select parts to be used in mosaic generation";
  s.rowAction = "changeM";
  s.columnWeights = {2, 1};
  s.panelPadRight = 50;
  s.groups = {
      {"Activate bricks", "aspActM(1,1)", "bricks", true, 0, 0},
      {"Deactivate bricks", "aspActM(1,0)", "bricks", false, 1, 0},
      {"Activate plates", "aspActM(2,1)", "plates", true, 2, 0},
      {"Deactivate plates", "aspActM(2,0)", "plates", false, 3, 0},
  };
  s.groupFontSize = 18;
  s.groupStyle = FontStyle::bold;
  s.groupWidthChars = 30;
  s.groupPadX = s.groupPadY = 10;
  s.groupPadUnscaled = true;
  s.save = {"Save and return",
            "mosaicGen",
            20,
            FontStyle::bold,
            20,
            2,
            Spot{3, 0, 2, Stick::bottom | Stick::left, 203, 0, 0, 20}};
  s.back = std::move(back);
  s.returnKey = std::move(returnKey);
  return s;
}

namespace {

std::vector<ColorGroupButton> colorGroups(const QString& activate, const QString& deactivate) {
  std::vector<ColorGroupButton> out;
  const char* words[] = {"basic", "currently produced", "legacy"};
  for (int g = 1; g <= 3; ++g) {
    out.push_back({QString("Activate %1 colors").arg(words[g - 1]), QString("%1(%2)").arg(activate).arg(g), g, true});
    out.push_back(
        {QString("Deactivate %1 colors").arg(words[g - 1]), QString("%1(%2)").arg(deactivate).arg(g), g, false});
  }
  return out;
}

}  // namespace

ColorPage standardColorPage() {
  ColorPage s;
  s.set = SetId::standard;
  s.rowAction = "cchange";
  s.columnWeights = {2, 1};
  s.groups = colorGroups("cact", "cdeact");
  s.save = {"Save and return", "pspecs", 20, FontStyle::bold, 35, 2, Spot{6, 0, 2, Stick::none, 0, 0, 20, 20}};
  s.back = pspecs;
  s.returnKey = pspecs;
  return s;
}

ColorPage mosaicColorPage(PageAction back, PageAction returnKey) {
  ColorPage s;
  s.set = SetId::mosaic;
  s.rowAction = "cchangem";
  s.columnMinWidths = {625, 625};
  s.groups = colorGroups("cactm", "cdeactm");
  s.save = {"Save and return",
            "mosaicGen",
            17,
            FontStyle::bold,
            50,
            2,
            Spot{6, 1, 1, Stick::bottom | Stick::right, 0, 200, 0, 20}};
  s.back = std::move(back);
  s.returnKey = std::move(returnKey);
  return s;
}

void partSelectionPage(App& app, const PartPage& page) {
  const Layout& L = app.layout;
  if (page.enter) page.enter(app);
  int columns = static_cast<int>(page.columnWeights.size());
  pageFrame(app, {}, {}, columns);
  QGridLayout* g = app.grid();
  for (int c = 0; c < columns; ++c) g->setColumnStretch(c, page.columnWeights[c]);
  g->setRowMinimumHeight(0, L.px(175));
  g->setRowMinimumHeight(1, L.px(90));
  g->setRowMinimumHeight(3, L.px(90));

  QLabel* title = pageTitle(app, page.title);
  place(g, title, 1, 0, Place().span(columns));

  // the list, built whole before it is shown
  auto* content = new SelectionList(app, Kind::parts, page.set, rowLook(app, {{15}, {40}}));
  for (std::size_t k : partRows(app.catalogs, page.set)) {
    const PartRecord& part = app.catalogs.parts[k];
    content->addRow(k, QString("%1(%2)").arg(page.rowAction, QString::fromStdString(part.number)),
                    {{QString::fromStdString(part.number), {}}, {QString::fromStdString(part.name), {}}});
  }
  placeList(app, content);

  // the side panel of group buttons
  QWidget* panel = nullptr;
  QGridLayout* pg = groupPanel(panel, "canvasMCH");
  int padX = page.groupPadUnscaled ? static_cast<int>(page.groupPadX) : L.px(page.groupPadX);
  int padY = page.groupPadUnscaled ? static_cast<int>(page.groupPadY) : L.px(page.groupPadY);
  QPointer<SelectionList> target = content;
  SetId set = page.set;
  for (const PartGroupButton& b : page.groups) {
    auto* button = new WrapButton(b.text, app.font(page.groupFontSize, page.groupStyle), page.groupWidthChars, 1, 0,
                                  colour::black, colour::white);
    button->setObjectName(b.name);
    std::string category = b.category;
    bool on = b.on;
    QObject::connect(button, &QAbstractButton::clicked, [&app, target, set, category, on] {
      if (target) target->changeAll(partGroupSwitches(app.catalogs, set, category, on));
    });
    // the buttons of a column share the width of its widest text
    place(pg, button, b.row, b.col, Place().stick(Stick::top | Stick::right | Stick::left).padx(padX).pady(padY));
  }
  place(g, panel, 2, 1, Place().stick(Stick::top).padx(0, L.px(page.panelPadRight)));

  auto refusal = [set](const App& a) { return emptyPartChoice(a.catalogs, set); };
  saveAndReturn(app, page.save, page.back, page.returnKey, refusal, panel, content, 395,
                std::max(L.px(175), L.headerHeight()) + rowHeight(title, {}, L.px(90)), L.px(90));
}

void colorSelectionPage(App& app, const ColorPage& page) {
  const Layout& L = app.layout;
  pageFrame(app, {}, {}, 2);
  QGridLayout* g = app.grid();
  for (std::size_t c = 0; c < page.columnWeights.size(); ++c)
    g->setColumnStretch(static_cast<int>(c), page.columnWeights[c]);
  for (std::size_t c = 0; c < page.columnMinWidths.size(); ++c)
    g->setColumnMinimumWidth(static_cast<int>(c), L.px(page.columnMinWidths[c]));
  g->setRowMinimumHeight(0, L.px(130));
  g->setRowMinimumHeight(1, L.px(100));

  QLabel* title = pageTitle(app, page.title);
  place(g, title, 1, 0, Place().span(2));

  auto* content = new SelectionList(app, Kind::colors, page.set, rowLook(app, {{0}, {5}, {32}}));
  for (std::size_t k : colorRows(app.catalogs, page.set)) {
    const ColorRecord& c = app.catalogs.colors[k];
    QColor swatch(std::clamp(c.rgb[0], 0, 255), std::clamp(c.rgb[1], 0, 255), std::clamp(c.rgb[2], 0, 255));
    content->addRow(
        k, QString("%1(%2)").arg(page.rowAction, QString::fromStdString(c.code)),
        {{QString(), swatch}, {QString::number(c.legoNumber), {}}, {QString::fromStdString(c.bricklinkName), {}}});
  }
  placeList(app, content);

  QWidget* panel = nullptr;
  QGridLayout* pg = groupPanel(panel, "colorPanel");
  QPointer<SelectionList> target = content;
  SetId set = page.set;
  int row = 0;
  for (const ColorGroupButton& b : page.groups) {
    auto* button = new WrapButton(b.text, app.font(18), 30, 1, 0, colour::black, colour::white);
    button->setObjectName(b.name);
    int group = b.group;
    bool on = b.on;
    QObject::connect(button, &QAbstractButton::clicked, [&app, target, set, group, on] {
      if (target) target->changeAll(colorGroupSwitches(app.catalogs, set, group, on));
    });
    place(pg, button, row++, 0, Place().stick(Stick::top | Stick::right | Stick::left).padx(10).pady(10));
  }
  place(g, panel, 2, 1, Place().stick(Stick::top | Stick::right).padx(0, L.px(200)));

  auto refusal = [set](const App& a) { return emptyColorChoice(a.catalogs, set); };
  saveAndReturn(app, page.save, page.back, page.returnKey, refusal, panel, content, 410,
                std::max(L.px(130), L.headerHeight()) + rowHeight(title, {}, L.px(100)), 0);
}

void aspecs(App& app) { partSelectionPage(app, standardPartPage()); }

void cspecs(App& app) { colorSelectionPage(app, standardColorPage()); }

}  // namespace kelvaro::frontend

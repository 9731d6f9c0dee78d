#pragma once
// The part and colour selection pages, for either set: one row per member of the set in list
// order (parts) or priority order (colours), a picture check box per row, and group buttons.
// Every click changes the catalogue's flag of that set at once; the pages keep no copy. The
// sculpture's pages (`aspecs`, `cspecs`) edit the "standard" set; the wall mosaic's pages are the
// same pages on the "mosaic" set, with their own title, side panel and exit (mosaicPartPage,
// mosaicColorPage below).
#include <functional>
#include <string>
#include <vector>

#include <QPixmap>
#include <QString>
#include <QWidget>

#include "frontend/core/catalog.h"
#include "frontend/shell/app.h"

namespace kelvaro::frontend {

// Where a widget stands in the window and the room it keeps around it, in nominal pixels (times
// `ws` unless `unscaled`).
struct Spot {
  int row = 0, col = 0, colSpan = 1;
  Stick sticky = Stick::none;
  double padLeft = 0, padRight = 0, padTop = 0, padBottom = 0;
  bool unscaled = false;
  Place at(const Layout& layout) const;
};

// A button of a page: its text, its object name, its font, its size in characters by lines and
// its place.
struct PageButton {
  QString text;
  QString name;
  double fontSize = 20;
  FontStyle style = FontStyle::bold;
  int widthChars = 35;
  int heightLines = 2;
  Spot spot;
};

using PageAction = std::function<void(App&)>;

// A group button of the part page's side panel: every member part of one category on or off.
struct PartGroupButton {
  QString text;
  QString name;
  std::string category;
  bool on;
  int row, col;  // in the side panel
};

// A part selection page: the set it edits, its title and rows, the window's columns, its side
// panel of group buttons, its "Save and return" button and where the page's exits lead.
struct PartPage {
  SetId set = SetId::standard;
  QString title;
  QString rowAction;               // object names of the rows: rowAction(part number), "change(3005)"
  std::vector<int> columnWeights;  // the window's columns; header, logo and title span all of them
  double panelPadRight = 20;       // room right of the side panel, times ws
  std::vector<PartGroupButton> groups;
  double groupFontSize = 18;
  FontStyle groupStyle = FontStyle::plain;
  int groupWidthChars = 24;
  double groupPadX = 4, groupPadY = 5;  // around each group button
  bool groupPadUnscaled = false;
  PageButton save;       // "Save and return"
  PageAction enter;      // runs first when the page opens (may be empty)
  PageAction back;       // "Save and return"
  PageAction returnKey;  // the Return key
};

// A group button of the colour page: 1 basic, 2 currently produced (basic included), 3 legacy.
struct ColorGroupButton {
  QString text;
  QString name;
  int group;
  bool on;
};

// A colour selection page: the set it edits, its title and rows, the window's columns, its group
// buttons, its "Save and return" button and where the page's exits lead.
struct ColorPage {
  SetId set = SetId::standard;
  QString title = "Select colors for generation";
  QString rowAction;                    // "cchange" gives rows named "cchange(15)"
  std::vector<int> columnWeights;       // empty: no weights
  std::vector<double> columnMinWidths;  // nominal, times ws; empty: none
  std::vector<ColorGroupButton> groups;
  PageButton save;
  PageAction back;
  PageAction returnKey;
};

// The sculpture's pages: the "standard" set, back to the advanced settings page. The part page
// clears the custom-selection mark `doneAspec` when it opens; its "Save and return" (`aGenSpecs`)
// sets it.
PartPage standardPartPage();
ColorPage standardColorPage();

// The wall mosaic's pages: the "mosaic" set, `doneAspec` untouched, "bricks" and "plates" group
// buttons on the part page, their own title and "Save and return" placed as the mosaic page wants
// it; `back` is "Save and return" (the mosaic page), `returnKey` the Return key.
PartPage mosaicPartPage(PageAction back, PageAction returnKey);
ColorPage mosaicColorPage(PageAction back, PageAction returnKey);

// Builds and shows a selection page.
void partSelectionPage(App& app, const PartPage& page);
void colorSelectionPage(App& app, const ColorPage& page);

// How the rows of a list are drawn: one look per page, shared by its rows.
struct RowLook;

// One row of a selection list, drawn as one widget: the picture check box, then its cells (texts
// of a fixed width in characters, or a colour swatch). A click on the box toggles the member.
class SelectionRow : public QWidget {
  Q_OBJECT
 public:
  struct Cell {
    QString text;   // shown left-aligned in a cell of a fixed width
    QColor swatch;  // valid: a swatch instead of a text
  };
  SelectionRow(const RowLook& look, std::vector<Cell> cells, std::function<void()> toggle, QWidget* parent);
  bool ticked() const { return ticked_; }
  void setTicked(bool on);
  QRect boxRect() const;
  // the colour of the swatch drawn in the row (invalid when it has none)
  QColor swatch() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;

 private:
  const RowLook& look_;
  std::vector<Cell> cells_;
  std::function<void()> toggle_;
  bool ticked_ = false;
};

}  // namespace kelvaro::frontend

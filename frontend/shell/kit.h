#pragma once
// The widget kit every page is built from: fonts and colours of the interface, grid placement
// with weights, minimum sizes and padding, a button that wraps its text and is sized in
// characters and lines, the picture check box, and the scrolled list.
#include <functional>
#include <vector>

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QScrollArea>
#include <QString>

#include "frontend/core/layout.h"

namespace kelvaro::frontend {

// The interface's colours.
namespace colour {
inline constexpr const char* white = "#ffffff";       // text on the page; panels, lists and entries
inline constexpr const char* black = "#000000";       // the header; text on white
inline constexpr const char* page = "#858585";        // the page's background
inline constexpr const char* buttonFace = "#ffffff";  // the face of the large buttons (Back, Help, the tiles)
inline constexpr const char* strip = "#d9d9d9";       // the indented option strips; disabled entries
inline constexpr const char* frame = "#8c8c8c";       // the thin frame of entries and small buttons
// The two dark reds below stand out from the white text on the page and keep a contrast of at
// least 4.5:1 to its grey (the contrast normal text needs to be read): a lighter red on that grey
// reads as grey on grey.
inline constexpr const char* refusal = "#3d0000";  // a refused value's message, on the page
inline constexpr const char* failure = "#3d0000";  // what went wrong, as the page's title or notice
}  // namespace colour

enum class FontStyle { plain, bold, italic, boldItalic };

// The smallest text a reader can read on a desktop screen: smaller sizes (the start page's
// footer, 6 pixels on a 768-pixel screen) are drawn at this size.
inline constexpr int readableFontPixels = 10;

// "Avenir" at int(nominal x fontFactor) pixels, at least readableFontPixels, with fallbacks where
// Avenir is not installed.
QFont uiFont(const Layout& layout, double nominal, FontStyle style = FontStyle::bold);

// The sides of its grid cell a widget sticks to: none centres it, one side aligns it there, two
// opposite sides stretch it across the cell.
enum class Stick : unsigned { none = 0, top = 1, bottom = 2, left = 4, right = 8 };
constexpr Stick operator|(Stick a, Stick b) {
  return static_cast<Stick>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool sticksTo(Stick sides, Stick side) {
  return (static_cast<unsigned>(sides) & static_cast<unsigned>(side)) != 0;
}
inline constexpr Stick allSides = Stick::top | Stick::bottom | Stick::left | Stick::right;

// How a widget sits in its grid cell: spans, the sides it sticks to, and the empty space around it.
struct Place {
  int rowSpan = 1;
  int colSpan = 1;
  Stick sticky = Stick::none;
  int padLeft = 0, padRight = 0, padTop = 0, padBottom = 0;

  Place& span(int cols) {
    colSpan = cols;
    return *this;
  }
  Place& rows(int r) {
    rowSpan = r;
    return *this;
  }
  Place& stick(Stick s) {
    sticky = s;
    return *this;
  }
  Place& padx(int both) {
    padLeft = padRight = both;
    return *this;
  }
  Place& padx(int l, int r) {
    padLeft = l;
    padRight = r;
    return *this;
  }
  Place& pady(int both) {
    padTop = padBottom = both;
    return *this;
  }
  Place& pady(int t, int b) {
    padTop = t;
    padBottom = b;
    return *this;
  }
};

// The window's grid, laid out as the pages were designed: every row and column takes what its
// widgets ask for (at least its minimum size), and only the space left over is shared out by
// weight (rows and columns of weight 0 get none; with no weight at all the grid keeps to the top
// left). A widget spanning several rows or columns that are too small for it widens those of
// them that have weight, or the last one. When the window is too small, rows and columns with
// weight give up space in proportion, down to their minimum size.
class TkGrid : public QGridLayout {
 public:
  using QGridLayout::QGridLayout;
  void setGeometry(const QRect& rect) override;
  QSize sizeHint() const override;
  QSize minimumSize() const override { return {0, 0}; }

 private:
  struct Axis {
    std::vector<int> size, weight, minimum;
  };
  void requested(Axis& rows, Axis& columns) const;
};

// Paints the widget's background in one colour.
void fillBackground(QWidget* widget, const QString& colour);

// Puts the widget into the grid cell; the padding is empty space around it inside the cell.
void place(QGridLayout* grid, QWidget* widget, int row, int col, const Place& how = {});

// A label whose text, when it wraps, breaks a word too long for its width anywhere instead of
// letting the word run out of the label (a long path or part number); every other text is laid
// out as by QLabel.
class WrapLabel : public QLabel {
  Q_OBJECT
 public:
  using QLabel::QLabel;
  int heightForWidth(int width) const override;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* e) override;

 private:
  bool breaksWords(int width) const;
  int widthForText() const;
};

// A label (a WrapLabel) in the interface's colours.
QLabel* makeLabel(const QString& text, const QFont& font, const QString& fg, const QString& bg, int wrapLength = 0,
                  Qt::Alignment align = Qt::AlignCenter);

// A push button whose text wraps at wrapLength pixels, sized as widthChars average characters by
// heightLines lines of its font (0 sizes it to its text).
class WrapButton : public QAbstractButton {
  Q_OBJECT
 public:
  WrapButton(const QString& text, const QFont& font, int widthChars, int heightLines, int wrapLength, const QString& fg,
             const QString& bg, QWidget* parent = nullptr);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }
  void setBorder(int width, const QString& color) {
    borderWidth_ = width;
    borderColor_ = QColor(color);
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString wrapped() const;
  int widthChars_, heightLines_, wrapLength_;
  QColor fg_, bg_;
  int borderWidth_ = 0;
  QColor borderColor_;
};

// The picture check box: the empty box, with the ticked picture shown while it is ticked. A click
// calls the owner's toggle, which decides and then sets the tick.
class PictureCheck : public QAbstractButton {
  Q_OBJECT
 public:
  PictureCheck(const QPixmap& empty, const QPixmap& ticked, QWidget* parent = nullptr);
  void setTicked(bool on);
  bool ticked() const { return ticked_; }
  QSize sizeHint() const override { return empty_.size().expandedTo(ticked_pix_.size()); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QPixmap empty_, ticked_pix_;
  bool ticked_ = false;
};

// A text entry sized in characters, in the interface's colours.
QLineEdit* makeEntry(const QString& text, const QFont& font, int widthChars, const QString& bg = colour::white);
void setEntryEnabled(QLineEdit* entry, bool enabled);
// A refused entry wears a red frame until its text is edited.
void setEntryRefused(QLineEdit* entry, bool refused);

// The scrolled list of a page: a white area with a vertical scroll bar, whose inner widget holds
// the rows in a grid. The mouse wheel scrolls it by whole units.
class ScrollList : public QScrollArea {
  Q_OBJECT
 public:
  explicit ScrollList(QWidget* parent = nullptr);
  QGridLayout* rows() const { return rows_; }
  QWidget* inner() const { return inner_; }

 protected:
  void wheelEvent(QWheelEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;

 private:
  QWidget* inner_;
  QGridLayout* rows_;
};

// Scrolls the view by the wheel's delta: one unit (the scroll bar's single step) per notch of
// 120, at the top only turns toward the user, at the bottom only turns away.
void scrollByWheel(QAbstractScrollArea* view, int delta);

// The wheel rule on the visible fraction [top, bottom] of a view: whether a turn of delta d
// (positive away from the user) scrolls.
bool wheelScrolls(double top, double bottom, int d);

}  // namespace kelvaro::frontend

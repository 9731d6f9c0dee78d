/*
 * Builds the widgets every page is made of and lays them out on a grid of its own. TkGrid gives
 * each row and column the largest size its single-cell items ask for, widens spanned slots, then
 * shares out the room left over or short by stretch weight. PaddedItem wraps each widget placed by
 * place(), adding padding and keeping it at its preferred size along any axis where the alignment
 * from alignmentOf is not stretched. WrapLabel and WrapButton wrap their own text, PictureCheck
 * draws a two-picture box, entries switch a "refused" style-sheet state, and ScrollList scrolls by
 * whole wheel notches.
 */
#include "frontend/shell/kit.h"

#include <algorithm>
#include <cmath>

#include <QAbstractTextDocumentLayout>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>
#include <QTextDocument>
#include <QTextLayout>
#include <QWheelEvent>
#include <QWidgetItem>

namespace kelvaro::frontend {

namespace {

// the text of a disabled button, and of a disabled entry
constexpr const char* disabledText = "#a3a3a3";
constexpr const char* disabledEntryText = "#6d6d6d";

// A grid item with empty space around its widget (the cell's padding). Along an axis where the
// widget is not stretched it keeps its own preferred size and sits as aligned.
class PaddedItem : public QWidgetItem {
 public:
  PaddedItem(QWidget* w, QMargins pad) : QWidgetItem(w), pad_(pad) {}
  // The size queries add the padding on both sides, so the grid reserves the cell including its
  // padding.
  QSize sizeHint() const override { return grow(QWidgetItem::sizeHint()); }
  QSize minimumSize() const override { return grow(QWidgetItem::minimumSize()); }
  QSize maximumSize() const override { return grow(QWidgetItem::maximumSize()); }
  // Reports the padded rectangle, so the layout sees the whole cell rather than only the widget.
  QRect geometry() const override { return QWidgetItem::geometry().marginsAdded(pad_); }
  int heightForWidth(int w) const override {
    // A negative result means the widget has no height-for-width and is passed through unchanged;
    // otherwise horizontal padding is taken off before asking and vertical padding added after.
    int h = QWidgetItem::heightForWidth(w - pad_.left() - pad_.right());
    return h < 0 ? h : h + pad_.top() + pad_.bottom();
  }

  void setGeometry(const QRect& outer) override {
    if (isEmpty()) return;
    QRect r = outer.marginsRemoved(pad_);
    QWidget* w = widget();
    // The preferred size is never below either minimum; it is the size kept along an aligned axis.
    QSize pref = w->sizeHint().expandedTo(w->minimumSizeHint()).expandedTo(w->minimumSize());
    QSize size = r.size().boundedTo(w->maximumSize()).expandedTo(w->minimumSize());
    Qt::Alignment a = alignment();
    // alignmentOf sets no horizontal flag when both left and right stick, so only then does the
    // widget take the cell's full width.
    if (a & Qt::AlignHorizontal_Mask) size.setWidth(std::min(size.width(), pref.width()));
    if (a & Qt::AlignVertical_Mask) {
      // Wrapping text gets the height it needs at the width just chosen, capped by the cell's
      // height and never under its minimum height.
      int h = w->hasHeightForWidth() ? w->heightForWidth(size.width()) : pref.height();
      size.setHeight(std::min(r.height(), std::max(h, w->minimumHeight())));
    }
    int x = r.x(), y = r.y();
    // QRect::right() is x + width - 1, hence the + 1 to put the widget's right edge flush with the
    // cell's.
    if (a & Qt::AlignRight) x = r.right() + 1 - size.width();
    else if (a & Qt::AlignHCenter) x = r.x() + (r.width() - size.width()) / 2;
    if (a & Qt::AlignBottom) y = r.bottom() + 1 - size.height();
    else if (a & Qt::AlignVCenter) y = r.y() + (r.height() - size.height()) / 2;
    w->setGeometry(x, y, size.width(), size.height());
  }

 private:
  QSize grow(QSize s) const {
    // Saturates at QWIDGETSIZE_MAX so that an unbounded maximum stays unbounded instead of
    // overflowing when padding is added.
    auto add = [](int v, int d) { return v >= QWIDGETSIZE_MAX - d ? QWIDGETSIZE_MAX : v + d; };
    return {add(s.width(), pad_.left() + pad_.right()), add(s.height(), pad_.top() + pad_.bottom())};
  }
  QMargins pad_;
};

// For example, top|left|right gives AlignTop alone: stretched across the cell and held at its top;
// none gives AlignCenter.
Qt::Alignment alignmentOf(Stick sticky) {
  bool n = sticksTo(sticky, Stick::top), s = sticksTo(sticky, Stick::bottom);
  bool e = sticksTo(sticky, Stick::right), w = sticksTo(sticky, Stick::left);
  Qt::Alignment a;
  if (n && !s) a |= Qt::AlignTop;
  if (s && !n) a |= Qt::AlignBottom;
  if (!n && !s) a |= Qt::AlignVCenter;
  if (w && !e) a |= Qt::AlignLeft;
  if (e && !w) a |= Qt::AlignRight;
  if (!w && !e) a |= Qt::AlignHCenter;
  // stretched along an axis where both sides are sticky
  return a;
}

// Sets every background role and every text role, so windows, entries and buttons all take the
// same two colours.
void setColors(QWidget* w, const QString& fg, const QString& bg) {
  QPalette p = w->palette();
  p.setColor(QPalette::Window, QColor(bg));
  p.setColor(QPalette::Base, QColor(bg));
  p.setColor(QPalette::Button, QColor(bg));
  p.setColor(QPalette::WindowText, QColor(fg));
  p.setColor(QPalette::Text, QColor(fg));
  p.setColor(QPalette::ButtonText, QColor(fg));
  w->setPalette(p);
  // Without auto-fill the Window colour is not painted behind the widget.
  w->setAutoFillBackground(true);
}

}  // namespace

namespace {

// what a grid item asks for: its preferred size with its padding, at least its minimum, and for
// text that wraps the height it needs at that width
QSize askedSize(const QLayoutItem* item) {
  // Expanding to (0, 0) turns a negative hint into zero.
  QSize s = item->sizeHint().expandedTo(item->minimumSize()).expandedTo(QSize(0, 0));
  if (item->hasHeightForWidth()) s.setHeight(std::max(s.height(), item->heightForWidth(s.width())));
  return s;
}

// A row or column run that one item covers, and the size the item asks across all of it.
struct Span {
  int first, count, asked;
};

// widens the slots under spans that ask for more than their sum: the slots with weight in
// proportion to it, else the last slot
void widenForSpans(std::vector<int>& size, const std::vector<int>& weight, const std::vector<Span>& spans) {
  // Example: slots 20 and 30 with weights 1 and 1 under a span asking 70 are 20 short, so each
  // gets 10, giving 30 and 40.
  for (const Span& sp : spans) {
    int have = 0, weights = 0;
    for (int k = sp.first; k < sp.first + sp.count; ++k) {
      have += size[k];
      weights += weight[k];
    }
    int missing = sp.asked - have;
    if (missing <= 0) continue;
    if (weights == 0) {
      size[sp.first + sp.count - 1] += missing;
      continue;
    }
    int given = 0, before = 0;
    for (int k = sp.first; k < sp.first + sp.count; ++k) {
      before += weight[k];
      // Giving each slot the running share minus what was already given makes the increments add
      // up to exactly `missing` despite truncation.
      int upTo = static_cast<int>(static_cast<long long>(missing) * before / weights);
      size[k] += upTo - given;
      given = upTo;
    }
  }
}

// shares out the difference between the room and the slots' sum by weight; a shortfall is
// taken from slots with weight, in proportion, down to their minimum sizes
void shareByWeight(std::vector<int>& size, const std::vector<int>& weight, const std::vector<int>& minimum, int room) {
  int sum = 0;
  for (int v : size) sum += v;
  int diff = room - sum;
  if (diff > 0) {
    long long weights = 0;
    for (int w : weight) weights += w;
    // With no weight at all, the surplus is left unused and the slots keep their asked sizes.
    if (weights == 0) return;
    long long before = 0;
    int given = 0;
    for (std::size_t k = 0; k < size.size(); ++k) {
      before += weight[k];
      // Example: sizes 100 and 50, weights 1 and 3, room 190: diff 40, so the slots become 110 and
      // 80.
      int upTo = static_cast<int>(diff * before / weights);
      size[k] += upTo - given;
      given = upTo;
    }
    return;
  }
  // Repeats because a slot capped at its minimum leaves part of its share untaken; the next pass
  // spreads that over the slots still above their minimum.
  while (diff < 0) {
    long long weights = 0;
    for (std::size_t k = 0; k < size.size(); ++k)
      if (weight[k] > 0 && size[k] > minimum[k]) weights += weight[k];
    if (weights == 0) return;
    int need = -diff, taken = 0;
    long long before = 0;
    int planned = 0;
    for (std::size_t k = 0; k < size.size(); ++k) {
      if (!(weight[k] > 0 && size[k] > minimum[k])) continue;
      before += weight[k];
      // Rounding up means the last eligible slot's running share equals `need` exactly. Example:
      // sizes 100 and 100, minimums 90 and 0, weights 1 and 1, room 150: the first pass takes 10
      // and 25, the second takes 15 from the second slot, ending at 90 and 85.
      int upTo = static_cast<int>((need * before + weights - 1) / weights);
      int take = std::min(upTo - planned, size[k] - minimum[k]);
      planned = upTo;
      size[k] -= take;
      taken += take;
    }
    // Nothing left to take: the slots stay larger than the room and the layout overflows.
    if (taken == 0) return;
    diff += taken;
  }
}

// Returns size + 1 edges, so slot k spans at[k] to at[k + 1]; for example sizes 10 and 20 from
// start 5 give 5, 15, 35.
std::vector<int> offsets(const std::vector<int>& size, int start) {
  std::vector<int> at(size.size() + 1, start);
  for (std::size_t k = 0; k < size.size(); ++k) at[k + 1] = at[k] + size[k];
  return at;
}

}  // namespace

void TkGrid::requested(Axis& rows, Axis& columns) const {
  const int nr = rowCount(), nc = columnCount();
  rows = {std::vector<int>(nr), std::vector<int>(nr), std::vector<int>(nr)};
  columns = {std::vector<int>(nc), std::vector<int>(nc), std::vector<int>(nc)};
  for (int r = 0; r < nr; ++r) {
    // Each slot starts at its minimum size, so an empty row or column still takes that much.
    rows.minimum[r] = rows.size[r] = rowMinimumHeight(r);
    rows.weight[r] = rowStretch(r);
  }
  for (int c = 0; c < nc; ++c) {
    columns.minimum[c] = columns.size[c] = columnMinimumWidth(c);
    columns.weight[c] = columnStretch(c);
  }
  std::vector<Span> rowSpans, columnSpans;
  for (int i = 0; i < count(); ++i) {
    QLayoutItem* item = itemAt(i);
    // Hidden items ask for nothing, so they claim no space.
    if (item->isEmpty()) continue;
    int r, c, rs, cs;
    getItemPosition(i, &r, &c, &rs, &cs);
    // Clamps the span to the grid and to at least one slot, so the span's indices stay inside the
    // vectors.
    rs = std::max(1, std::min(rs, nr - r));
    cs = std::max(1, std::min(cs, nc - c));
    QSize asked = askedSize(item);
    // Single-slot items are settled first; span requests are applied afterwards so they only widen
    // what is still short.
    if (rs == 1) rows.size[r] = std::max(rows.size[r], asked.height());
    else rowSpans.push_back({r, rs, asked.height()});
    if (cs == 1) columns.size[c] = std::max(columns.size[c], asked.width());
    else columnSpans.push_back({c, cs, asked.width()});
  }
  widenForSpans(rows.size, rows.weight, rowSpans);
  widenForSpans(columns.size, columns.weight, columnSpans);
}

void TkGrid::setGeometry(const QRect& rect) {
  // Stores the rectangle in the base layout before the items are placed.
  QLayout::setGeometry(rect);
  Axis rows, columns;
  requested(rows, columns);
  QRect room = rect.marginsRemoved(contentsMargins());
  shareByWeight(rows.size, rows.weight, rows.minimum, room.height());
  shareByWeight(columns.size, columns.weight, columns.minimum, room.width());
  // Rows and columns are placed edge to edge, with no spacing added between them.
  std::vector<int> y = offsets(rows.size, room.top()), x = offsets(columns.size, room.left());
  for (int i = 0; i < count(); ++i) {
    QLayoutItem* item = itemAt(i);
    if (item->isEmpty()) continue;
    int r, c, rs, cs;
    getItemPosition(i, &r, &c, &rs, &cs);
    // The end index is clamped to the slot count, which keeps it within the n + 1 edges returned
    // by offsets.
    int lastRow = std::min<int>(r + std::max(1, rs), static_cast<int>(rows.size.size()));
    int lastColumn = std::min<int>(c + std::max(1, cs), static_cast<int>(columns.size.size()));
    item->setGeometry(QRect(x[c], y[r], x[lastColumn] - x[c], y[lastRow] - y[r]));
  }
}

// The asked sizes before any sharing by weight, plus the contents margins.
QSize TkGrid::sizeHint() const {
  Axis rows, columns;
  requested(rows, columns);
  int h = 0, w = 0;
  for (int v : rows.size) h += v;
  for (int v : columns.size) w += v;
  QMargins m = contentsMargins();
  return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

QFont uiFont(const Layout& layout, double nominal, FontStyle style) {
  QFont f;
  // The list is tried in order, falling back to later families when an earlier one is not
  // installed.
  f.setFamilies({"Avenir", "Avenir Next", "Nunito Sans", "DejaVu Sans"});
  // Sizes are in pixels, raised to readableFontPixels when the layout's size is smaller.
  f.setPixelSize(std::max(readableFontPixels, layout.font(nominal)));
  f.setBold(style == FontStyle::bold || style == FontStyle::boldItalic);
  f.setItalic(style == FontStyle::italic || style == FontStyle::boldItalic);
  return f;
}

void fillBackground(QWidget* widget, const QString& colour) {
  QPalette p = widget->palette();
  p.setColor(QPalette::Window, QColor(colour));
  widget->setPalette(p);
  widget->setAutoFillBackground(true);
}

void place(QGridLayout* grid, QWidget* widget, int row, int col, const Place& how) {
  QMargins pad(how.padLeft, how.padTop, how.padRight, how.padBottom);
  // The widget is moved to the grid's parent first; a widget that changes parent becomes hidden,
  // hence the show() at the end.
  if (widget->parentWidget() != grid->parentWidget()) widget->setParent(grid->parentWidget());
  auto* item = new PaddedItem(widget, pad);
  // The alignment is set on the item itself as well, because PaddedItem::setGeometry reads its own
  // alignment().
  item->setAlignment(alignmentOf(how.sticky));
  grid->addItem(item, row, col, how.rowSpan, how.colSpan, alignmentOf(how.sticky));
  widget->show();
}

namespace {

// the text laid out at `width`, its long words broken anywhere
void layOutBroken(QTextDocument& doc, const QLabel& label, int width) {
  // A zero margin makes the document's height the height of the text alone.
  doc.setDocumentMargin(0);
  doc.setDefaultFont(label.font());
  // Only the label's horizontal alignment applies inside the document; the vertical one is handled
  // by the painter.
  QTextOption option(label.alignment() & Qt::AlignHorizontal_Mask);
  // This mode breaks at blanks where it can and inside a word only when the word alone is wider
  // than the line.
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  doc.setDefaultTextOption(option);
  doc.setPlainText(label.text());
  doc.setTextWidth(width);
}

}  // namespace

bool WrapLabel::breaksWords(int width) const {
  // Without word wrap, or without a positive width, QLabel's own layout is used.
  if (!wordWrap() || width <= 0) return false;
  QFontMetrics fm(font());
  // Compiled once and shared by every call.
  static const QRegularExpression blanks("\\s+");
  for (const QString& word : text().split(blanks, Qt::SkipEmptyParts))
    if (fm.horizontalAdvance(word) > width) return true;
  return false;
}

// the width the text is laid out at: the label's own while it has one, else its fixed width
int WrapLabel::widthForText() const {
  // A maximum width below QWIDGETSIZE_MAX, as set by makeLabel's setFixedWidth, is used even
  // before the label has been given its geometry.
  if (maximumWidth() < QWIDGETSIZE_MAX) return maximumWidth() - contentsMargins().left() - contentsMargins().right();
  return contentsRect().width();
}

int WrapLabel::heightForWidth(int width) const {
  const QMargins m = contentsMargins();
  const int inner = width - m.left() - m.right();
  // Only text with a word wider than the inner width is laid out here; other text keeps QLabel's
  // measurement.
  if (!breaksWords(inner)) return QLabel::heightForWidth(width);
  QTextDocument doc;
  layOutBroken(doc, *this, inner);
  // The document's fractional height is rounded up so that the last line is not clipped.
  return static_cast<int>(std::ceil(doc.size().height())) + m.top() + m.bottom();
}

QSize WrapLabel::sizeHint() const {
  QSize hint = QLabel::sizeHint();
  const int inner = widthForText();
  if (!breaksWords(inner)) return hint;
  const QMargins m = contentsMargins();
  // The hint takes the whole text width and the height the broken text needs at that width.
  return {inner + m.left() + m.right(), heightForWidth(inner + m.left() + m.right())};
}

QSize WrapLabel::minimumSizeHint() const {
  // When words are broken, the minimum is the full hint, so the grid cannot squeeze the label
  // below the height of its broken lines.
  if (!breaksWords(widthForText())) return QLabel::minimumSizeHint();
  return sizeHint();
}

void WrapLabel::paintEvent(QPaintEvent* e) {
  const QRect box = contentsRect();
  // Paints the same way heightForWidth measured: by QLabel unless a word has to be broken.
  if (!breaksWords(box.width())) return QLabel::paintEvent(e);
  QTextDocument doc;
  layOutBroken(doc, *this, box.width());
  const int height = static_cast<int>(std::ceil(doc.size().height()));
  int top = box.top();
  // Example: a contents box from 0 to 100 high with 40 pixels of text, centred vertically, draws
  // the text from 30.
  if (alignment() & Qt::AlignBottom) top = box.bottom() + 1 - height;
  else if (alignment() & Qt::AlignVCenter) top = box.top() + (box.height() - height) / 2;
  QPainter p(this);
  p.translate(box.left(), top);
  QAbstractTextDocumentLayout::PaintContext context;
  // The text takes the label's foreground role, from the Disabled colour group while the label is
  // disabled.
  context.palette.setColor(QPalette::Text,
                           palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
  // The painter's origin has been moved to `top`, so box.top() - top places the clip at the box's
  // top in document coordinates.
  context.clip = QRectF(0, box.top() - top, box.width(), box.height());
  doc.documentLayout()->draw(&p, context);
}

QLabel* makeLabel(const QString& text, const QFont& font, const QString& fg, const QString& bg, int wrapLength,
                  Qt::Alignment align) {
  auto* l = new WrapLabel(text);
  l->setFont(font);
  setColors(l, fg, bg);
  l->setAlignment(align);
  // Example: a widest line of 80 pixels with a wrap length of 150 gives a width of 82; a widest
  // line of 180 gives 150.
  if (wrapLength > 0) {
    // as wide as the longest line, wrapped at the wrap length
    QFontMetrics fm(font);
    int widest = 0;
    for (const QString& line : text.split('\n')) widest = std::max(widest, fm.horizontalAdvance(line));
    l->setWordWrap(true);
    l->setFixedWidth(std::min(widest + 2, wrapLength));
  }
  // Plain text, so the text is never read as markup.
  l->setTextFormat(Qt::PlainText);
  // The height is fixed at the hint, so the grid gives the label no more height than its text
  // needs.
  l->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return l;
}

WrapButton::WrapButton(const QString& text, const QFont& font, int widthChars, int heightLines, int wrapLength,
                       const QString& fg, const QString& bg, QWidget* parent)
    : QAbstractButton(parent),
      widthChars_(widthChars),
      heightLines_(heightLines),
      wrapLength_(wrapLength),
      fg_(fg),
      bg_(bg) {
  setText(text);
  setFont(font);
  setCursor(Qt::PointingHandCursor);
  // A fixed size policy keeps the button at its hint, which depends only on font, text and the
  // size fields.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFocusPolicy(Qt::NoFocus);
}

QString WrapButton::wrapped() const {
  // break the text into lines no longer than the wrap length, at blanks where possible
  QFontMetrics fm(font());
  QStringList out;
  for (const QString& para : text().split('\n')) {
    // A wrap length of 0 or less keeps each paragraph on one line.
    if (wrapLength_ <= 0) {
      out << para;
      continue;
    }
    QString line;
    // Splitting on single spaces keeps each run of spaces; a first word is always accepted, so a
    // word wider than the wrap length stands on a line of its own rather than being split.
    for (const QString& word : para.split(' ')) {
      QString candidate = line.isEmpty() ? word : line + ' ' + word;
      if (!line.isEmpty() && fm.horizontalAdvance(candidate) > wrapLength_) {
        out << line;
        line = word;
      } else {
        line = candidate;
      }
    }
    out << line;
  }
  return out.join('\n');
}

QSize WrapButton::sizeHint() const {
  QFontMetrics fm(font());
  QStringList lines = wrapped().split('\n');
  int textWidth = 0;
  for (const auto& l : lines) textWidth = std::max(textWidth, fm.horizontalAdvance(l));
  // Example: 13 characters of average width 8 give 104; text 120 wide widens it to 120, and a font
  // height of 20 adds 5 of padding on each side.
  int w = widthChars_ > 0 ? widthChars_ * fm.averageCharWidth() : textWidth;
  int h = (heightLines_ > 0 ? heightLines_ : static_cast<int>(lines.size())) * fm.lineSpacing();
  int pad = std::max(2, fm.height() / 4);
  return {std::max(w, textWidth) + 2 * pad + 2 * borderWidth_, h + 2 * pad + 2 * borderWidth_};
}

void WrapButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Disabled faces are slightly darker, and a pressed face darker again.
  QColor bg = isEnabled() ? bg_ : bg_.darker(108);
  if (isDown()) bg = bg.darker(115);
  if (borderWidth_ > 0) {
    // The border is drawn by filling the whole rectangle in its colour and then the inside in the
    // face colour.
    p.fillRect(rect(), borderColor_);
    p.fillRect(rect().adjusted(borderWidth_, borderWidth_, -borderWidth_, -borderWidth_), bg);
  } else {
    p.fillRect(rect(), bg);
  }
  p.setPen(isEnabled() ? fg_ : QColor(disabledText));
  p.setFont(font());
  p.drawText(rect(), Qt::AlignCenter, wrapped());
}

PictureCheck::PictureCheck(const QPixmap& empty, const QPixmap& ticked, QWidget* parent)
    : QAbstractButton(parent), empty_(empty), ticked_pix_(ticked) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::NoFocus);
}

void PictureCheck::setTicked(bool on) {
  // Skips the repaint when the state does not change.
  if (ticked_ == on) return;
  ticked_ = on;
  update();
}

void PictureCheck::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawPixmap(0, 0, empty_);
  // The ticked picture is drawn over the empty one from the same corner.
  if (ticked_) p.drawPixmap(0, 0, ticked_pix_);
}

QLineEdit* makeEntry(const QString& text, const QFont& font, int widthChars, const QString& bg) {
  auto* e = new QLineEdit(text);
  e->setFont(font);
  QFontMetrics fm(font);
  // Eight pixels beyond the characters' width.
  e->setFixedWidth(widthChars * fm.averageCharWidth() + 8);
  // a thin frame, so that an entry shows on a panel of its own colour; grey while disabled
  e->setStyleSheet(QString("QLineEdit { border: 1px solid %5; padding: 1px 3px; background: %1; color: %2; }"
                           "QLineEdit:disabled { background: %3; color: %6; }"
                           "QLineEdit[refused=\"true\"] { border: 2px solid %4; padding: 0px 2px; }")
                       .arg(bg, colour::black, colour::strip, colour::refusal, colour::frame, disabledEntryText));
  // textEdited comes only from typing, not from setText, so a refusal lasts until the user changes
  // the text.
  QObject::connect(e, &QLineEdit::textEdited, e, [e] { setEntryRefused(e, false); });
  return e;
}

void setEntryEnabled(QLineEdit* entry, bool enabled) { entry->setEnabled(enabled); }

void setEntryRefused(QLineEdit* entry, bool refused) {
  // Skips the repolish when nothing changes.
  if (entry->property("refused").toBool() == refused) return;
  entry->setProperty("refused", refused);
  // the style sheet reads the property only when the style is applied again
  entry->style()->unpolish(entry);
  entry->style()->polish(entry);
}

ScrollList::ScrollList(QWidget* parent) : QScrollArea(parent) {
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The inner widget follows the viewport's width, and the horizontal bar is always off, so rows
  // never scroll sideways.
  setWidgetResizable(true);
  inner_ = new QWidget;
  setColors(inner_, colour::black, colour::white);
  rows_ = new QGridLayout(inner_);
  rows_->setContentsMargins(0, 0, 0, 0);
  rows_->setSpacing(0);
  // Rows pack from the top left instead of spreading over the height.
  rows_->setAlignment(Qt::AlignTop | Qt::AlignLeft);
  setWidget(inner_);
  // The viewport is painted white too, so the area under short content matches the rows.
  setColors(viewport(), colour::black, colour::white);
}

bool wheelScrolls(double top, double bottom, int d) {
  // Positive d scrolls up: at the top only d of 0 or below passes, at the bottom only 0 or above.
  // Content that fits whole passes the first two tests for every d.
  if (top == 0 && d <= 0) return true;
  if (bottom == 1 && d >= 0) return true;
  return top != 0 && bottom != 1;
}

void scrollByWheel(QAbstractScrollArea* view, int delta) {
  QScrollBar* bar = view->verticalScrollBar();
  // Fractions are of the whole content, its scroll range plus one page. Example: range 0 to 300,
  // page 100, value 0: total 400, top 0, bottom 0.25.
  double total = bar->maximum() - bar->minimum() + bar->pageStep();
  double top = total > 0 ? (bar->value() - bar->minimum()) / total : 0;
  double bottom = total > 0 ? (bar->value() - bar->minimum() + bar->pageStep()) / total : 1;
  if (!wheelScrolls(top, bottom, delta)) return;
  // Integer division makes a delta under 120 move nothing; 240 moves two single steps upward.
  int units = -(delta / 120);
  bar->setValue(bar->value() + units * bar->singleStep());
}

void ScrollList::resizeEvent(QResizeEvent* e) {
  QScrollArea::resizeEvent(e);
  // a unit of the wheel is a tenth of the visible height
  verticalScrollBar()->setSingleStep(std::max(1, viewport()->height() / 10));
}

void ScrollList::wheelEvent(QWheelEvent* e) {
  scrollByWheel(this, e->angleDelta().y());
  // Accepted so that the wheel event does not reach the parent.
  e->accept();
}

}  // namespace kelvaro::frontend

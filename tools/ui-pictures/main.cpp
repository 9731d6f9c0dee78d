// Draws the interface pictures of the desktop program: the logo, the three tile pictures and the
// check-box pictures. Everything is drawn from shapes (no fonts), so the pictures are the same on
// every machine.
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

namespace {

// A picture of that size on one background, with an antialiased painter on it.
struct Canvas {
  // The image field is declared before the painter, so it is built first and the painter starts on
  // a finished picture; swapping the two fields would point the painter at an image not yet
  // constructed.
  Canvas(int width, int height, const QColor& background) : image(filled(width, height, background)), painter(&image) {
    painter.setRenderHint(QPainter::Antialiasing);
  }
  // Ends the painter before handing the image out, so all drawing is finished; the canvas takes no
  // more drawing after this.
  QImage done() {
    painter.end();
    return image;
  }
  // Static because it runs in the member initialiser list, before the painter exists.
  static QImage filled(int width, int height, const QColor& background) {
    QImage img(width, height, QImage::Format_ARGB32_Premultiplied);
    img.fill(background);
    return img;
  }
  QImage image;
  QPainter painter;
};

// A 2x4 brick seen from the front: body, a darker lower edge and its studs on top.
void brick(QPainter& p, QRectF r, QColor c, int studs) {
  p.setPen(Qt::NoPen);
  p.setBrush(c);
  p.drawRect(r);
  p.setBrush(c.darker(125));
  // The darker lower edge is the bottom 14% of the brick's height.
  p.drawRect(QRectF(r.left(), r.bottom() - r.height() * 0.14, r.width(), r.height() * 0.14));
  double sw = r.width() / studs;
  for (int k = 0; k < studs; ++k) {
    // Studs stand above r.top(), outside the brick rectangle, 22% of its height tall; each is 60%
    // of its slot, starting 20% in, so it is centred. For a 23-wide brick with 2 studs the slots
    // are 11.5, and the first stud starts 2.3 in and is 6.9 wide.
    QRectF stud(r.left() + sw * (k + 0.2), r.top() - r.height() * 0.22, sw * 0.6, r.height() * 0.22);
    p.setBrush(c.lighter(112));
    p.drawRect(stud);
  }
}

// A round stud seen from above, as a mosaic shows it.
void stud(QPainter& p, QRectF cell, QColor c) {
  p.setPen(Qt::NoPen);
  p.setBrush(c.darker(115));
  p.drawRect(cell);
  p.setBrush(c);
  // The body circle is inset 16% on every side. The highlight sits up and to the left: 30% and 45%
  // off the sides, 26% and 50% off top and bottom.
  p.drawEllipse(cell.adjusted(cell.width() * 0.16, cell.height() * 0.16, -cell.width() * 0.16, -cell.height() * 0.16));
  p.setBrush(c.lighter(130));
  p.drawEllipse(cell.adjusted(cell.width() * 0.3, cell.height() * 0.26, -cell.width() * 0.45, -cell.height() * 0.5));
}

// The letters of the logo on a 5 x 7 grid of bricks.
const std::vector<std::pair<char, std::vector<const char*>>> glyphs = {
    {'K', {"X...X", "X..X.", "X.X..", "XX...", "X.X..", "X..X.", "X...X"}},
    {'E', {"XXXXX", "X....", "X....", "XXXX.", "X....", "X....", "XXXXX"}},
    {'L', {"X....", "X....", "X....", "X....", "X....", "X....", "XXXXX"}},
    {'V', {"X...X", "X...X", "X...X", "X...X", "X...X", ".X.X.", "..X.."}},
    {'A', {".XXX.", "X...X", "X...X", "XXXXX", "X...X", "X...X", "X...X"}},
    {'R', {"XXXX.", "X...X", "X...X", "XXXX.", "X.X..", "X..X.", "X...X"}},
    {'O', {".XXX.", "X...X", "X...X", "X...X", "X...X", "X...X", ".XXX."}},
};

QImage logo() {
  const char* word = "KELVARO";
  const QColor colours[] = {QColor(201, 26, 9),   QColor(242, 205, 55), QColor(0, 85, 191),  QColor(35, 120, 65),
                            QColor(254, 138, 24), QColor(201, 26, 9),   QColor(242, 205, 55)};
  const int cell = 16, gap = 8, rows = 7;
  // With 7 letters, each 5 cells of 16 plus an 8 gap: 7 × 88 − 8 + 32 of margin = 640 wide; the
  // height is 7 × 16 + 32 + 2 = 146.
  int width = static_cast<int>(std::strlen(word)) * (5 * cell + gap) - gap + 2 * cell;
  Canvas c(width, rows * cell + 2 * cell + 2, Qt::black);
  QPainter& p = c.painter;
  for (int k = 0; word[k]; ++k) {
    // Starts from the first glyph and keeps the last match, so a letter with no glyph is drawn as
    // 'K'.
    const auto* g = &glyphs.front().second;
    for (const auto& [letter, rowsOf] : glyphs)
      if (letter == word[k]) g = &rowsOf;
    double x0 = cell + k * (5 * cell + gap);
    for (int r = 0; r < rows; ++r)
      for (int col = 0; col < 5; ++col)
        if ((*g)[r][col] == 'X') {
          QRectF cellRect(x0 + col * cell, cell + 2 + r * cell, cell - 1, cell - 1);
          // Colours go by letter position, so the word may have at most as many letters as there
          // are seven colours.
          stud(p, cellRect, colours[k]);
        }
  }
  return c.done();
}

QImage terrain() {
  Canvas c(300, 220, Qt::white);
  QPainter& p = c.painter;
  // columns of bricks: a hill with snow, grass and a lake in front
  const int heights[] = {3, 4, 6, 8, 9, 8, 6, 4, 3, 2, 2, 3};
  const double bw = 24, bh = 14;
  for (int col = 0; col < 12; ++col) {
    for (int r = 0; r < heights[col]; ++r) {
      // The top brick of a column is snow on the columns at least 8 high (heights 8, 9, 8) and
      // grass elsewhere; the two bottom rows are earth and the rest rock.
      QColor colour = r == heights[col] - 1 ? (heights[col] >= 8 ? QColor(244, 244, 244) : QColor(75, 151, 74))
                                            : QColor(r < 2 ? 88 : 108, r < 2 ? 57 : 110, r < 2 ? 39 : 104);
      // Row r fills from 205 − (r+1)·14 up to 205 − r·14, so columns stack up from the baseline at
      // 205.
      brick(p, QRectF(6 + col * bw, 205 - (r + 1) * bh, bw - 1, bh - 1), colour, 2);
    }
  }
  // water over the low ground
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 85, 191, 200));
  // Covers columns 9 to 11 (heights 2, 2, 3) to 2.5 rows high; alpha 200 lets the bricks show
  // through.
  p.drawRect(QRectF(6 + 9 * bw, 205 - 2.5 * bh, 3 * bw, 2.5 * bh));
  // a pine on the slope
  p.setBrush(QColor(88, 57, 39));
  // The trunk stands on column 2, whose top is at 205 − 6·14 = 121.
  p.drawRect(QRectF(6 + 2 * bw + 9, 205 - 6 * bh - 18, 6, 18));
  QColor pine(24, 70, 50);
  for (int k = 0; k < 3; ++k) {
    // Three tiers 42, 32 and 22 wide, each 22 tall and raised 14 above the last, so they overlap.
    double w = 42 - k * 10, y = 205 - 6 * bh - 18 - k * 14;
    QPainterPath tri;
    tri.moveTo(6 + 2 * bw + 12 - w / 2, y);
    tri.lineTo(6 + 2 * bw + 12 + w / 2, y);
    tri.lineTo(6 + 2 * bw + 12, y - 22);
    tri.closeSubpath();
    p.setBrush(pine);
    p.drawPath(tri);
  }
  return c.done();
}

QImage sculpture() {
  Canvas c(300, 220, Qt::white);
  QPainter& p = c.painter;
  // a sphere built of bricks: each row as wide as the circle at its height, shaded by height
  const double bh = 14, cx = 150, r = 92;
  for (int row = 0; row < 13; ++row) {
    double y = 205 - (row + 1) * bh;
    // dy runs from the row's middle to the sphere's centre at 205 − 91 = 114.
    double dy = (y + bh / 2) - (205 - 13 * bh / 2);
    double half = std::sqrt(std::max(0.0, r * r - dy * dy));
    // The width is a whole number of 14-wide studs. Row 0: y 191, dy 84, half √1408 ≈ 37.5, so 5
    // studs, 70 wide; row 6: dy 0, 13 studs, 182 wide.
    int studs = std::max(1, static_cast<int>(half * 2 / 14));
    double w = studs * 14;
    // Brightness rises from 0.55 on the bottom row to 0.97 on the top row.
    QColor shade = QColor::fromHsvF(0.58, 0.75, 0.55 + 0.035 * row);
    brick(p, QRectF(cx - w / 2, y, w - 1, bh - 1), shade, studs);
  }
  return c.done();
}

QImage mosaic() {
  Canvas c(300, 220, Qt::white);
  QPainter& p = c.painter;
  // a sunset over the sea, 20 x 14 studs
  const int cols = 20, rows = 14;
  const double cell = 14.5;
  // Centres the grid: 290 by 203 leaves margins of 5 and 8.5.
  double x0 = (300 - cols * cell) / 2, y0 = (220 - rows * cell) / 2;
  for (int y = 0; y < rows; ++y)
    for (int x = 0; x < cols; ++x) {
      // The sun's centre is at (9.5, 8) with radius √20 ≈ 4.5; the sea test runs first, so the
      // rows from 9 down hide the sun's lower part.
      double dx = x - 9.5, dy = y - 8.0;
      QColor colour;
      if (y >= 9) colour = (x + y) % 5 == 0 ? QColor(90, 147, 219) : QColor(0, 85, 191);
      else if (dx * dx + dy * dy < 20) colour = QColor(242, 205, 55);
      else if (y >= 6) colour = QColor(254, 138, 24);
      else if (y >= 3) colour = QColor(201, 26, 9);
      else colour = QColor(129, 0, 123);
      stud(p, QRectF(x0 + x * cell, y0 + y * cell, cell - 0.5, cell - 0.5), colour);
    }
  return c.done();
}

// the framed white box, with what `inside` draws in it
QImage box(const std::function<void(QPainter&)>& inside) {
  // The transparent background keeps the corners outside the frame clear; the 5-wide pen around
  // 4.5 to 59.5 reaches from 2 to 62.
  Canvas c(64, 64, Qt::transparent);
  QPainter& p = c.painter;
  p.setPen(QPen(QColor(40, 40, 40), 5));
  p.setBrush(Qt::white);
  p.drawRoundedRect(QRectF(4.5, 4.5, 55, 55), 6, 6);
  inside(p);
  return c.done();
}

QImage boxEmpty() {
  return box([](QPainter&) {});
}

QImage boxTicked() {
  return box([](QPainter& p) {
    QPainterPath tick;
    tick.moveTo(15, 33);
    tick.lineTo(27, 46);
    tick.lineTo(50, 17);
    p.setPen(QPen(QColor(35, 120, 65), 8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(tick);
  });
}

QImage boxSelected() {
  return box([](QPainter& p) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 85, 191));
    p.drawRoundedRect(QRectF(16, 16, 32, 32), 4, 4);
  });
}

struct Picture {
  const char* file;
  QImage (*draw)();
};

const Picture pictures[] = {
    {"kvlp.png", logo},     {"terrain.png", terrain}, {"sculpt.png", sculpture}, {"KVN4.png", mosaic},
    {"boxE.png", boxEmpty}, {"boxC.png", boxTicked},  {"boxS.png", boxSelected},
};

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc != 3 || (std::strcmp(argv[1], "write") != 0 && std::strcmp(argv[1], "check") != 0)) {
    std::fprintf(stderr, "usage: ui-pictures write|check ASSET_DIR\n");
    return 2;
  }
  bool write = std::strcmp(argv[1], "write") == 0;
  std::string dir = argv[2];
  int problems = 0;
  for (const auto& pic : pictures) {
    // Drawn and read pictures both go to ARGB32, so the comparison matches pixels rather than the
    // premultiplied drawing format.
    QImage img = pic.draw().convertToFormat(QImage::Format_ARGB32);
    QString path = QString::fromStdString(dir + "/" + pic.file);
    if (write) {
      if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        ++problems;
      }
      continue;
    }
    // A missing or unreadable file gives a null image, which never equals the drawn one, so it
    // counts as a problem.
    QImage committed(path);
    if (committed.convertToFormat(QImage::Format_ARGB32) != img) {
      std::fprintf(stderr, "%s is not what ui-pictures draws: run `ui-pictures write`\n", qPrintable(path));
      ++problems;
    }
  }
  // Every picture is written or checked before this; any failure makes the exit code 1.
  return problems ? 1 : 0;
}

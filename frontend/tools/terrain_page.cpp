// The terrain sculptor: a height map drawn as grey squares, shaped by brush strokes of the mouse
// (the left button raises, the right button lowers) and by five automatic shapes; a panel of
// sliders and the landscape style; "Proceed" writes the terrain files into the asset folder and
// hands them to the generation page with landscape mode on. The terrain lives in the settings
// store, so the generation and result pages' Back return to it unchanged.
#include <algorithm>
#include <memory>
#include <stdexcept>

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QSlider>

#include "frontend/core/wizard_routes.h"
#include "frontend/pages.h"
#include "frontend/shell/page_parts.h"
#include "frontend/tools/core/terrain.h"

namespace kelvaro::frontend {

namespace fs = std::filesystem;

namespace {

// The map: one grey square per data point, lighter for higher ground, with thin black outlines.
class TerrainMap : public QWidget {
 public:
  explicit TerrainMap(const Terrain& terrain) : terrain_(terrain) {
    setObjectName("terrainMap");
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::CrossCursor);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const double W = width(), H = height();
    const int dx = terrain_.dx, dz = terrain_.dz;
    p.setPen(QPen(Qt::black, 1));
    for (int x = 0; x < dx; ++x) {
      for (int z = 0; z < dz; ++z) {
        QRectF cell(QPointF(x * W / dx, z * H / dz), QPointF((x + 1) * W / dx, (z + 1) * H / dz));
        QString hex = QString::fromStdString(kvlHex(terrain_.at(x, z)));
        p.setBrush(QColor("#" + hex + hex + hex));
        p.drawRect(cell);
      }
    }
  }

 private:
  const Terrain& terrain_;
};

// the page's controls, which the brush, the shapes and Proceed read
struct Controls {
  QPointer<QSlider> dx, dz, radius, strength, factor, length;
  QPointer<QComboBox> style;
  QPointer<TerrainMap> map;
  QPointer<QLabel> title;
  QPointer<QAbstractButton> proceed;
  QPointer<QObject> mouse;  // the window's mouse handler while the page takes strokes
  UnseededTerrainRandom random;
};

void redraw(App& app, Controls& c);
void processTerrain(App& app, const std::shared_ptr<Controls>& c);

// getLSCText: the controls into the store; a new data-point count resizes the terrain, keeping
// the heights of the cells the two grids share
void getLSCText(App& app, Controls& c) {
  Store& s = app.store;
  auto value = [](const QPointer<QSlider>& slider, std::int64_t fallback) {
    return slider ? static_cast<std::int64_t>(slider->value()) : fallback;
  };
  s.dx = value(c.dx, 30);
  s.dz = value(c.dz, 30);
  s.har = c.factor ? c.factor->value() / 10.0 : 4;
  if (c.style) s.oneMat = c.style->currentText().toStdString();
  s.lscRad = value(c.radius, 2);
  s.lscSharp = std::clamp<std::int64_t>(value(c.strength, 50), 0, 100);
  s.desiredMaxDimension = value(c.length, 30);
  resizeTerrain(s.terrain, static_cast<int>(s.dx), static_cast<int>(s.dz));
}

// updateTerrainDisplay: the map at its size for the grid, drawn anew
void redraw(App& app, Controls& c) {
  getLSCText(app, c);
  if (!c.map) return;
  auto [w, h] = mapCanvasSize(static_cast<int>(app.store.dx), static_cast<int>(app.store.dz), app.layout.ws);
  c.map->setFixedSize(w, h);
  c.map->update();
}

// terrainClick: one stroke of the brush at a point of the map
void terrainClick(App& app, Controls& c, QPoint at, int sign) {
  Store& s = app.store;
  auto [mx, mz] = cellUnderPointer(s.terrain, at.x(), at.y(), c.map->width(), c.map->height());
  brushStroke(s.terrain, mx, mz, static_cast<int>(s.lscRad), static_cast<double>(s.lscSharp), sign);
}

// The window's mouse buttons while the sculptor takes strokes: a press of the left or the right
// button anywhere but on "Proceed" reads the controls, makes a stroke when it is on the map and
// redraws it. Each press is handled once, however far it travels up the widgets.
class TerrainMouse : public QObject {
 public:
  TerrainMouse(App& app, std::shared_ptr<Controls> controls, QObject* owner)
      : QObject(owner), app_(app), c_(std::move(controls)) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !app_.root() || widget->window() != app_.root()) return false;
    auto* me = static_cast<QMouseEvent*>(event);
    int sign = me->button() == Qt::LeftButton ? 1 : me->button() == Qt::RightButton ? -1 : 0;
    if (sign == 0) return false;
    // the same press is offered again to each parent that it propagates to
    if (handled_ && me->timestamp() == lastStamp_ && me->globalPosition() == lastPos_) return false;
    handled_ = true;
    lastStamp_ = me->timestamp();
    lastPos_ = me->globalPosition();
    Controls& c = *c_;
    if (c.proceed && (widget == c.proceed || c.proceed->isAncestorOf(widget))) return false;
    getLSCText(app_, c);
    if (c.map && c.map->isVisible()) {
      QPoint at = c.map->mapFromGlobal(me->globalPosition().toPoint());
      if (c.map->rect().contains(at)) terrainClick(app_, c, at, sign);
    }
    redraw(app_, c);
    return false;
  }

 private:
  App& app_;
  std::shared_ptr<Controls> c_;
  bool handled_ = false;
  quint64 lastStamp_ = 0;
  QPointF lastPos_;
};

// a shape button's action: read the controls, shape, redraw
void shape(App& app, const std::shared_ptr<Controls>& c, void (*make)(Terrain&, TerrainRandom&)) {
  getLSCText(app, *c);
  make(app.store.terrain, c->random);
  redraw(app, *c);
}

QLabel* panelLabel(App& app, const QString& text, double size = 12) {
  return makeLabel(text, app.font(size), colour::black, colour::white, 0, Qt::AlignLeft | Qt::AlignVCenter);
}

// a slider in whole steps, with its value shown beside it
QSlider* slider(App& app, QGridLayout* rows, int row, const QString& name, const QString& text, int from, int to,
                int value) {
  rows->addWidget(panelLabel(app, text), row, 0, Qt::AlignLeft | Qt::AlignVCenter);
  auto* s = new QSlider(Qt::Horizontal);
  s->setObjectName(name);
  s->setRange(from, to);
  s->setSingleStep(1);
  s->setPageStep(1);
  s->setValue(std::clamp(value, from, to));
  s->setFixedWidth(app.layout.px(150));
  QLabel* shown = panelLabel(app, QString::number(s->value()));
  shown->setObjectName(name + "Value");
  shown->setMinimumWidth(QFontMetrics(shown->font()).horizontalAdvance("000") + 4);
  QObject::connect(s, &QSlider::valueChanged, shown, [shown](int v) { shown->setNum(v); });
  rows->addWidget(s, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
  rows->addWidget(shown, row, 2, Qt::AlignLeft | Qt::AlignVCenter);
  return s;
}

void processTerrain(App& app, const std::shared_ptr<Controls>& c) {
  Store& s = app.store;
  if (c->proceed && !c->proceed->isEnabled()) return;
  redraw(app, *c);
  // the terrain files first: a terrain that cannot be written leaves the page as it was
  const char* code = terrainStyleCode(s.oneMat);
  FileStatus st = code ? writeTerrainFiles(app.state.folders.assets, s.terrain, s.har, code)
                       : FileStatus{0, "the landscape style \"" + s.oneMat + "\" is unknown"};
  if (!st.ok()) {
    app.writeError("Could not write the terrain files", std::make_exception_ptr(std::runtime_error(st.error)));
    // the page has no free row: the title makes way for the reason
    if (c->title) {
      c->title->setText(
          QString("The terrain could not be saved for generation: %1").arg(QString::fromStdString(st.error)));
      c->title->setFont(app.font(16));
      c->title->setWordWrap(true);
      c->title->setFixedWidth(app.layout.px(1000));
      QPalette p = c->title->palette();
      p.setColor(QPalette::WindowText, QColor(colour::failure));
      c->title->setPalette(p);
    }
    return;
  }
  // the map goes and the mouse no longer sculpts; Return waits for the generation page
  if (c->map) c->map->hide();
  delete c->mouse;
  app.bindKey("Return", [] {});
  s.doSNOT = true;
  s.doMTL = true;
  s.doColor = true;
  s.fileFormat = "obj";
  handleFilePathData(app, (app.state.folders.assets / terrainObjName).string());
  startEstimate(app, c->proceed);
}

}  // namespace

void terrainSculptor(App& app) {
  Store& s = app.store;
  const Layout& L = app.layout;
  passiveKeys(app, {"F", "f", "k"});
  s.doLandscape = true;
  rememberTool(s, Tool::terrain);
  pageFrame(app, {1, 1}, {}, 2);
  QGridLayout* g = app.grid();
  g->setColumnMinimumWidth(0, L.px(600));
  g->setColumnMinimumWidth(1, L.px(600));
  g->setRowMinimumHeight(3, L.px(100));
  auto c = std::make_shared<Controls>();

  QLabel* title = makeLabel("Landscape Terrain Sculptor", app.font(37), colour::white, colour::page);
  title->setObjectName("title");
  place(g, title, 1, 0, Place().span(2));
  c->title = title;

  auto* proceed = actionButton(app, "genB", "Proceed", 37, 13, 1, [&app, c] { processTerrain(app, c); });
  place(g, proceed, 3, 0, Place().span(2).pady(L.px(10)));
  c->proceed = proceed;
  app.bindKey("Return", [&app, c] { processTerrain(app, c); });
  backButton(app, "backSM", [&app] { app.goHome(); });

  c->map = new TerrainMap(s.terrain);
  place(g, c->map, 2, 0);

  // the controls panel, scrolled by the mouse wheel anywhere in the window
  auto* panel = new ScrollList;
  panel->setObjectName("controls");
  panel->setFixedSize(L.px(450), L.px(350));
  app.setWheelTarget(panel);
  QGridLayout* rows = panel->rows();
  rows->setContentsMargins(L.px(10), L.px(8), L.px(10), L.px(8));
  rows->setHorizontalSpacing(L.px(8));
  rows->setVerticalSpacing(L.px(6));
  QLabel* help = makeLabel(
      "Lighter squares represent higher elevations. Click on the map to increase elevation; right-click to decrease.",
      app.font(12), colour::black, colour::white, 350, Qt::AlignLeft | Qt::AlignVCenter);
  help->setObjectName("help");
  rows->addWidget(help, 0, 0, 1, 3, Qt::AlignLeft);
  s.desiredMaxDimension = std::clamp<std::int64_t>(s.desiredMaxDimension, 8, 48);
  c->dx = slider(app, rows, 1, "dxSlider", "Horizontal data points", 5, 30, static_cast<int>(s.dx));
  c->dz = slider(app, rows, 2, "dzSlider", "Vertical data points", 5, 30, static_cast<int>(s.dz));
  c->radius = slider(app, rows, 3, "radiusSlider", "Brush radius", 1, 8, static_cast<int>(s.lscRad));
  c->strength = slider(app, rows, 4, "strengthSlider", "Brush strength", 0, 100, static_cast<int>(s.lscSharp));
  c->factor =
      slider(app, rows, 5, "factorSlider", "Width : height factor", 2, 50, static_cast<int>(roundHalfEven(s.har * 10)));
  c->length =
      slider(app, rows, 6, "lengthSlider", "Model length (studs)", 8, 48, static_cast<int>(s.desiredMaxDimension));
  rows->addWidget(panelLabel(app, "Landscape style"), 7, 0, Qt::AlignLeft | Qt::AlignVCenter);
  c->style = new QComboBox;
  c->style->setObjectName("styleMenu");
  c->style->setFont(app.font(12, FontStyle::plain));
  for (const auto& style : lsMaterials) c->style->addItem(style.name);
  c->style->setCurrentText(QString::fromStdString(s.oneMat));
  rows->addWidget(c->style, 7, 1, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);
  QLabel* automatic = panelLabel(app, "Automatic terrain sculpting:", 14);
  rows->addWidget(automatic, 8, 0, 1, 3, Qt::AlignLeft | Qt::AlignBottom);
  rows->setRowMinimumHeight(8, automatic->sizeHint().height() + L.px(10));
  struct ShapeButton {
    const char* name;
    const char* text;
    void (*make)(Terrain&, TerrainRandom&);
  };
  const ShapeButton shapes[] = {
      {"tSinu1", "Random sinusoidal hill", tSinu1},
      {"tSinu2", "Small sinusoidal hills", tSinu2},
      {"tSlope1", "Random linear slope", tSlope1},
      {"tFlatLow", "Low plain", [](Terrain& t, TerrainRandom&) { tFlatLow(t); }},
      {"tFlatHigh", "High plain", [](Terrain& t, TerrainRandom&) { tFlatHigh(t); }},
  };
  int row = 9;
  for (const auto& b : shapes) {
    auto make = b.make;
    auto* button = new WrapButton(b.text, app.font(12), 26, 2, 0, colour::black, colour::buttonFace);
    button->setObjectName(b.name);
    button->setBorder(1, colour::frame);
    QObject::connect(button, &QAbstractButton::clicked, button, [&app, c, make] { shape(app, c, make); });
    rows->addWidget(button, row++, 0, 1, 3, Qt::AlignLeft);
  }
  place(g, panel, 2, 1, Place().padx(L.px(130)).pady(L.px(30)));

  // a slider moved by keys or by a click on its groove counts once it has moved; a dragged one
  // once it is let go
  for (const QPointer<QSlider>& sl : {c->dx, c->dz, c->radius, c->strength, c->factor, c->length}) {
    QSlider* raw = sl;
    QObject::connect(raw, &QSlider::valueChanged, raw, [&app, c, raw] {
      if (!raw->isSliderDown()) redraw(app, *c);
    });
    QObject::connect(raw, &QSlider::sliderReleased, raw, [&app, c] { redraw(app, *c); });
  }
  QObject::connect(c->style, &QComboBox::currentTextChanged, c->style, [&app, c] { getLSCText(app, *c); });

  c->mouse = new TerrainMouse(app, c, c->map);

  redraw(app, *c);
  if (s.firstLS) {
    shape(app, c, tSinu1);
    s.firstLS = false;
  }
  app.root()->setFocus();
}

}  // namespace kelvaro::frontend

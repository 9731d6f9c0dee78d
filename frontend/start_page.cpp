// The start page: the three tiles of the tools, Help, the footer, and the keys that open the
// Logs folder, find and replace and the KVVS picker. Every way back to the start leads here, through
// the home action the program sets (App::goHome); only this page binds its keys.
#include <QApplication>
#include <QPointer>
#include <QTimer>

#include "frontend/core/version.h"
#include "frontend/core/wizard_routes.h"
#include "frontend/pages.h"

namespace kelvaro::frontend {

namespace {

constexpr const char* footerColour = "#dddddd";  // the footer's small text

const char* footerText =
    "Press F for LDraw Find and Replace\n"
    "Version %1 \u00b7 Kelvaro is made by the Kelvaro team. LEGO\u00ae is a trademark of the LEGO Group, which "
    "does not sponsor, authorize or endorse this program.\n"
    "Models made with Kelvaro are yours to build and share: please credit Kelvaro when you post or show them in "
    "public. Selling models, instructions or kits made with Kelvaro requires the makers' written permission.";

// a clickable picture of a tile
class PictureLabel : public QLabel {
 public:
  PictureLabel(const QPixmap& pix, std::function<void()> onClick) : onClick_(std::move(onClick)) {
    setPixmap(pix);
    setCursor(Qt::PointingHandCursor);
    fillBackground(this, colour::white);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  }

 protected:
  void mousePressEvent(QMouseEvent*) override {
    // the page may be replaced by the click: act once the event is done
    auto f = onClick_;
    QTimer::singleShot(0, qApp, f);
  }

 private:
  std::function<void()> onClick_;
};

struct Tile {
  const char* name;
  double bgWidth, bgHeight;
  const QPixmap Pictures::*picture;
  double pictureSpace;
  const char* title;
  void (*action)(App&);
  const char* description;
};

// A tile: its white background holding the title, the picture and the description, so that
// nothing leaves it. The title and the picture stand at their spaces from the top; the
// description at its space from the bottom, or, where that would reach into the picture, in the
// middle of the room between the picture and the bottom edge.
class TileWidget : public QWidget {
 public:
  TileWidget(App& app, const Tile& t) {
    const Layout& L = app.layout;
    setObjectName(t.name);
    fillBackground(this, colour::white);
    setFixedSize(static_cast<int>(t.bgWidth * L.ww), static_cast<int>(t.bgHeight * L.hh));
    auto action = t.action;

    // the title's black frame (3 pixels) is part of the button, so the frame's edge is at the
    // frame's space and the text where the title's own space puts it
    auto* title = new WrapButton(t.title, app.font(37), 13, 2, L.px(250), colour::black, colour::buttonFace, this);
    title->setObjectName(QString(t.name) + "Button");
    title->setBorder(3, colour::black);
    QObject::connect(title, &QAbstractButton::clicked, [&app, action] { action(app); });
    title->resize(title->sizeHint());
    title->move((width() - title->width()) / 2, L.rpx(53) - 3);

    auto* pic = new PictureLabel(app.pictures.*(t.picture), [&app, action] { action(app); });
    pic->setParent(this);
    pic->setObjectName(QString(t.name) + "Picture");
    pic->resize(pic->sizeHint());
    pic->move((width() - pic->width()) / 2, L.rpx(t.pictureSpace));

    QLabel* text =
        makeLabel(t.description, app.font(19, FontStyle::boldItalic), colour::black, colour::white, L.px(300));
    text->setParent(this);
    text->setObjectName(QString(t.name) + "Description");
    int textHeight = text->heightForWidth(text->width());
    text->resize(text->width(), textHeight);
    int pictureBottom = pic->y() + pic->height();
    int top = height() - L.rpx(60) - textHeight;
    if (top < pictureBottom) top = pictureBottom + std::max(0, (height() - pictureBottom - textHeight) / 2);
    text->move((width() - text->width()) / 2, top);
  }
};

}  // namespace

void startPage(App& app) {
  const Layout& L = app.layout;
  app.bindKey("n", [&app] { app.openLogsFolder(); });
  app.bindKey("N", [&app] { app.openLogsFolder(); });
  app.removeSplash();
  app.clearPage();
  app.resetGrid();
  QGridLayout* g = app.grid();
  g->setRowStretch(0, 1);
  g->setRowMinimumHeight(0, L.px(175));
  g->setRowStretch(1, 6);
  g->setRowStretch(2, 2);
  g->setRowStretch(3, 1);
  for (int c = 0; c < 3; ++c) g->setColumnStretch(c, 1);

  const Tile tiles[] = {
      {"terrainTile", 0.27, 0.6125, &Pictures::terr2, 165, "Sculpt Terrain", terrainSculptor,
       "Sculpt custom terrain and generate models using landscape presets"},
      {"sculptureTile", 0.31, 0.65, &Pictures::sculpt2, 165, "Generate Sculptures", sculptFileType,
       "Create sculptures from 3D model files using wedges, slopes, and SNOT techniques"},
      {"mosaicTile", 0.27, 0.6125, &Pictures::instruct2, 175, "Create Mosaics", mosaicImage,
       "Create vertical (wall) mosaics from images"},
  };
  for (int c = 0; c < 3; ++c) place(g, new TileWidget(app, tiles[c]), 1, c, Place().stick(Stick::top));

  if (!app.headerMade()) app.makeHeader();
  app.gridHeader(3);
  // the KVVS picker's refusal stands under the tiles
  auto refusal = std::make_shared<QPointer<QLabel>>();
  app.bindKey("k", [&app, refusal] { fileKVVS(app, *refusal); });

  auto* help = new WrapButton("Help", app.font(16), 13, 2, L.px(250), colour::black, colour::buttonFace);
  help->setObjectName("linkH");
  QObject::connect(help, &QAbstractButton::clicked, [&app] { linkH(app); });
  place(g, help, 0, 2, Place().stick(Stick::top | Stick::right).pady(L.px(20)).padx(0, L.px(20)));

  QLabel* footer =
      makeLabel(QString(footerText).arg(versionID), app.font(7, FontStyle::plain), footerColour, colour::page, 0);
  footer->setObjectName("footer");
  place(g, footer, 3, 0, Place().span(3).stick(Stick::bottom).padx(L.rpx(5)).pady(0, L.rpx(5)));

  if (app.doMinecraft) app.bindKey("M", [&app] { minecraftPage(app); });
  // the tool of the last visit; another number keeps the handler of the page shown before
  if (std::optional<Tool> tool = startReturn(app.store)) {
    void (*open)(App&) = *tool == Tool::terrain     ? terrainSculptor
                         : *tool == Tool::sculpture ? sculptFileType
                                                    : mosaicImage;
    app.bindKey("Return", [&app, open] { open(app); });
  }
  app.bindKey("F", [&app] { frLdraw(app); });
  app.bindKey("f", [&app] { frLdraw(app); });
  app.root()->setFocus();
}

void linkH(App& app) { app.desktop.openUrl(app.web.site + "/using-kelvaro"); }

void updaterPage(App& app) {
  // the notice is the main window while it is shown
  QGridLayout* g = app.newRoot("Kelvaro Update Manager", 400, 270);
  Layout unscaled = app.layout;
  unscaled.fontFactor = platformFontFactor;
  QLabel* text = makeLabel("A newer version of Kelvaro is available.\nWould you like to update?", uiFont(unscaled, 14),
                           colour::white, colour::page, 300);
  place(g, text, 0, 0, Place().span(2).pady(40));
  auto* yes = new WrapButton("Yes", uiFont(unscaled, 20), 8, 2, 250, colour::black, colour::buttonFace);
  yes->setObjectName("updateLink");
  QObject::connect(yes, &QAbstractButton::clicked, [&app] { updateLink(app); });
  place(g, yes, 2, 0, Place().pady(20).padx(50));
  auto* no = new WrapButton("No", uiFont(unscaled, 20), 8, 2, 250, colour::black, colour::buttonFace);
  no->setObjectName("updateNo");
  QObject::connect(no, &QAbstractButton::clicked, no, [&app] {
    // the normal start: the main window with its splash, the pictures, the start page
    QTimer::singleShot(0, qApp, [&app] {
      app.rootSetup();
      app.pictures = imageLoad(app.state.folders.assets, app.layout.ws);
      startPage(app);
    });
  });
  place(g, no, 2, 1, Place().pady(20).padx(0, 50));
  app.bindKey("Return", [&app] { updateLink(app); });
  app.root()->show();
  app.root()->setFocus();
}

void updateLink(App& app) {
  app.desktop.openUrl(app.web.site + "/download");
  // a moment for the browser to come up, then the program ends
  QTimer::singleShot(4000, app.root(), [&app] {
    if (app.root()) app.root()->close();
  });
}

}  // namespace kelvaro::frontend

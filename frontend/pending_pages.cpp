// Pages that are not built yet show a plain notice with the way back to the start page.
#include "frontend/pages.h"

namespace kelvaro::frontend {

namespace {

void notYet(App& app, const char* what) {
  app.clearPage();
  app.resetGrid();
  app.gridHeader(1);
  app.grid()->setColumnStretch(0, 1);
  app.grid()->setRowStretch(1, 1);
  QLabel* l = makeLabel(QString("%1 is not available yet.").arg(what), app.font(30), wh, db, 0);
  place(app.grid(), l, 1, 0);
  auto* back = new WrapButton("Back to start", app.font(28), 13, 2, app.layout.px(250), bl, bkgb);
  QObject::connect(back, &QAbstractButton::clicked, [&app] { startPage(app); });
  place(app.grid(), back, 2, 0);
  app.bindKey("Return", [&app] { startPage(app); });
}

}  // namespace

void mosaicImage(App& app) { notYet(app, "The wall mosaic"); }

}  // namespace kelvaro::frontend

// The sculpture wizard: the model's file type and the file itself, its colouring, and SNOT or
// studs-up building. The routes are the core's (wizard_routes.h): every choice goes into the
// settings store at once, and Return repeats the choice made on a page last time. The pages open
// the dialogs and show the page a route leads to.
#include <QPointer>

#include "frontend/core/wizard_routes.h"
#include "frontend/pages.h"
#include "frontend/shell/page_parts.h"

namespace kelvaro::frontend {

namespace {

QLabel* heading(App& app, const QString& name, const QString& text) {
  QLabel* l = makeLabel(text, app.font(37), colour::white, colour::page);
  l->setObjectName(name);
  place(app.grid(), l, 1, 0, Place().span(2).stick(Stick::top));
  return l;
}

void note(App& app, int row, const QString& text, double size, int wrap) {
  QLabel* l = makeLabel(text, app.font(size), colour::white, colour::page, wrap);
  l->setObjectName("note");
  place(app.grid(), l, row, 0, Place().span(2));
}

void show(App& app, WizardPage page) {
  switch (page) {
    case WizardPage::fileType: return sculptFileType(app);
    case WizardPage::colouring: return fileOBJColor(app);
    case WizardPage::style: return snotMode(app);
    case WizardPage::settings: return genSpecs(app);
  }
}

// The file type page's heading, where a refused model file is said.
struct FileTypePage {
  QPointer<QLabel> heading;
};

struct ModelDialog {
  const char* title;
  const char* filter;
};
ModelDialog dialogOf(ModelFormat f) {
  switch (f) {
    case ModelFormat::obj: return {"Select .obj", "Obj files (*.obj);;All files (*)"};
    case ModelFormat::stl: return {"Select .stl", "Stl files (*.stl);;All files (*)"};
    case ModelFormat::kvvs: break;
  }
  return {"Select an .kvvs file", "KVVS files (*.kvvs);;All files (*)"};
}

// The model file's dialog, then the page its format leads to. A refused file is said in dark red
// on `where`, or under the tiles of the start page (which opens the KVVS picker) when the page
// has no place for it; `where` then holds the label made for it.
void pickModel(App& app, ModelFormat format, QPointer<QLabel>& where) {
  pickingModel(app.store, format);
  ModelDialog d = dialogOf(format);
  QString path = app.dialogs.openFile(app.root(), d.title, d.filter);
  if (path.isEmpty()) return;
  if (const char* refusal = modelRefusal(format, path.toStdString())) {
    if (!where) {
      where = makeLabel("", app.font(21), colour::refusal, colour::page);
      where->setObjectName("kvvsRefusal");
      place(app.grid(), where, 2, 0, Place().span(3));
    }
    where->setText(refusal);
    QPalette p = where->palette();
    p.setColor(QPalette::WindowText, QColor(colour::refusal));
    where->setPalette(p);
    return;
  }
  app.root()->activateWindow();
  app.root()->setFocus();
  WizardPage next = takeModel(app.store, format, path.toStdString());
  // a voxel model goes straight to its settings, where the start page's letters would fire
  if (format == ModelFormat::kvvs) passiveKeys(app, {"F", "f", "k"});
  show(app, next);
}

// Return on the file type page: the remembered model while it is there, else its dialog
void rememberedModel(App& app, ModelFormat format, QPointer<QLabel>& where) {
  if (!takeRememberedModel(app.store, format)) return pickModel(app, format, where);
  show(app, format == ModelFormat::obj ? WizardPage::colouring : WizardPage::style);
}

// The colouring page's third choice, whose text says landscape mode.
struct ColouringPage {
  QPointer<WrapButton> materials;
};

void pickPicture(App& app) {
  pickingPicture(app.store);
  QString path = app.dialogs.openFile(app.root(), "Select object texture",
                                      "Image files (*.jpg);;Image files (*.jpeg);;Image files (*.tga);;"
                                      "Image files (*.png);;all files (*)");
  if (path.isEmpty()) return;
  app.root()->activateWindow();
  app.root()->setFocus();
  show(app, takePicture(app.store, path.toStdString()));
}

void choose(App& app, Colouring colouring) {
  if (colouring == Colouring::picture) return pickPicture(app);
  show(app, chooseColouring(app.store, colouring));
}

// Return on the colouring page: the remembered picture while it is there, else its dialog
void repeatColouring(App& app, Colouring colouring) {
  if (colouring != Colouring::picture) return choose(app, colouring);
  if (std::optional<WizardPage> next = takeRememberedPicture(app.store)) return show(app, *next);
  pickPicture(app);
}

void choose(App& app, Style style) {
  chooseStyle(app.store, style);
  genSpecs(app);
}

}  // namespace

void sculptFileType(App& app) {
  Store& s = app.store;
  openFileType(s);
  passiveKeys(app, {"F", "f", "k"});
  auto page = std::make_shared<FileTypePage>();
  pageFrame(app, {1, 1, 1}, {2, 1, 2}, 2);
  const Layout& L = app.layout;
  page->heading = heading(app, "fileTypeText", "Select a 3D model file type to load");
  auto button = [&](const char* name, const char* text, ModelFormat format) {
    return actionButton(app, name, text, 37, 13, 2, [&app, page, format] { pickModel(app, format, page->heading); });
  };
  place(app.grid(), button("fileOBJ", ".obj", ModelFormat::obj), 2, 0, Place().pady(L.px(55)));
  place(app.grid(), button("fileSTL", ".stl", ModelFormat::stl), 2, 1, Place().pady(L.px(55)));
  backButton(app, "startPage", [&app] { app.goHome(); });
  note(app, 3, "Coloring and image textures are only supported for .obj files.", 21, L.px(900));
  // the route of the last visit; choices made on the page do not change it
  if (std::optional<ModelFormat> format = fileTypeReturn(s))
    app.bindKey("Return", [&app, page, format = *format] { rememberedModel(app, format, page->heading); });
  app.root()->setFocus();
}

void fileKVVS(App& app, QPointer<QLabel>& refusal) { pickModel(app, ModelFormat::kvvs, refusal); }

void handleFilePathData(App& app, const std::string& path) { takeModelPath(app.store, path); }

void fileOBJColor(App& app) {
  Store& s = app.store;
  openColouring(s);
  auto page = std::make_shared<ColouringPage>();
  pageFrame(app, {1, 1}, {2, 1, 2, 2, 1}, 2);
  const Layout& L = app.layout;
  heading(app, "heading", "Select a coloring mode for generation");
  place(app.grid(),
        actionButton(app, "sculptColor", "Choose image", 37, 13, 2, [&app] { choose(app, Colouring::picture); }), 2, 0,
        Place().pady(L.px(35)));
  place(app.grid(),
        actionButton(app, "sculptNoColor", "No texture", 37, 13, 2, [&app] { choose(app, Colouring::none); }), 2, 1,
        Place().pady(L.px(35)));
  page->materials = actionButton(
      app, "mtlimage", materialsChoiceText(s), 25, 48, 3, [&app] { choose(app, Colouring::materials); }, colour::white,
      L.px(450));
  place(app.grid(), page->materials, 3, 0, Place().span(2).pady(L.px(35)));
  backButton(app, "sculptFileType", [&app] { sculptFileType(app); });
  note(app, 4,
       "Your .obj file must contain UV texture mapping data to support images.\nIf using an .mtl file, the .mtl file "
       "must be in the same folder as the corresponding .obj file and any image textures must be either in the same "
       "folder or within the enclosing folder.",
       21, L.px(900));
  if (std::optional<Colouring> colouring = colouringReturn(s))
    app.bindKey("Return", [&app, colouring = *colouring] { repeatColouring(app, colouring); });
  if (s.manualLandscape) {
    auto landscape = [&app, page] {
      app.store.doLandscape = true;
      if (page->materials) page->materials->setText(materialsChoiceText(app.store));
    };
    app.bindKey("l", landscape);
    app.bindKey("L", landscape);
  }
  app.root()->setFocus();
}

void snotMode(App& app) {
  Store& s = app.store;
  pageFrame(app, {1, 1}, {2, 1, 2, 1}, 2);
  const Layout& L = app.layout;
  heading(app, "heading", "Choose a generation style");
  place(app.grid(), actionButton(app, "snotSpecs", "SNOT", 37, 13, 2, [&app] { choose(app, Style::snot); }), 2, 0,
        Place().pady(L.px(55)));
  place(app.grid(), actionButton(app, "suSpecs", "Studs-up", 37, 13, 2, [&app] { choose(app, Style::studsUp); }), 2, 1,
        Place().pady(L.px(55)));
  if (styleBack(s) == WizardPage::colouring)
    backButton(
        app, "fileOBJColor", [&app] { fileOBJColor(app); }, colour::white);
  else backButton(app, "sculptFileType", [&app] { sculptFileType(app); });
  note(app, 3,
       "Advanced generation features like SNOT, slope elements, and support structure\nwork best when your 3D object "
       "is watertight (manifold).",
       20, 0);
  if (std::optional<Style> style = styleReturn(s))
    app.bindKey("Return", [&app, style = *style] { choose(app, style); });
  app.root()->setFocus();
}

void snotSpecs(App& app) { choose(app, Style::snot); }

void suSpecs(App& app) { choose(app, Style::studsUp); }

}  // namespace kelvaro::frontend

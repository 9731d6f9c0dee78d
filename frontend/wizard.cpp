// The sculpture wizard: the model's file type and the file itself, its colouring, and SNOT or
// studs-up building. Every choice goes into the settings store at once; Return repeats the
// choice made on a page last time.
#include <QFileInfo>

#include "frontend/page_parts.h"
#include "frontend/pages.h"

namespace kelvaro::frontend {

namespace {

// Sets a 37-point heading in row 1 across both columns, pinned to the top; the file type page
// names it "fileTypeText", which refuse looks up by that name.
QLabel* heading(App& app, const QString& name, const QString& text) {
  QLabel* l = makeLabel(text, app.font(37), colour::white, colour::page);
  l->setObjectName(name);
  place(app.grid(), l, 1, 0, Place().span(2).stick(Stick::top));
  return l;
}

// Each note gets the same object name "note"; a wrap of 0 is passed through, as the style page
// does.
void note(App& app, int row, const QString& text, double size, int wrap) {
  QLabel* l = makeLabel(text, app.font(size), colour::white, colour::page, wrap);
  l->setObjectName("note");
  place(app.grid(), l, row, 0, Place().span(2));
}

// Lowers only the path, so the ending must be given in lower case: "Model.OBJ" becomes "model.obj"
// and matches ".obj".
bool endsWithLower(const QString& path, const char* ending) { return path.toLower().endsWith(ending); }

// the remembered file, when it is still there and has the ending
bool usableRemembered(const PathSetting& p, const char* ending) {
  const std::string& s = p.path;
  // The length check keeps s.size() - 4 below from wrapping around, which would make substr throw
  // std::out_of_range.
  if (s.size() <= 3 || !QFileInfo(QString::fromStdString(s)).isFile()) return false;
  // Only the last four characters are compared, so an ending longer than four can never match;
  // ".obj" and ".stl" fit. A null ending accepts any existing file, as the picture shortcut needs.
  return !ending || endsWithLower(QString::fromStdString(s.substr(s.size() - 4)), ending);
}

std::string lastComponent(const std::string& path) {
  // The separator is '/' when the path holds one anywhere, otherwise a backslash:
  // "C:\models\cat.obj" yields "cat.obj", and a path with neither is returned whole.
  char sep = path.find('/') != std::string::npos ? '/' : '\\';
  std::size_t cut = path.rfind(sep);
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// the choice after the colouring page
void afterColouring(App& app, bool picture) {
  // Outside landscape mode every colouring leads to the SNOT or studs-up page. In landscape mode a
  // picture forces SNOT and skips to the generation page, while snotSpecs also records dsp 0, so
  // the style page's Return later chooses SNOT.
  if (!app.store.doLandscape) return snotMode(app);
  if (picture) {
    app.store.doSNOT = true;
    return genSpecs(app);
  }
  snotSpecs(app);
}

// a refused model file: the refusal in dark red where the page can show it
void refuse(App& app, const char* text) {
  // The refusal replaces the file type page's heading when that page is showing.
  QLabel* where = pageWidget<QLabel>(app, "fileTypeText");
  if (!where) {
    // the KVVS picker is opened from the start page, which shows the refusal under its tiles
    where = makeLabel("", app.font(21), colour::refusal, colour::page);
    where->setObjectName("kvvsRefusal");
    place(app.grid(), where, 2, 0, Place().span(3));
  }
  where->setText(text);
  // The palette is recoloured as well, since the heading found by name was drawn in white.
  QPalette p = where->palette();
  p.setColor(QPalette::WindowText, QColor(colour::refusal));
  where->setPalette(p);
}

}  // namespace

void sculptFileType(App& app) {
  Store& s = app.store;
  // Entering this page always turns landscape mode off, so a flag left by the terrain sculptor
  // does not reach a sculpture.
  s.doLandscape = false;
  passiveKeys(app, {"F", "f", "k"});
  s.isp = 1;
  pageFrame(app, {1, 1, 1}, {2, 1, 2}, 2);
  const Layout& L = app.layout;
  heading(app, "fileTypeText", "Select a 3D model file type to load");
  place(app.grid(), actionButton(app, "fileOBJ", ".obj", 37, 13, 2, [&app] { fileOBJ(app); }), 2, 0,
        Place().pady(L.px(55)));
  place(app.grid(), actionButton(app, "fileSTL", ".stl", 37, 13, 2, [&app] { fileSTL(app); }), 2, 1,
        Place().pady(L.px(55)));
  backButton(app, "startPage", [&app] { startPage(app); });
  note(app, 3, "Coloring and image textures are only supported for .obj files.", 21, L.px(900));
  // the route of the last visit; choices made on the page do not change it
  if (s.fsp == 0) app.bindKey("Return", [&app] { fileOBJColorShortcut(app); });
  else if (s.fsp == 2) app.bindKey("Return", [&app] { fileSTLShortcut(app); });
  app.root()->setFocus();
}

void fileOBJ(App& app) {
  app.store.fileFormat = "obj";
  // The format is set before the dialog, so a cancelled pick still leaves "obj" in the store.
  QString path = app.dialogs.openFile(app.root(), "Select .obj", "Obj files (*.obj);;All files (*)");
  if (path.isEmpty()) return;
  // A wrong ending leaves the path recorded earlier in the store untouched.
  if (!endsWithLower(path, ".obj")) return refuse(app, "Please select a valid 3D model file");
  app.root()->activateWindow();
  app.root()->setFocus();
  // Stores the path as the current file, as the remembered one that the shortcuts check, and as
  // its last component.
  handleFilePathData(app, path.toStdString());
  fileOBJColor(app);
}

void fileSTL(App& app) {
  // fsp is set before the dialog, so even a cancelled .stl pick makes STL the file type page's
  // Return route; the OBJ route is recorded only when fileOBJColor runs.
  app.store.fsp = 2;
  app.store.fileFormat = "stl";
  QString path = app.dialogs.openFile(app.root(), "Select .stl", "Stl files (*.stl);;All files (*)");
  if (path.isEmpty()) return;
  if (!endsWithLower(path, ".stl")) return refuse(app, "Please select a valid 3D model file");
  app.root()->activateWindow();
  app.root()->setFocus();
  handleFilePathData(app, path.toStdString());
  snotMode(app);
}

// The voxel file skips the colouring and style pages and always goes straight to the generation
// page without SNOT.
void fileKVVS(App& app) {
  app.store.fileFormat = "kvvs";
  QString path = app.dialogs.openFile(app.root(), "Select an .kvvs file", "KVVS files (*.kvvs);;All files (*)");
  if (path.isEmpty()) return;
  if (!endsWithLower(path, ".kvvs")) return refuse(app, "Please select a valid KVVS file");
  app.root()->activateWindow();
  app.root()->setFocus();
  handleFilePathData(app, path.toStdString());
  // a voxel model is no landscape, and the start page's letters would fire in the fields
  app.store.doLandscape = false;
  passiveKeys(app, {"F", "f", "k"});
  app.store.doSNOT = false;
  genSpecs(app);
}

void handleFilePathData(App& app, const std::string& path) {
  Store& s = app.store;
  s.filePath = path;
  // filePathS.path is what usableRemembered tests on the next visit.
  s.filePathS.path = path;
  s.fileName3D = lastComponent(path);
}

void fileOBJColorShortcut(App& app) {
  Store& s = app.store;
  // A vanished file, a path of three characters or fewer, or another ending opens the dialog
  // instead.
  if (!usableRemembered(s.filePathS, ".obj")) return fileOBJ(app);
  s.filePath = s.filePathS.path;
  s.fileName3D = lastComponent(s.filePath);
  s.fileFormat = "obj";
  fileOBJColor(app);
}

void fileSTLShortcut(App& app) {
  Store& s = app.store;
  if (!usableRemembered(s.filePathS, ".stl")) return fileSTL(app);
  s.filePath = s.filePathS.path;
  s.fileName3D = lastComponent(s.filePath);
  s.fileFormat = "stl";
  s.fsp = 2;
  snotMode(app);
}

void fileOBJColor(App& app) {
  Store& s = app.store;
  // Reaching the colouring page is what records the OBJ route for the file type page's Return.
  s.fsp = 0;
  pageFrame(app, {1, 1}, {2, 1, 2, 2, 1}, 2);
  const Layout& L = app.layout;
  heading(app, "heading", "Select a coloring mode for generation");
  place(app.grid(), actionButton(app, "sculptColor", "Choose image", 37, 13, 2, [&app] { sculptColor(app); }), 2, 0,
        Place().pady(L.px(35)));
  place(app.grid(), actionButton(app, "sculptNoColor", "No texture", 37, 13, 2, [&app] { sculptNoColor(app); }), 2,
        1, Place().pady(L.px(35)));
  // The third button's text follows the landscape flag; activateLandscapeMode rewrites it in place
  // without rebuilding the page.
  QString third = s.doLandscape ? "Use landscape materials for generation"
                                : "Automatically use colors and textures specified in .mtl file";
  place(app.grid(),
        actionButton(
            app, "mtlimage", third, 25, 48, 3, [&app] { sculptMTL(app); }, colour::white, L.px(450)),
        3, 0, Place().span(2).pady(L.px(35)));
  backButton(app, "sculptFileType", [&app] { sculptFileType(app); });
  note(app, 4,
       "Your .obj file must contain UV texture mapping data to support images.\nIf using an .mtl file, the .mtl file "
       "must be in the same folder as the corresponding .obj file and any image textures must be either in the same "
       "folder or within the enclosing folder.",
       21, L.px(900));
  // gsp is the last colouring choice, 0 for none, 1 for a picture and 2 for the .mtl file; any
  // other value leaves Return unbound.
  switch (s.gsp) {
    case 0: app.bindKey("Return", [&app] { sculptNoColor(app); }); break;
    case 1: app.bindKey("Return", [&app] { sculptColorShortcut(app); }); break;
    case 2: app.bindKey("Return", [&app] { sculptMTL(app); }); break;
    default: break;
  }
  if (app.store.manualLandscape) {
    app.bindKey("l", [&app] { activateLandscapeMode(app); });
    app.bindKey("L", [&app] { activateLandscapeMode(app); });
  }
  app.root()->setFocus();
}

void sculptColor(App& app) {
  Store& s = app.store;
  // gsp and doMTL change before the dialog, but doColor only after a file is chosen, so a cancel
  // leaves the earlier colouring flag.
  s.gsp = 1;
  s.doMTL = false;
  QString path = app.dialogs.openFile(app.root(), "Select object texture",
                                      "Image files (*.jpg);;Image files (*.jpeg);;Image files (*.tga);;"
                                      "Image files (*.png);;all files (*)");
  if (path.isEmpty()) return;
  app.root()->activateWindow();
  app.root()->setFocus();
  // filePathIMG is kept for sculptColorShortcut; textureFile is the picture for this run.
  s.filePathIMG.path = path.toStdString();
  s.textureFile = path.toStdString();
  s.doColor = true;
  afterColouring(app, true);
}

void sculptColorShortcut(App& app) {
  Store& s = app.store;
  // With a null ending any existing file whose path has more than three characters is reused.
  if (!usableRemembered(s.filePathIMG, nullptr)) return sculptColor(app);
  s.textureFile = s.filePathIMG.path;
  s.doColor = true;
  s.gsp = 1;
  s.doMTL = false;
  afterColouring(app, true);
}

void sculptNoColor(App& app) {
  Store& s = app.store;
  s.gsp = 0;
  s.doMTL = false;
  s.doColor = false;
  afterColouring(app, false);
}

void sculptMTL(App& app) {
  Store& s = app.store;
  s.gsp = 2;
  s.doMTL = true;
  s.doColor = true;
  afterColouring(app, false);
}

void activateLandscapeMode(App& app) {
  app.store.doLandscape = true;
  // The store changes even when no such button is on the current page.
  if (auto* b = pageWidget<WrapButton>(app, "mtlimage")) b->setText("Use landscape materials for generation");
}

void snotMode(App& app) {
  Store& s = app.store;
  pageFrame(app, {1, 1}, {2, 1, 2, 1}, 2);
  const Layout& L = app.layout;
  heading(app, "heading", "Choose a generation style");
  place(app.grid(), actionButton(app, "snotSpecs", "SNOT", 37, 13, 2, [&app] { snotSpecs(app); }), 2, 0,
        Place().pady(L.px(55)));
  place(app.grid(), actionButton(app, "suSpecs", "Studs-up", 37, 13, 2, [&app] { suSpecs(app); }), 2, 1,
        Place().pady(L.px(55)));
  // Back returns to the colouring page only for .obj files, since .stl files skip it.
  if (s.fileFormat == "obj")
    backButton(
        app, "fileOBJColor", [&app] { fileOBJColor(app); }, colour::white);
  else backButton(app, "sculptFileType", [&app] { sculptFileType(app); });
  note(app, 3,
       "Advanced generation features like SNOT, slope elements, and support structure\nwork best when your 3D object "
       "is watertight (manifold).",
       20, 0);
  // dsp records the last style, 1 for studs-up and 0 for SNOT, as set by suSpecs and snotSpecs;
  // other values bind nothing.
  if (s.dsp == 1) app.bindKey("Return", [&app] { suSpecs(app); });
  else if (s.dsp == 0) app.bindKey("Return", [&app] { snotSpecs(app); });
  app.root()->setFocus();
}

void snotSpecs(App& app) {
  app.store.doSNOT = true;
  app.store.dsp = 0;
  genSpecs(app);
}

void suSpecs(App& app) {
  app.store.doSNOT = false;
  app.store.dsp = 1;
  genSpecs(app);
}

}  // namespace kelvaro::frontend

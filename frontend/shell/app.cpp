/*
 * The window shell: system file dialogs and desktop opening, picture loading with Lanczos
 * resampling, and the App that owns the root window, its grid, the current child run and the
 * page's key bindings. rootSetup makes the first window through newRoot, which drops all bindings,
 * the wheel target and the header pointers. Each page then clears the last one with clearPage,
 * which keeps the header and logo, and re-places them with gridHeader. The application-wide event
 * filter turns key presses into the page's bound handlers and wheel turns into scrolling. Closing
 * the window runs closeout once, which stops the child and writes the prefs.
 */
#include "frontend/shell/app.h"

#include <cstring>
#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include "frontend/core/prefs.h"
#include "frontend/core/resample.h"
#include "frontend/core/version.h"
#include "frontend/shell/application.h"
#include "frontend/shell/child_run.h"

namespace kelvaro::frontend {

namespace {

class SystemDialogs : public Dialogs {
 public:
  QString openFile(QWidget* parent, const QString& title, const QString& filters) override {
    return QFileDialog::getOpenFileName(parent, title, QString(), filters);
  }
  QString saveFile(QWidget* parent, const QString& title, const QString& suggestedName, const QString& filter,
                   const QString& defaultSuffix) override {
    // the dialog only names the file: it neither creates nor empties it
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    dialog.selectFile(suggestedName);
    // A cancelled dialog, or one with no selected file, gives an empty string, which callers can
    // treat as no choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().front();
  }
  void message(QWidget* parent, const QString& title, const QString& text) override {
    // without a screen nobody could see or answer the box
    const QString platform = QGuiApplication::platformName();
    if (platform == "offscreen" || platform == "minimal") return;
    QMessageBox::warning(parent, title, text);
  }
};

class SystemDesktop : public Desktop {
 public:
  // xdg-open takes the path as its one argument; no shell sees it
  void openFolder(const QString& path) override { QProcess::startDetached("xdg-open", {path}); }
  void openUrl(const QString& url) override { QProcess::startDetached("xdg-open", {url}); }
};

// One picture to load: the Pictures member it fills, its asset file and its height before scaling
// by ws. One file may fill two members at two heights, as boxE.png does at 30.8 and 15.4.
struct PictureFile {
  QPixmap Pictures::*member;
  const char* file;
  double nominalHeight;
};

const PictureFile pictureFiles[] = {
    {&Pictures::kvlp2, "kvlp.png", 130},      {&Pictures::terr2, "terrain.png", 220},
    {&Pictures::sculpt2, "sculpt.png", 220},  {&Pictures::instruct2, "KVN4.png", 220},
    {&Pictures::boxE2, "boxE.png", 44 * 0.7}, {&Pictures::boxEs2, "boxE.png", 22 * 0.7},
    {&Pictures::boxC2, "boxC.png", 44 * 0.7}, {&Pictures::boxCs2, "boxC.png", 22 * 0.7},
    {&Pictures::boxS2, "boxS.png", 44 * 0.7},
};

// Converts to premultiplied RGBA8888 so each pixel is 4 bytes, then copies scan line by scan line
// into and out of the packed buffers that lanczosResize works on.
QImage lanczosScaled(const QImage& source, int width, int height) {
  QImage src = source.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  RgbaPicture in;
  in.width = src.width();
  in.height = src.height();
  in.pixels.resize(static_cast<std::size_t>(in.width) * in.height * 4);
  for (int y = 0; y < in.height; ++y)
    std::memcpy(&in.pixels[static_cast<std::size_t>(y) * in.width * 4], src.constScanLine(y),
                static_cast<std::size_t>(in.width) * 4);
  RgbaPicture out = lanczosResize(in, width, height);
  QImage result(width, height, QImage::Format_RGBA8888_Premultiplied);
  for (int y = 0; y < height; ++y)
    std::memcpy(result.scanLine(y), &out.pixels[static_cast<std::size_t>(y) * width * 4],
                static_cast<std::size_t>(width) * 4);
  return result;
}

}  // namespace

std::unique_ptr<Dialogs> systemDialogs() { return std::make_unique<SystemDialogs>(); }
std::unique_ptr<Desktop> systemDesktop() { return std::make_unique<SystemDesktop>(); }

// Lists each unreadable asset path once, since the box files appear twice in the table; an empty
// list means every picture can be read.
QStringList missingPictures(const std::filesystem::path& assetDir) {
  QStringList missing;
  for (const auto& p : pictureFiles) {
    QString path = QString::fromStdString((assetDir / p.file).string());
    QImageReader reader(path);
    if (!reader.canRead() && !missing.contains(path)) missing << path;
  }
  return missing;
}

// A file that fails to load is skipped, leaving its member a null pixmap; the others are sized by
// pictureSize from their nominal height and ws.
Pictures imageLoad(const std::filesystem::path& assetDir, double ws) {
  Pictures pics;
  for (const auto& p : pictureFiles) {
    QImage image(QString::fromStdString((assetDir / p.file).string()));
    if (image.isNull()) continue;
    PictureSize size = pictureSize(image.width(), image.height(), p.nominalHeight, ws);
    pics.*(p.member) = QPixmap::fromImage(lanczosScaled(image, size.width, size.height));
  }
  return pics;
}

RootWindow::RootWindow(App& app) : app_(app) {}

void RootWindow::closeEvent(QCloseEvent* e) {
  app_.closeout();
  e->accept();
}

// The filter is installed on the whole application, so key and wheel events for any widget of the
// root window pass through eventFilter.
App::App(FrontState& s, Layout l, Pictures p, Dialogs& d, Desktop& desk)
    : state(s), store(s.store), catalogs(s.catalogs), layout(l), pictures(std::move(p)), dialogs(d), desktop(desk) {
  qApp->installEventFilter(this);
}

// The failure handler and the filter are removed before the child is stopped and the window
// deleted, so neither can call back into a half-destroyed App.
App::~App() {
  if (auto* k = kelvaroApplication()) k->clearFailureHandler(this);
  qApp->removeEventFilter(this);
  if (child_) child_->stop();
  delete root_;
}

// Bindings, held keys, the wheel target and the header pointers all belong to the old window, so
// they are reset before it is deleted; the grid is rebuilt with no margins or spacing.
QGridLayout* App::newRoot(const QString& title, int width, int height) {
  keys_.clear();
  heldKeys_.clear();
  wheelTarget_ = nullptr;
  header_ = nullptr;
  logo_ = nullptr;
  delete root_;
  root_ = new RootWindow(*this);
  root_->setObjectName("root");
  root_->setWindowTitle(title);
  fillBackground(root_, colour::page);
  root_->setFixedSize(width, height);
  grid_ = new TkGrid(root_);
  grid_->setContentsMargins(0, 0, 0, 0);
  grid_->setSpacing(0);
  return grid_;
}

void App::rootSetup() {
  newRoot(QString("Kelvaro %1").arg(versionID), layout.ww, layout.hh);

  // the splash: name and version, placed at relative positions over the empty window
  auto splash = [&](const QString& text, double size, double rely) {
    QLabel* l = makeLabel(text, font(size), colour::white, colour::page, 500);
    l->setParent(root_);
    l->adjustSize();
    // Centres each label at a height fraction of the window: with ww 1000 and a 200-pixel label, x
    // is 400; rely 0.425 puts its middle at 42.5% of hh.
    l->move(layout.ww / 2 - l->width() / 2, static_cast<int>(rely * layout.hh) - l->height() / 2);
    l->show();
    return l;
  };
  splashName_ = splash("Kelvaro", 70, 0.425);
  splashName_->setObjectName("splashName");
  splashVersion_ = splash(versionID, 40, 0.575);
  splashVersion_->setObjectName("splashVersion");
  root_->show();
  // Lets the splash paint before the slow start-up work that follows.
  QApplication::processEvents();
}

void App::removeSplash() {
  delete splashName_.data();
  delete splashVersion_.data();
}

// Resets stretch and minimum size only for the first ten rows and columns.
void App::resetGrid() {
  for (int k = 0; k < 10; ++k) {
    grid_->setRowStretch(k, 0);
    grid_->setRowMinimumHeight(k, 0);
    grid_->setColumnStretch(k, 0);
    grid_->setColumnMinimumWidth(k, 0);
  }
}

void App::clearPage() {
  stopChild("Stopped the running child program because its page was left");
  // Walks backwards because takeAt shifts every later index down; the header and logo items stay
  // in place.
  for (int k = grid_->count() - 1; k >= 0; --k) {
    QLayoutItem* item = grid_->itemAt(k);
    QWidget* w = item->widget();
    if (w == header_ || w == logo_) continue;
    delete grid_->takeAt(k);
    if (w) {
      // out of the window at once: the window holds only the page shown
      w->hide();
      w->setParent(nullptr);
      w->deleteLater();
    }
  }
  setWheelTarget(nullptr);
}

void App::setPageEnabled(bool enabled) {
  for (int k = 0; k < grid_->count(); ++k) {
    QWidget* w = grid_->itemAt(k)->widget();
    if (w && w != header_ && w != logo_) w->setEnabled(enabled);
  }
}

// child_ is cleared before the stop, so a call made during stop sees no child; the error line is
// written only when the run had not already ended.
void App::stopChild(const std::string& why) {
  if (!child_) return;
  ChildRun* c = child_;
  child_ = nullptr;
  bool wasRunning = c->running();
  c->stop();
  c->release();
  if (wasRunning) writeError(why);
}

void App::makeHeader() {
  header_ = new QWidget(root_);
  header_->setObjectName("head");
  fillBackground(header_, colour::black);
  header_->setFixedSize(layout.ww, layout.headerHeight());
  logo_ = new QLabel(root_);
  logo_->setObjectName("logo");
  logo_->setPixmap(pictures.kvlp2);
  fillBackground(logo_, colour::black);
}

void App::gridHeader(int colSpan) {
  // Removes any existing layout items for the header and logo first, so placing them again cannot
  // list them twice; the logo is raised above the header in the same cell.
  for (QWidget* w : {static_cast<QWidget*>(header_), static_cast<QWidget*>(logo_)}) {
    int k = grid_->indexOf(w);
    if (k >= 0) delete grid_->takeAt(k);
  }
  place(grid_, header_, 0, 0, Place().span(colSpan).stick(Stick::top));
  place(grid_, logo_, 0, 0, Place().span(colSpan).stick(Stick::top).pady(layout.rpx(20)));
  logo_->raise();
}

// Binding a key discards a held handler, so a later releaseKey cannot bring back the old one.
void App::bindKey(const QString& key, std::function<void()> handler) {
  heldKeys_.erase(key);
  keys_[key] = std::move(handler);
}

// Swaps a do-nothing handler in and keeps the real one; a second hold is ignored so the saved
// handler is not replaced by the no-op.
void App::holdKey(const QString& key) {
  auto it = keys_.find(key);
  if (it == keys_.end() || heldKeys_.count(key)) return;
  heldKeys_[key] = std::exchange(it->second, [] {});
}

void App::releaseKey(const QString& key) {
  auto it = heldKeys_.find(key);
  if (it == heldKeys_.end()) return;
  keys_[key] = std::move(it->second);
  heldKeys_.erase(it);
}

bool App::eventFilter(QObject* watched, QEvent* event) {
  if (!root_ || closed_) return false;
  if (event->type() == QEvent::KeyPress) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != root_) return false;
    // the first delivery only: the focus widget, or the window when nothing has the focus
    QWidget* focus = QApplication::focusWidget();
    if (focus ? w != focus : w != root_) return false;
    auto* ke = static_cast<QKeyEvent*>(event);
    // Return and Enter both become "Return"; other keys go by their text, so keys with no text
    // never match a binding.
    QString key = (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) ? QString("Return") : ke->text();
    if (!key.isEmpty() && keys_.count(key)) {
      // The handler runs once the key has been delivered: a key the field ignores (Return) goes
      // on to the field's parents, and a handler that changed the page and the focus now would
      // fire the next page's binding for the same key press.
      QTimer::singleShot(0, this, [this, key] {
        auto it = keys_.find(key);
        if (it == keys_.end() || closed_) return;
        auto handler = it->second;  // the handler may rebind its own key
        handler();
      });
    }
    return false;  // a text field still gets its key
  }
  if (event->type() == QEvent::Wheel) {
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || w->window() != root_ || !wheelTarget_) return false;
    scrollByWheel(wheelTarget_, static_cast<QWheelEvent*>(event)->angleDelta().y());
    // With a wheel target set, every wheel turn over the window scrolls that target and is
    // consumed.
    return true;
  }
  return false;
}

void App::openFolder(const std::filesystem::path& folder) {
  desktop.openFolder(QString::fromStdString(folder.string()));
}

void App::link() { desktop.openUrl(web.colorReference); }

// Runs at most once; a failure to write the prefs is logged rather than thrown, so closing still
// goes ahead.
void App::closeout() {
  if (closed_) return;
  closed_ = true;
  stopChild("Stopped the running child program because the window was closed");
  try {
    prefsWrite(state.folders.assets, store, catalogs);
  } catch (...) {
    writeError("Could not write user prefs");
  }
}

}  // namespace kelvaro::frontend

#pragma once
// The desktop program's shell: the one main window with its shared header and logo, the page
// model (a page clears everything but those two and builds itself anew), the key bindings that
// fire whichever widget has the focus, the mouse wheel routed to the page's list, the interface
// pictures, and the seams for file dialogs and web pages.
#include <cassert>
#include <functional>
#include <map>
#include <memory>

#include <QGridLayout>
#include <QLabel>
#include <QObject>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include "frontend/core/layout.h"
#include "frontend/core/state.h"
#include "frontend/shell/child_run.h"
#include "frontend/shell/kit.h"

namespace kelvaro::frontend {

class App;

// The file dialogs, behind a seam so that tests answer them.
class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // filters as Qt writes them ("Obj files (*.obj);;All files (*)"); empty when cancelled
  virtual QString openFile(QWidget* parent, const QString& title, const QString& filters) = 0;
  virtual QString saveFile(QWidget* parent, const QString& title, const QString& suggestedName, const QString& filter,
                           const QString& defaultSuffix) = 0;
  // a message the user must see at once (the program cannot start, a folder cannot be written)
  virtual void message(QWidget* parent, const QString& title, const QString& text) = 0;
};

// Opening folders and web pages in the system's programs.
class Desktop {
 public:
  virtual ~Desktop() = default;
  virtual void openFolder(const QString& path) = 0;
  virtual void openUrl(const QString& url) = 0;
};

std::unique_ptr<Dialogs> systemDialogs();
std::unique_ptr<Desktop> systemDesktop();

// The interface pictures, scaled for the window.
struct Pictures {
  QPixmap kvlp2, terr2, sculpt2, instruct2, boxE2, boxEs2, boxC2, boxCs2, boxS2;
};

// The files every start needs: a missing or unreadable one stops the program before its window.
QStringList missingPictures(const std::filesystem::path& assetDir);
Pictures imageLoad(const std::filesystem::path& assetDir, double ws);

class RootWindow : public QWidget {
  Q_OBJECT
 public:
  explicit RootWindow(App& app);

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  App& app_;
};

// Web addresses of the product and of the LDraw colour reference (settings, not constants).
struct WebAddresses {
  QString site = "https://kelvaro.example.org";
  QString colorReference = "https://www.ldraw.org/article/547.html";
  QString marketplace = "https://www.bricklink.com";
  QString supportMail = "support@kelvaro.example.org";
};

class App : public QObject {
  Q_OBJECT
 public:
  App(FrontState& state, Layout layout, Pictures pictures, Dialogs& dialogs, Desktop& desktop);
  ~App() override;

  FrontState& state;
  Store& store;
  Catalogs& catalogs;
  const Layout layout;
  Pictures pictures;
  Dialogs& dialogs;
  Desktop& desktop;
  WebAddresses web;
  bool doMinecraft = false;  // the Minecraft region converter is reachable (key M on the start page)

  RootWindow* root() const { return root_; }
  QGridLayout* grid() const { return grid_; }

  // window set-up with the splash
  void rootSetup();
  // a new main window of that title and fixed size in place of the current one (whose widgets,
  // header and key bindings go with it); returns its grid
  QGridLayout* newRoot(const QString& title, int width, int height);

  // the page model; a page that is left stops the child program it started
  void clearPage();
  // every control of the page on or off (header and logo are no controls)
  void setPageEnabled(bool enabled);
  void resetGrid();
  void gridHeader(int colSpan);
  bool headerMade() const { return header_ != nullptr; }
  void makeHeader();
  QWidget* header() const { return header_; }
  QLabel* logo() const { return logo_; }
  void removeSplash();

  // key bindings on the window: "Return" or the character of the key ("n", "F", ...)
  void bindKey(const QString& key, std::function<void()> handler);
  // A key that waits: held, it does nothing; released, it does again what it did before (a page
  // that binds it meanwhile ends the hold). A key without a binding is not held.
  void holdKey(const QString& key);
  void releaseKey(const QString& key);

  // The way home, to the start page: set once by the program, taken by every page's way back to
  // the start, so that no page depends on the start page's code.
  void setHome(std::function<void()> home) { home_ = std::move(home); }
  void goHome() const {
    assert(home_);
    home_();
  }
  // the list that the mouse wheel scrolls, anywhere in the window (none: nullptr)
  void setWheelTarget(QAbstractScrollArea* view) { wheelTarget_ = view; }
  QAbstractScrollArea* wheelTarget() const { return wheelTarget_; }

  // shared operations
  void writeError(const std::string& explanation = "") const { state.log.writeError(explanation); }
  void writeError(const std::string& explanation, std::exception_ptr failure) const {
    state.log.writeError(explanation, failure);
  }
  void openFolder(const std::filesystem::path& folder);
  void openLogsFolder() { openFolder(state.folders.logs); }
  void link();  // the LDraw colour reference page

  // the window closes: preferences written, a running child stopped
  void closeout();

  // the child process of the current estimate or engine run, stopped when the window closes or
  // its page is left; while there is one, no other child starts
  void setChild(ChildRun* child) { child_ = child; }
  ChildRun* child() const { return child_; }
  // stops the current child, if any, with a log entry giving the reason when it was still running
  void stopChild(const std::string& why);
  // the owner is done with that run: it goes once its program has ended, and is no longer the
  // current child
  void releaseChild(ChildRun* child) {
    child->release();
    if (child_ == child) child_ = nullptr;
  }

  // fonts of the interface at a nominal size
  QFont font(double nominal, FontStyle style = FontStyle::bold) const { return uiFont(layout, nominal, style); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  RootWindow* root_ = nullptr;
  QGridLayout* grid_ = nullptr;
  QWidget* header_ = nullptr;
  QLabel* logo_ = nullptr;
  QPointer<QLabel> splashName_, splashVersion_;
  std::map<QString, std::function<void()>> keys_;
  std::map<QString, std::function<void()>> heldKeys_;  // the bindings of the keys held
  std::function<void()> home_;
  QPointer<QAbstractScrollArea> wheelTarget_;
  QPointer<ChildRun> child_;
  bool closed_ = false;
};

}  // namespace kelvaro::frontend

// The Minecraft region converter's page: the heights, the rectangle or the chunk list, Generate
// with its progress, and the result page. The start page reaches it with the key M only when the
// program is built with the converter switched on. The conversion itself is frontend_core's; it
// runs on a thread of its own so that the window keeps repainting, and reports back to this
// thread.
#include <atomic>
#include <memory>

#include <QPointer>
#include <QThread>

#include "frontend/pages.h"
#include "frontend/shell/page_parts.h"
#include "frontend/tools/core/minecraft_fields.h"

namespace kelvaro::frontend {

namespace {

bool rectangleOn(const Store& s) { return s.m3.isWhole() && s.m3.whole == 1; }

class MinecraftRun;

// The page's fields, buttons and message line, and the conversion running from it.
struct MinecraftPage {
  QPointer<QLineEdit> yStart, yStop, corners, chunkList;
  QPointer<PictureCheck> rectangle;
  QPointer<QLabel> message;
  QPointer<WrapButton> generate, back;
  QPointer<MinecraftRun> run;
};
using Page = std::shared_ptr<MinecraftPage>;

void sendOff(App& app, const Page& page);
void postGenMC(App& app, const MinecraftResult& result);

// a white panel with a label on the left and a widget on the right
void panel(App& app, int row, int col, double widthFraction, const QString& text, QWidget* widget) {
  place(app.grid(), labelledPanel(app, widthFraction, text, {widget}, app.layout.px(20), false), row, col);
}

std::string textOf(const QPointer<QLineEdit>& f) { return f ? f->text().toStdString() : std::string(); }

void setRunning(App& app, const Page& page, bool running) {
  for (QAbstractButton* b : {static_cast<QAbstractButton*>(page->back), static_cast<QAbstractButton*>(page->generate)})
    if (b) b->setEnabled(!running);
  if (page->generate) page->generate->setText(running ? "0% complete" : "Generate");
  if (running) {
    // keys that would start another conversion or rebuild the page wait for the end: Return, and
    // the start page's M, which stays bound on this page
    app.bindKey("Return", [] {});
    app.holdKey("M");
  } else {
    app.bindKey("Return", [&app, page] { sendOff(app, page); });
    app.releaseKey("M");
  }
}

// the message row: what went wrong with a conversion, in white; a refused field, in the refusal's
// colour
void showMessage(const MinecraftPage& page, const std::string& message, const char* colour = colour::white) {
  if (!page.message) return;
  QPalette p = page.message->palette();
  p.setColor(QPalette::WindowText, QColor(colour));
  page.message->setPalette(p);
  page.message->setText(QString::fromStdString(message));
}

void conversionFailed(App& app, const Page& page, const std::string& message) {
  app.writeError("Minecraft region conversion failed", std::make_exception_ptr(std::runtime_error(message)));
  setRunning(app, page, false);
  showMessage(*page, message);
}

// One conversion on its own thread. It belongs to the window: when the window goes first, the
// conversion is stopped at its next progress point and waited for.
class MinecraftRun : public QObject {
 public:
  MinecraftRun(App& app, Page page, MinecraftRequest request) : QObject(app.root()), app_(app), page_(std::move(page)) {
    thread_ = QThread::create([this, request = std::move(request)] {
      MinecraftOutcome outcome = kelvaroMinecraft(request, [this](int percent) {
        if (stop_) throw MinecraftError("The conversion was stopped.");
        QMetaObject::invokeMethod(
            this, [this, percent] { progress(percent); }, Qt::QueuedConnection);
      });
      QMetaObject::invokeMethod(
          this, [this, outcome = std::move(outcome)] { finished(outcome); }, Qt::QueuedConnection);
    });
    thread_->setParent(this);
    thread_->start();
  }
  ~MinecraftRun() override {
    stop_ = true;
    thread_->wait();
  }

 private:
  void progress(int percent) {
    if (page_->generate) page_->generate->setText(QString("%1% complete").arg(percent));
  }
  void finished(const MinecraftOutcome& outcome) {
    // the next conversion may start at once
    page_->run = nullptr;
    deleteLater();
    if (outcome.result) postGenMC(app_, *outcome.result);
    else conversionFailed(app_, page_, outcome.error);
  }

  App& app_;
  Page page_;
  QThread* thread_ = nullptr;
  std::atomic<bool> stop_{false};
};

// "Rectangular Section": the rectangle or the chunk list
void checkmc(App& app, const MinecraftPage& page) {
  Store& s = app.store;
  const bool on = !rectangleOn(s);
  s.m3 = wholeLiteral(on ? 1 : 0);
  if (page.rectangle) page.rectangle->setTicked(on);
  if (page.corners) setEntryEnabled(page.corners, on);
  if (page.chunkList) setEntryEnabled(page.chunkList, !on);
}

// One conversion of the stored choice, run beside the window, which keeps repainting and shows
// the progress on Generate; an error is shown on the page, which stays usable.
void convert(App& app, const Page& page) {
  // one conversion at a time
  if (page->run) return;
  MinecraftRequest request;
  try {
    request = minecraftRequest(app.store, app.state.folders.assets);
  } catch (const MinecraftError& e) {
    conversionFailed(app, page, e.what());
    return;
  }
  showMessage(*page, "");
  setRunning(app, page, true);
  app.root()->repaint();
  page->run = new MinecraftRun(app, page, std::move(request));
}

// "Generate": the fields read into the store, then the conversion; a field that does not read is
// refused where it was typed: framed, its text selected
void sendOff(App& app, const Page& page) {
  const QPointer<QLineEdit> entries[] = {page->yStart, page->yStop, page->corners, page->chunkList};
  for (const QPointer<QLineEdit>& e : entries)
    if (e) setEntryRefused(e, false);
  MinecraftFields f{textOf(page->yStart), textOf(page->yStop), textOf(page->corners), textOf(page->chunkList)};
  if (const MinecraftFieldsRead read = readMinecraftFields(app.store, f); !read.error.empty()) {
    showMessage(*page, read.error, colour::refusal);
    if (QLineEdit* e = entries[static_cast<int>(read.field)]) refuseField(nullptr, e, read.error);
    return;
  }
  convert(app, page);
}

}  // namespace

void minecraftPage(App& app) {
  Store& s = app.store;
  const Layout& L = app.layout;
  auto page = std::make_shared<MinecraftPage>();
  pageFrame(app, {1, 1}, {2, 1, 2, 1}, 2);
  QGridLayout* g = app.grid();

  QLabel* title = makeLabel("Minecraft Chunk Conversion", app.font(43), colour::white, colour::page);
  title->setObjectName("mcTitle");
  place(g, title, 1, 0, Place().span(2));

  const MinecraftFields texts = minecraftFieldTexts(s);
  const bool rectangle = rectangleOn(s);
  page->yStart = toolEntry(app, "m1Field", texts.yStart);
  panel(app, 2, 0, 0.37, "Y Start", page->yStart);
  page->yStop = toolEntry(app, "m2Field", texts.yStop);
  panel(app, 2, 1, 0.37, "Y Stop", page->yStop);
  page->rectangle = new PictureCheck(app.pictures.boxE2, app.pictures.boxC2);
  page->rectangle->setObjectName("studmc");
  QObject::connect(page->rectangle, &QAbstractButton::clicked, page->rectangle, [&app, page] { checkmc(app, *page); });
  panel(app, 3, 0, 0.23, "Rectangular Section", page->rectangle);
  page->chunkList = toolEntry(app, "m5Field", texts.chunkList);
  panel(app, 3, 1, 0.37, "Chunk List", page->chunkList);
  page->corners = toolEntry(app, "m4Field", texts.corners);
  setEntryEnabled(page->corners, false);
  panel(app, 4, 0, 0.37, "Rectangle Corners", page->corners);

  // the empty row under the fields shows what went wrong with a conversion
  page->message = makeLabel("", app.font(22), colour::white, colour::page);
  page->message->setObjectName("mcMessage");
  page->message->setWordWrap(true);
  page->message->setFixedWidth(L.px(900));
  page->message->setMinimumHeight(3 * QFontMetrics(page->message->font()).lineSpacing());
  place(g, page->message, 5, 0, Place().span(2));

  page->generate = actionButton(app, "mcGen", "Generate", 37, 19, 1, [&app, page] { sendOff(app, page); });
  place(g, page->generate, 6, 0, Place().span(2));
  QLabel* note = makeLabel("Chunk coordinates are relative to the bounds of the region file, not absolute.",
                           app.font(20), colour::white, colour::page, L.px(900));
  note->setObjectName("mcNote");
  place(g, note, 7, 0, Place().span(2).pady(0, L.px(20)));
  page->back = backButton(app, "mcBack", [&app] { app.goHome(); });

  // a stored rectangle shows as on
  if (rectangle) {
    s.m3 = wholeLiteral(0);
    checkmc(app, *page);
  }
  passiveKeys(app, {"F", "f", "k"});
  app.bindKey("Return", [&app, page] { sendOff(app, page); });
  app.root()->setFocus();
}

namespace {

void postGenMC(App& app, const MinecraftResult& result) {
  const Layout& L = app.layout;
  pageFrame(app, {1}, {1, 1, 1, 1, 1}, 1);
  QGridLayout* g = app.grid();
  backButton(app, "mcResultBack", [&app] { minecraftPage(app); });
  QLabel* title = makeLabel("Generation complete.", app.font(36), colour::white, colour::page);
  title->setObjectName("mcDone");
  place(g, title, 1, 0);
  QLabel* text = makeLabel(QString::fromStdString(result.text), app.font(20), colour::white, colour::page, L.px(650));
  text->setObjectName("mcResult");
  place(g, text, 2, 0);
  QLabel* saved =
      makeLabel(QString::fromStdString(savedModelsText(result)), app.font(16), colour::white, colour::page, L.px(900));
  saved->setObjectName("mcSaved");
  place(g, saved, 3, 0);
  QLabel* names = makeLabel(QString::fromStdString(excludedBlocksText(result.excluded)), app.font(14), colour::white,
                            colour::page, L.px(650));
  names->setObjectName("mcExcluded");
  place(g, names, 4, 0);
  app.bindKey("Return", [&app] { app.goHome(); });
  app.root()->update();
  app.root()->setFocus();
}

}  // namespace

}  // namespace kelvaro::frontend

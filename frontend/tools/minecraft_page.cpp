// The Minecraft region converter's page: the heights, the rectangle or the chunk list, Generate
// with its progress, and the result page. The conversion itself is frontend_core's; it runs on a
// thread of its own so that the window keeps repainting, and reports back to this thread.
#include "frontend/tools/minecraft_page.h"

#include <QThread>
#include <atomic>

#include "frontend/page_parts.h"
#include "frontend/pages.h"
#include "frontend/tools/core/minecraft_fields.h"

namespace kelvaro::frontend {

namespace {

bool rectangleOn(const Store& s) { return s.m3.isWhole() && s.m3.whole == 1; }

// a white panel with a label on the left and a widget on the right
void panel(App& app, int row, int col, double widthFraction, const QString& text, QWidget* widget) {
  place(app.grid(), labelledPanel(app, widthFraction, text, {widget}, app.layout.px(20), false), row, col);
}

QString fieldText(App& app, const char* name) {
  auto* f = pageWidget<QLineEdit>(app, name);
  return f ? f->text() : QString();
}

void setRunning(App& app, bool running) {
  for (const char* name : {"mcBack", "mcGen"})
    if (auto* b = pageWidget<QAbstractButton>(app, name)) b->setEnabled(!running);
  if (auto* gen = pageWidget<WrapButton>(app, "mcGen")) gen->setText(running ? "0% complete" : "Generate");
  if (running) {
    // keys that would start another conversion or rebuild the page wait for the end
    app.bindKey("Return", [] {});
    if (app.doMinecraft) app.bindKey("M", [] {});
  } else {
    app.bindKey("Return", [&app] { kelvaroMinecraftSendoff(app); });
    if (app.doMinecraft) app.bindKey("M", [&app] { minecraftPage(app); });
  }
}

void showMessage(App& app, const std::string& message) {
  if (auto* l = pageWidget<QLabel>(app, "mcMessage")) l->setText(QString::fromStdString(message));
}

void conversionFailed(App& app, const std::string& message) {
  app.writeError("Minecraft region conversion failed", std::make_exception_ptr(std::runtime_error(message)));
  setRunning(app, false);
  showMessage(app, message);
}

// One conversion on its own thread. It belongs to the window: when the window goes first, the
// conversion is stopped at its next progress point and waited for.
class MinecraftRun : public QObject {
 public:
  MinecraftRun(App& app, MinecraftRequest request) : QObject(app.root()), app_(app) {
    setObjectName("minecraftRun");
    thread_ = QThread::create([this, request = std::move(request)] {
      MinecraftOutcome outcome = kelvaroMinecraft(request, [this](int percent) {
        if (stop_) throw MinecraftError("The conversion was stopped.");
        QMetaObject::invokeMethod(this, [this, percent] { progress(percent); }, Qt::QueuedConnection);
      });
      QMetaObject::invokeMethod(this, [this, outcome = std::move(outcome)] { finished(outcome); },
                                Qt::QueuedConnection);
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
    if (auto* gen = pageWidget<WrapButton>(app_, "mcGen")) gen->setText(QString("%1% complete").arg(percent));
  }
  void finished(const MinecraftOutcome& outcome) {
    // the next conversion may start at once
    setObjectName(QString());
    deleteLater();
    if (outcome.result) postGenMC(app_, *outcome.result);
    else conversionFailed(app_, outcome.error);
  }

  App& app_;
  QThread* thread_ = nullptr;
  std::atomic<bool> stop_{false};
};

}  // namespace

void minecraftPage(App& app) {
  Store& s = app.store;
  const Layout& L = app.layout;
  pageFrame(app, {1, 1}, {2, 1, 2, 1}, 2);
  QGridLayout* g = app.grid();

  QLabel* title = makeLabel("Minecraft Chunk Conversion", app.font(43), colour::white, colour::page);
  title->setObjectName("mcTitle");
  place(g, title, 1, 0, Place().span(2));

  const MinecraftFields texts = minecraftFieldTexts(s);
  const bool rectangle = rectangleOn(s);
  panel(app, 2, 0, 0.37, "Y Start", toolEntry(app, "m1Field", texts.yStart));
  panel(app, 2, 1, 0.37, "Y Stop", toolEntry(app, "m2Field", texts.yStop));
  auto* box = new PictureCheck(app.pictures.boxE2, app.pictures.boxC2);
  box->setObjectName("studmc");
  QObject::connect(box, &QAbstractButton::clicked, box, [&app] { checkmc(app); });
  panel(app, 3, 0, 0.23, "Rectangular Section", box);
  QLineEdit* chunkList = toolEntry(app, "m5Field", texts.chunkList);
  panel(app, 3, 1, 0.37, "Chunk List", chunkList);
  QLineEdit* corners = toolEntry(app, "m4Field", texts.corners);
  setEntryEnabled(corners, false);
  panel(app, 4, 0, 0.37, "Rectangle Corners", corners);

  // the empty row under the fields shows what went wrong with a conversion
  QLabel* message = makeLabel("", app.font(22), colour::white, colour::page);
  message->setObjectName("mcMessage");
  message->setWordWrap(true);
  message->setFixedWidth(L.px(900));
  message->setMinimumHeight(3 * QFontMetrics(message->font()).lineSpacing());
  place(g, message, 5, 0, Place().span(2));

  auto* gen = actionButton(app, "mcGen", "Generate", 37, 19, 1, [&app] { kelvaroMinecraftSendoff(app); });
  place(g, gen, 6, 0, Place().span(2));
  QLabel* note = makeLabel("Chunk coordinates are relative to the bounds of the region file, not absolute.",
                           app.font(20), colour::white, colour::page, L.px(900));
  note->setObjectName("mcNote");
  place(g, note, 7, 0, Place().span(2).pady(0, L.px(20)));
  backButton(app, "mcBack", [&app] { startPage(app); });

  // a stored rectangle shows as on
  if (rectangle) {
    s.m3 = wholeLiteral(0);
    checkmc(app);
  }
  passiveKeys(app, {"F", "f", "k"});
  app.bindKey("Return", [&app] { kelvaroMinecraftSendoff(app); });
  app.root()->setFocus();
}

void checkmc(App& app) {
  Store& s = app.store;
  auto* box = pageWidget<PictureCheck>(app, "studmc");
  auto* corners = pageWidget<QLineEdit>(app, "m4Field");
  auto* chunkList = pageWidget<QLineEdit>(app, "m5Field");
  const bool on = !rectangleOn(s);
  s.m3 = wholeLiteral(on ? 1 : 0);
  if (box) box->setTicked(on);
  if (corners) setEntryEnabled(corners, on);
  if (chunkList) setEntryEnabled(chunkList, !on);
}

void kelvaroMinecraftSendoff(App& app) {
  MinecraftFields f;
  f.yStart = fieldText(app, "m1Field").toStdString();
  f.yStop = fieldText(app, "m2Field").toStdString();
  f.corners = fieldText(app, "m4Field").toStdString();
  f.chunkList = fieldText(app, "m5Field").toStdString();
  if (const std::string error = readMinecraftFields(app.store, f); !error.empty()) {
    showMessage(app, error);
    return;
  }
  kelvaroMinecraft(app);
}

void kelvaroMinecraft(App& app) {
  // one conversion at a time
  if (app.root()->findChild<QObject*>("minecraftRun", Qt::FindDirectChildrenOnly)) return;
  MinecraftRequest request;
  try {
    request = minecraftRequest(app.store, app.state.folders.assets);
  } catch (const MinecraftError& e) {
    conversionFailed(app, e.what());
    return;
  }
  showMessage(app, "");
  setRunning(app, true);
  app.root()->repaint();
  new MinecraftRun(app, std::move(request));
}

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
  app.bindKey("Return", [&app] { startPage(app); });
  app.root()->update();
  app.root()->setFocus();
}

}  // namespace kelvaro::frontend

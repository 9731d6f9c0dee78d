#include "frontend/shell/engine_run.h"

#include <memory>
#include <optional>
#include <system_error>

#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include "frontend/core/engine_prefs.h"
#include "frontend/core/file_ops.h"
#include "frontend/core/json_text.h"
#include "frontend/core/result_flow.h"
#include "frontend/core/runs.h"
#include "frontend/shell/child_run.h"

namespace kelvaro::frontend {

namespace fs = std::filesystem;

std::optional<std::string> decodePicture(std::string_view bytes, bool encode, std::string& reason) {
  QByteArray data = QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size()));
  QBuffer in(&data);
  in.open(QIODevice::ReadOnly);
  QImageReader reader(&in);
  QImage image;
  if (!reader.read(&image)) {
    reason = reader.error() == QImageReader::UnsupportedFormatError ? "it is no picture of a format this program reads"
                                                                    : "the file is damaged or truncated";
    return std::nullopt;
  }
  if (!encode) return std::string();
  QByteArray png;
  QBuffer out(&png);
  out.open(QIODevice::WriteOnly);
  if (!image.save(&out, "PNG")) {
    reason = "it cannot be written in PNG form";
    return std::nullopt;
  }
  return png.toStdString();
}

namespace {

// What one run changes for itself and must put back whatever happens: the colour switches turned
// off by a failed picture collection, and its own files (picture copies, a preferences file).
struct RunScope {
  App& app;
  TemporaryFiles files;
  std::vector<fs::path>& temporaries = files.paths;
  bool collectionFailed = false;

  explicit RunScope(App& a) : app(a) {}
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;
  ~RunScope() {
    files.removeAll();
    if (collectionFailed) {
      app.store.doMTL = true;
      app.store.doColor = true;
    }
  }
};

// a line the run shows, and keeps for the generation log
void show(App& app, const EngineRunCallbacks& callbacks, const QString& line) {
  if (app.state.doingMosaic) return;
  if (callbacks.shown) callbacks.shown(line);
  app.state.logText += line.toStdString();
  app.state.logText += '\n';
}

}  // namespace

void halvernd(App& app, bool mosaic, EngineRunCallbacks callbacks) {
  Store& s = app.store;
  FrontState& state = app.state;
  app.bindKey("Return", [] {});
  show(app, callbacks, "Preparing...");

  // held by the handlers, and ended by them before the caller hears
  auto scope = std::make_shared<std::optional<RunScope>>(std::in_place, app);
  const fs::path& assets = state.folders.assets;
  RunPictures pictures;
  state.picturesNote.clear();
  const PicturePreparer prepare = [](const fs::path& file) { return preparePicture(file, decodePicture); };
  if (!mosaic && s.fileFormat == "obj" && s.doMTL) {
    std::vector<std::string> notFound;
    std::string failure;
    pictures.imageMap = collectPictures(s.filePath, assets, prepare, (*scope)->temporaries, &notFound, &failure);
    if (!pictures.imageMap) {
      app.writeError("Disabled image texture due to failure collecting images",
                     std::make_exception_ptr(std::runtime_error(failure)));
      pictures.collectionFailed = (*scope)->collectionFailed = true;
      s.doMTL = false;
      s.doColor = false;
    }
    // the model is built all the same; the result page says what it lacks
    state.picturesNote = picturesNote(pictures.collectionFailed, notFound);
  }
  // the single picture: a mosaic's, or the texture of picture colouring
  std::optional<std::string> image;
  std::string refusal;
  if (mosaic) {
    image = singlePicture(s.mosaicFile, assets, "KelvaroTempPngM", prepare, (*scope)->temporaries, refusal);
  } else if (s.doColor && !s.doMTL) {
    image = singlePicture(s.textureFile, assets, "KelvaroTempPngT", prepare, (*scope)->temporaries, refusal);
  } else {
    image = s.textureFile;
  }
  if (!image) {
    // the picture is the user's to mend: said like the engine's reasons
    (callbacks.unsuccessful ? callbacks.unsuccessful : callbacks.failed)(refusal);
    return;
  }
  pictures.image = *image;
  fillEp(state.ep, s, app.catalogs, state.folders.assetText(), mosaic, pictures);

  std::string error;
  std::optional<std::string> argument = preferencesArgument(jsonText(state.ep), assets, (*scope)->temporaries, error);
  if (!argument) {
    callbacks.failed(error);
    return;
  }

  show(app, callbacks, "Launching sculpture engine");
  app.writeError("\n\n\nStarting generation: " + s.filePath + "\n\n");
  auto* child =
      new ChildRun(QString::fromStdString((assets / "KelvaroCore").string()), QString::fromStdString(*argument),
                   QString::fromStdString(state.log.path().string()), &app);
  app.setChild(child);
  auto lines = std::make_shared<EngineLines>();
  auto result = std::make_shared<std::string>();
  auto callbacksPtr = std::make_shared<EngineRunCallbacks>(std::move(callbacks));

  child->onLine = [&app, child, lines, result, callbacksPtr](const QByteArray& bytes) {
    std::string line = bytes.toStdString();
    EngineLines::Take take = lines->next(line);
    if (lines->count() == 4) app.root()->activateWindow();
    if (take == EngineLines::Take::drop) return;
    show(app, *callbacksPtr, QString::fromUtf8(bytes));
    if (take == EngineLines::Take::result) {
      *result = line;
      child->stopReading();
    }
  };
  // the run's scope ends (switches back, copies gone) before the caller hears; the child calls
  // its handlers from copies, so what they hold outlives the release
  child->onEnd = [&app, child, scope, result, callbacksPtr](const ChildEnd& end) {
    app.releaseChild(child);
    // after what the engine wrote on standard error, which the child has logged by now
    app.writeError("\nEnd generation\n\n");
    scope->reset();
    if (result->empty() && end.failedWithCode() && callbacksPtr->unsuccessful) {
      std::string reason = engineReason(end.errorTail);
      if (!reason.empty()) return callbacksPtr->unsuccessful(reason);
    }
    callbacksPtr->done(*result);
  };
  child->onStartFailure = [&app, child, scope, callbacksPtr](const QString& reason) {
    app.releaseChild(child);
    scope->reset();
    callbacksPtr->failed("KelvaroCore cannot be started: " + reason.toStdString());
  };
  child->start();
}

}  // namespace kelvaro::frontend

/*
 * Builds the program's state before any window exists, then shows it. loadProgram stops at the
 * first catalogue or picture problem and reports it through startFailed; otherwise it opens the
 * log, probes the asset folder for writing, reads preferences and creates the App sized for the
 * primary screen. showProgram needs a Program that loaded; it sets up the window, loads the
 * pictures, shows the start page and then any start warning.
 */
#include "frontend/program.h"

#include <unistd.h>

#include <cstdio>
#include <fstream>

#include <QApplication>
#include <QScreen>

#include "frontend/core/engine_prefs.h"
#include "frontend/core/file_ops.h"
#include "frontend/core/prefs.h"
#include "frontend/pages.h"
#include "frontend/shell/application.h"

namespace kelvaro::frontend {

namespace {

// A start that cannot go on: said in the log, on standard error and in a box.
void startFailed(const Folders& folders, Dialogs& dialogs, const std::string& error) {
  // No FrontState exists yet, so the log path is built here from the logs folder.
  InterfaceLog(interfaceLogPath(folders.logs, Clock::now()))
      .writeError("Kelvaro cannot start", std::make_exception_ptr(std::runtime_error(error)));
  std::fprintf(stderr, "Kelvaro: %s\n", error.c_str());
  dialogs.message(nullptr, "Kelvaro cannot start",
                  QString::fromStdString(error + "\n\nThe file belongs to Kelvaro's installation in \"" +
                                         folders.assets.string() + "\"; installing Kelvaro again puts it back."));
}

}  // namespace

std::string assetFolderWarning(const std::filesystem::path& assets) {
  std::filesystem::path probe;
  // Creating a probe file is the test; on success it is removed at once.
  FileStatus st = writeExclusiveFile(assets, ".kelvaro-write-test", ".tmp", "", probe, 0600);
  if (st.ok()) {
    ::unlink(probe.c_str());
    return {};
  }
  return "Kelvaro cannot write to its folder \"" + assets.string() + "\" (" + st.error +
         ").\n\nYour settings, the logs and every model Kelvaro builds are kept there, so none of them can be "
         "saved. Allow writing to the folder, or install Kelvaro in a folder you can write to.";
}

std::unique_ptr<Program> loadProgram(const std::filesystem::path& home, std::unique_ptr<Dialogs> dialogs,
                                     std::unique_ptr<Desktop> desktop, std::string& error) {
  Folders folders = foldersFor(home);
  Catalogs catalogs;
  try {
    // A loading exception becomes the error text and takes the same failure path as a missing
    // picture.
    catalogs = loadCatalogs(folders.assets);
  } catch (const std::exception& e) {
    error = e.what();
  }
  if (error.empty()) {
    // Pictures are checked only after the catalogues loaded, and only the first missing one is
    // named.
    QStringList missing = missingPictures(folders.assets);
    if (!missing.isEmpty()) error = "Cannot read the interface picture \"" + missing.front().toStdString() + "\"";
  }
  if (!error.empty()) {
    startFailed(folders, *dialogs, error);
    return nullptr;
  }
  auto program = std::make_unique<Program>();
  program->state = std::make_unique<FrontState>(std::move(folders), std::move(catalogs));
  FrontState& state = *program->state;
  // one interface log per start of the program, there even when nothing goes wrong
  std::ofstream(state.log.path(), std::ios::app);
  // An unwritable folder does not stop the start; the warning is logged now and shown once the
  // window exists.
  program->startWarning = assetFolderWarning(state.folders.assets);
  if (!program->startWarning.empty())
    state.log.writeError("The asset folder cannot be written",
                         std::make_exception_ptr(std::runtime_error(program->startWarning)));
  if (!readPrefs(state.folders.assets, state.store, state.catalogs)) state.log.writeError("Could not read user prefs");
  state.ep = epTemplate();

  QScreen* screen = QGuiApplication::primaryScreen();
  QRect geometry = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
  Layout layout = layoutFor(geometry.width(), geometry.height());
  // Dialogs and desktop move into Program before App keeps references to them, and app, declared
  // last, is destroyed first.
  program->dialogs = std::move(dialogs);
  program->desktop = std::move(desktop);
  program->app = std::make_unique<App>(state, layout, Pictures{}, *program->dialogs, *program->desktop);
  App* app = program->app.get();
  // Both callbacks capture the raw App pointer, which stays valid as long as Program holds the
  // App.
  app->setHome([app] { startPage(*app); });
  if (auto* k = kelvaroApplication()) k->setFailureHandler(app, [app](std::exception_ptr e) { lastResort(*app, e); });
  return program;
}

void showProgram(Program& program) {
  App& app = *program.app;
  app.rootSetup();
  app.pictures = imageLoad(program.state->folders.assets, app.layout.ws);
  startPage(app);
  if (!program.startWarning.empty())
    program.dialogs->message(app.root(), "Kelvaro cannot save anything", QString::fromStdString(program.startWarning));
}

}  // namespace kelvaro::frontend

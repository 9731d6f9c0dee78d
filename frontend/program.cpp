#include "frontend/program.h"

#include <QApplication>
#include <QScreen>
#include <fstream>

#include "frontend/core/engine_prefs.h"
#include "frontend/core/prefs.h"
#include "frontend/pages.h"

namespace kelvaro::frontend {

std::unique_ptr<Program> loadProgram(const std::filesystem::path& home, std::unique_ptr<Dialogs> dialogs,
                                     std::unique_ptr<Desktop> desktop, std::string& error) {
  Folders folders = foldersFor(home);
  Catalogs catalogs;
  try {
    catalogs = loadCatalogs(folders.assets);
  } catch (const CatalogError& e) {
    error = e.what();
    return nullptr;
  }
  QStringList missing = missingPictures(folders.assets);
  if (!missing.isEmpty()) {
    error = "Cannot read the interface picture \"" + missing.front().toStdString() + "\"";
    return nullptr;
  }
  auto program = std::make_unique<Program>();
  program->state = std::make_unique<FrontState>(std::move(folders), std::move(catalogs));
  FrontState& state = *program->state;
  // one interface log per start of the program, there even when nothing goes wrong
  std::ofstream(state.log.path(), std::ios::app);
  if (!readPrefs(state.folders.assets, state.store, state.catalogs)) state.log.writeError("Could not read user prefs");
  state.ep = epTemplate();

  QScreen* screen = QGuiApplication::primaryScreen();
  QRect geometry = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
  Layout layout = layoutFor(geometry.width(), geometry.height());
  program->dialogs = std::move(dialogs);
  program->desktop = std::move(desktop);
  program->app = std::make_unique<App>(state, layout, Pictures{}, *program->dialogs, *program->desktop);
  return program;
}

void showProgram(Program& program) {
  App& app = *program.app;
  app.rootSetup();
  app.pictures = imageLoad(program.state->folders.assets, app.layout.ws);
  startPage(app);
}

}  // namespace kelvaro::frontend

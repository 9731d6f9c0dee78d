// Kelvaro: the desktop program. Usage: Kelvaro [--home ASSET_FOLDER]
#include <cstdio>
#include <exception>

#include <QString>

#include "frontend/program.h"
#include "frontend/shell/application.h"

int main(int argc, char** argv) {
  kelvaro::frontend::KelvaroApplication qapp(argc, argv);
  try {
    // the asset folder is the program's own folder unless --home names another
    std::filesystem::path home = QCoreApplication::applicationDirPath().toStdString();
    QStringList args = QCoreApplication::arguments();
    for (int k = 1; k < args.size(); ++k) {
      if (args[k] == "--home" && k + 1 < args.size()) {
        home = args[++k].toStdString();
      } else {
        std::fprintf(stderr, "usage: Kelvaro [--home ASSET_FOLDER]\n");
        return 2;
      }
    }
    // a start that fails has said why (log, standard error, a box)
    std::string error;
    auto program = kelvaro::frontend::loadProgram(home, kelvaro::frontend::systemDialogs(),
                                                  kelvaro::frontend::systemDesktop(), error);
    if (!program) return 1;
    program->app->doMinecraft = KELVARO_DO_MINECRAFT;
    kelvaro::frontend::showProgram(*program);
    return qapp.exec();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "Kelvaro: %s\n", e.what());
    return 1;
  }
}

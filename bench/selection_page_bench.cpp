// Opening the part and colour selection pages: the page built from the catalogue, laid out and
// painted once, the previous page deleted. The part page is measured with the whole catalogue and
// with a catalogue ten times as large (each standard-set part copied under new numbers), to show
// that the cost grows with the rows and stays small. Runs on the offscreen platform at 1920x1080.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include <QApplication>
#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "frontend/pages.h"
#include "frontend/program.h"

namespace {

using namespace kelvaro::frontend;
namespace fs = std::filesystem;

class NoDialogs : public Dialogs {
 public:
  QString openFile(QWidget*, const QString&, const QString&) override { return {}; }
  QString saveFile(QWidget*, const QString&, const QString&, const QString&, const QString&) override { return {}; }
  void message(QWidget*, const QString&, const QString&) override {}
};

class NoDesktop : public Desktop {
 public:
  void openFolder(const QString&) override {}
  void openUrl(const QString&) override {}
};

QApplication& qtApp() {
  static int argc = 1;
  static char name[] = "selection_page_bench";
  static char* argv[] = {name, nullptr};
  static std::unique_ptr<QApplication> app = [] {
    std::string platform = "offscreen:configfile=" KELVARO_SOURCE_DIR "/tests/support/screens/1920x1080.json";
    setenv("QT_QPA_PLATFORM", platform.c_str(), 0);
    setenv("QT_QPA_FONTDIR", "/usr/share/fonts/truetype/dejavu", 0);
    return std::make_unique<QApplication>(argc, argv);
  }();
  return *app;
}

// a private copy of the build's asset folder, so that the program's log lands there
fs::path privateHome() {
  static fs::path home = [] {
    std::string tmpl = (fs::temp_directory_path() / "kelvaro-bench-XXXXXX").string();
    fs::path dir = ::mkdtemp(tmpl.data());
    for (const auto& e : fs::directory_iterator(kelvaro::bench::assetDir())) {
      std::string n = e.path().filename().string();
      if (n == "Logs" || n == "kconfigs.txt" || n.rfind("KelvaroWorking", 0) == 0) continue;
      fs::copy(e.path(), dir / n, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    }
    std::atexit([] {
      std::error_code ec;
      fs::remove_all(home, ec);
    });
    return dir;
  }();
  return home;
}

// the program shown with its start page, its part catalogue grown `copies` times
Program& program(int copies) {
  static std::map<int, std::unique_ptr<Program>> programs;
  auto& p = programs[copies];
  if (p) return *p;
  qtApp();
  std::string error;
  p = loadProgram(privateHome(), std::make_unique<NoDialogs>(), std::make_unique<NoDesktop>(), error);
  if (!p) {
    std::fprintf(stderr, "the program does not start: %s\n", error.c_str());
    std::exit(1);
  }
  Catalogs& c = p->state->catalogs;
  std::vector<PartRecord> extra;
  int rows = 0;
  for (const auto& part : c.parts) rows = std::max(rows, part.listOrder.value_or(0) + 1);
  for (int k = 1; k < copies; ++k)
    for (const auto& part : c.parts) {
      if (!part.sets.isMember(SetId::standard)) continue;
      PartRecord copy = part;
      copy.number.append("-").append(std::to_string(k));
      if (copy.listOrder) copy.listOrder = *copy.listOrder + k * rows;
      extra.push_back(std::move(copy));
    }
  c.parts.insert(c.parts.end(), extra.begin(), extra.end());
  showProgram(*p);
  QApplication::processEvents();
  return *p;
}

void openPage(App& app, void (*page)(App&)) {
  page(app);
  QApplication::processEvents();
  app.root()->repaint();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void BM_PartPage(benchmark::State& state) {
  Program& p = program(static_cast<int>(state.range(0)));
  App& app = *p.app;
  for (auto _ : state) openPage(app, aspecs);
  state.counters["rows"] = static_cast<double>(p.state->catalogs.partSet(SetId::standard).size());
}
BENCHMARK(BM_PartPage)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColorPage(benchmark::State& state) {
  Program& p = program(1);
  App& app = *p.app;
  for (auto _ : state) openPage(app, cspecs);
  state.counters["rows"] = static_cast<double>(p.state->catalogs.colorSet(SetId::standard).size());
}
BENCHMARK(BM_ColorPage)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

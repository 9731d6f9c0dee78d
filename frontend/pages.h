#pragma once
// The pages of the desktop program and their actions. Every page clears the window but its
// header and logo and builds itself anew from the settings store; each action named in a key
// binding has a handler named after it with "Shortcut" appended, bound by the pages. They are
// listed here in the order a user meets them, each group with the file that holds it; the shell
// they are built on is in shell/.
#include "frontend/core/result_flow.h"
#include "frontend/shell/app.h"

namespace kelvaro::frontend {

// start page and the update notice (start_page.cpp)
void startPage(App& app);
void linkH(App& app);
void updaterPage(App& app);
void updateLink(App& app);

// sculpture wizard (sculpture/wizard.cpp): the file type, colouring and style pages, the KVVS
// picker (its refusal said in `refusal`, or in a label made for it under the start page's tiles),
// the two styles' settings
void sculptFileType(App& app);
void fileKVVS(App& app, QPointer<QLabel>& refusal);
void handleFilePathData(App& app, const std::string& path);
void fileOBJColor(App& app);
void snotMode(App& app);
void snotSpecs(App& app);
void suSpecs(App& app);

// generation settings page (sculpture/settings_page.cpp)
void genSpecs(App& app);
// Proceed to the estimate and the generation page with the settings in the store: the page's
// controls off and its Proceed button (if any) saying "Loading..." meanwhile. Nothing while a
// child program runs.
void startEstimate(App& app, QAbstractButton* proceed);

// advanced settings page (sculpture/advanced_page.cpp) and the part and colour pages
// (selection/selection_pages.cpp)
void pspecs(App& app);
void aspecs(App& app);
void cspecs(App& app);

// estimate and generation page (sculpture/gen_page.cpp: genPage, showRunBack), engine run and
// results (sculpture/results.cpp: runEngine, lastResort): the run's lines go to `output` while it
// is there; a run's way back
void genPage(App& app);
void runEngine(App& app, QPointer<QPlainTextEdit> output);
void showRunBack(App& app, RunBack back);
// a failure that reached the event loop: logged, and the fatal page shown
void lastResort(App& app, std::exception_ptr failure);

// the tools, reached from the start page (tools/terrain_page.cpp, tools/mosaic_page.cpp,
// tools/find_replace_page.cpp, tools/minecraft_page.cpp)
void terrainSculptor(App& app);
void mosaicImage(App& app);
void frLdraw(App& app);
void minecraftPage(App& app);

}  // namespace kelvaro::frontend

#pragma once
// The Minecraft region converter's page and its result page. The start page reaches it with the
// key M only when the program is built with the converter switched on.
#include <string>
#include <vector>

#include "frontend/app.h"
#include "frontend/tools/core/minecraft.h"

namespace kelvaro::frontend {

// minecraftPage is declared with the other pages.

// The "Rectangular Section" box: switches between the rectangle and the chunk list.
void checkmc(App& app);
// "Generate": reads the fields into the store, then converts.
void kelvaroMinecraftSendoff(App& app);
// One conversion of the stored choice, run beside the window, which keeps repainting and shows
// the progress on Generate; an error is shown on the page, which stays usable.
void kelvaroMinecraft(App& app);
// The result page: the result text, where the two models are and the excluded block types.
void postGenMC(App& app, const MinecraftResult& result);

}  // namespace kelvaro::frontend

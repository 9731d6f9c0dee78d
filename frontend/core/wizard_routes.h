#pragma once
// The routes of the start page and the sculpture wizard, without widgets: the model file and its
// ending, the colouring, the building style, each choice written into the store at once and
// remembered for the next visit's Return, the remembered file or picture that Return takes while
// it is still there, and the page each choice leads to. The pages open the dialogs and show the
// page a route names.
#include <optional>
#include <string>

#include "frontend/core/store.h"

namespace kelvaro::frontend {

// The start page's tools, in the order of `isp`.
enum class Tool { terrain = 0, sculpture = 1, mosaic = 2 };
// The wizard's pages, as the end of a route.
enum class WizardPage { fileType, colouring, style, settings };
enum class ModelFormat { obj, stl, kvvs };
// The colouring page's choices, in the order of `gsp`.
enum class Colouring { none = 0, picture = 1, materials = 2 };
// The style page's choices, in the order of `dsp`.
enum class Style { snot = 0, studsUp = 1 };

// The tool a page belongs to becomes the start page's Return.
void rememberTool(Store& store, Tool tool);

// What Return does on each page, as the store remembers it; nullopt for a number no route has:
// Return then keeps the handler of the page shown before.
std::optional<Tool> startReturn(const Store& store);
std::optional<ModelFormat> fileTypeReturn(const Store& store);  // the remembered .obj or .stl model
std::optional<Colouring> colouringReturn(const Store& store);
std::optional<Style> styleReturn(const Store& store);

// The file type page opens: no landscape, the sculpture wizard as the start page's Return.
void openFileType(Store& store);
// A model file's dialog opens (a cancelled dialog keeps the choice of format).
void pickingModel(Store& store, ModelFormat format);
// The refusal of a picked file without the format's ending (any case), or nullptr.
const char* modelRefusal(ModelFormat format, const std::string& path);
// A picked model file taken: its path and name into the store; a KVVS model is no landscape and is
// built studs up. The page it leads to: colouring (.obj), style (.stl), settings (.kvvs).
WizardPage takeModel(Store& store, ModelFormat format, const std::string& path);
// The model remembered from the last pick taken again, while it is a file with the format's
// ending; false when it is not (the dialog opens instead).
bool takeRememberedModel(Store& store, ModelFormat format);
// The model's path and file name (after the last "/", or "\" in a path without "/") into the store.
void takeModelPath(Store& store, const std::string& path);

// The colouring page opens: the .obj route becomes the file type page's Return.
void openColouring(Store& store);
// The third choice's text: landscape materials in landscape mode, else the model's .mtl file.
const char* materialsChoiceText(const Store& store);
// The picture's dialog opens: picture colouring is the route, whether a picture comes or not.
void pickingPicture(Store& store);
// A colouring chosen, and the page it leads to: the style page; in landscape mode the SNOT
// settings (a landscape is built SNOT), the picture's route without changing the style's Return.
WizardPage takePicture(Store& store, const std::string& path);
// The remembered picture taken again while it is a file; nullopt when it is not (the dialog opens).
std::optional<WizardPage> takeRememberedPicture(Store& store);
WizardPage chooseColouring(Store& store, Colouring colouring);  // none or materials

// The style page's way back: the colouring page of an .obj model, else the file type page.
WizardPage styleBack(const Store& store);
void chooseStyle(Store& store, Style style);

}  // namespace kelvaro::frontend

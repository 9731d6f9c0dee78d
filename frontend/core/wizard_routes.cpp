/*
 * Turns each wizard choice into writes on the Store and names the page to show next, and turns the
 * Store's remembered numbers back into the route Return takes on each page. One ModelFormat gives
 * both the ending checked on picked and remembered paths and the fileFormat text stored. The
 * colouring choices all meet in afterColouring, which leads to the style page or, in landscape
 * mode, the settings page.
 */
#include "frontend/core/wizard_routes.h"

#include <cassert>
#include <filesystem>
#include <system_error>

namespace kelvaro::frontend {

namespace {

// the format's ending, whose text after the point is the store's `fileFormat`
const char* endingOf(ModelFormat f) {
  // KVVS leaves the switch and shares the return below with any value outside the enum.
  switch (f) {
    case ModelFormat::obj: return ".obj";
    case ModelFormat::stl: return ".stl";
    case ModelFormat::kvvs: break;
  }
  return ".kvvs";
}

// Drops the ending's point: ".stl" gives "stl", the text that styleBack and saveModel compare
// fileFormat with.
const char* formatText(ModelFormat f) { return endingOf(f) + 1; }

bool endsWithAnyCase(const std::string& text, std::string_view ending) {
  if (text.size() < ending.size()) return false;
  for (std::size_t k = 0; k < ending.size(); ++k) {
    char c = text[text.size() - ending.size() + k];
    // Only the path is lowered, A to Z, so endings must be given in lower case: "M.OBJ" matches
    // ".obj".
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ending[k]) return false;
  }
  return true;
}

// a remembered path that is still a file (and has the ending, when one is asked for)
bool usableRemembered(const PathSetting& p, const char* ending) {
  const std::string& s = p.path;
  std::error_code ec;
  // The error_code form turns a failing check into a plain false instead of an exception.
  if (s.size() <= 3 || !std::filesystem::is_regular_file(s, ec)) return false;
  return !ending || endsWithAnyCase(s, ending);
}

// after the colouring: the style page, or in landscape mode the SNOT settings
WizardPage afterColouring(Store& s, bool picture) {
  if (!s.doLandscape) return WizardPage::style;
  // A picture sets SNOT without chooseStyle, so dsp and the style page's Return stay as they were.
  if (picture) s.doSNOT = true;
  else chooseStyle(s, Style::snot);
  return WizardPage::settings;
}

}  // namespace

void rememberTool(Store& s, Tool tool) { s.isp = static_cast<std::int64_t>(tool); }

std::optional<Tool> startReturn(const Store& s) {
  if (s.isp >= 0 && s.isp <= 2) return static_cast<Tool>(s.isp);
  return std::nullopt;
}

std::optional<ModelFormat> fileTypeReturn(const Store& s) {
  // Only 0 and 2 map to a format, so KVVS is never the file type page's Return.
  if (s.fsp == 0) return ModelFormat::obj;
  if (s.fsp == 2) return ModelFormat::stl;
  return std::nullopt;
}

std::optional<Colouring> colouringReturn(const Store& s) {
  if (s.gsp >= 0 && s.gsp <= 2) return static_cast<Colouring>(s.gsp);
  return std::nullopt;
}

std::optional<Style> styleReturn(const Store& s) {
  if (s.dsp == 0 || s.dsp == 1) return static_cast<Style>(s.dsp);
  return std::nullopt;
}

void openFileType(Store& s) {
  s.doLandscape = false;
  rememberTool(s, Tool::sculpture);
}

void pickingModel(Store& s, ModelFormat format) {
  // Only STL writes fsp here; openColouring writes 0 for the .obj route.
  if (format == ModelFormat::stl) s.fsp = 2;
  s.fileFormat = formatText(format);
}

const char* modelRefusal(ModelFormat format, const std::string& path) {
  if (endsWithAnyCase(path, endingOf(format))) return nullptr;
  return format == ModelFormat::kvvs ? "Please select a valid KVVS file" : "Please select a valid 3D model file";
}

WizardPage takeModel(Store& s, ModelFormat format, const std::string& path) {
  // Every format stores the path; only KVVS also changes landscape and SNOT.
  takeModelPath(s, path);
  switch (format) {
    case ModelFormat::obj: return WizardPage::colouring;
    case ModelFormat::stl: return WizardPage::style;
    case ModelFormat::kvvs: break;
  }
  // a voxel model is no landscape, and is built studs up
  s.doLandscape = false;
  s.doSNOT = false;
  return WizardPage::settings;
}

bool takeRememberedModel(Store& s, ModelFormat format) {
  // On success this writes what takeModelPath and pickingModel would, but leaves landscape and
  // SNOT alone even for KVVS.
  if (!usableRemembered(s.filePathS, endingOf(format))) return false;
  s.filePath = s.filePathS.path;
  takeModelPath(s, s.filePathS.path);
  s.fileFormat = formatText(format);
  if (format == ModelFormat::stl) s.fsp = 2;
  return true;
}

void takeModelPath(Store& s, const std::string& path) {
  s.filePath = path;
  s.filePathS.path = path;
  // Any "/" makes "/" the only separator: "d/m\b.obj" gives "m\b.obj", "m\b.obj" gives "b.obj",
  // and "b.obj" stays whole.
  char separator = path.find('/') != std::string::npos ? '/' : '\\';
  std::size_t cut = path.rfind(separator);
  s.fileName3D = cut == std::string::npos ? path : path.substr(cut + 1);
}

void openColouring(Store& s) { s.fsp = 0; }

const char* materialsChoiceText(const Store& s) {
  return s.doLandscape ? "Use landscape materials for generation"
                       : "Automatically use colors and textures specified in .mtl file";
}

void pickingPicture(Store& s) {
  // Written when the dialog opens, so a cancelled pick still leaves picture colouring as the
  // Return and the .mtl choice off.
  s.gsp = static_cast<std::int64_t>(Colouring::picture);
  s.doMTL = false;
}

WizardPage takePicture(Store& s, const std::string& path) {
  s.filePathIMG.path = path;
  s.textureFile = path;
  s.doColor = true;
  return afterColouring(s, true);
}

std::optional<WizardPage> takeRememberedPicture(Store& s) {
  if (!usableRemembered(s.filePathIMG, nullptr)) return std::nullopt;
  s.textureFile = s.filePathIMG.path;
  s.doColor = true;
  // This route skips the dialog, so it marks picture colouring itself.
  pickingPicture(s);
  return afterColouring(s, true);
}

WizardPage chooseColouring(Store& s, Colouring colouring) {
  assert(colouring != Colouring::picture);
  s.gsp = static_cast<std::int64_t>(colouring);
  // Materials sets both doMTL and doColor; none clears both.
  s.doMTL = s.doColor = colouring == Colouring::materials;
  return afterColouring(s, false);
}

WizardPage styleBack(const Store& s) { return s.fileFormat == "obj" ? WizardPage::colouring : WizardPage::fileType; }

void chooseStyle(Store& s, Style style) {
  s.doSNOT = style == Style::snot;
  s.dsp = static_cast<std::int64_t>(style);
}

}  // namespace kelvaro::frontend

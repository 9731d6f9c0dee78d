#pragma once
// The settings store: every setting of the desktop program with its default, the terrain
// styles, and the remembered files and choices. One object, owned by the program's state and
// passed by reference; pages read and write it directly.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frontend/core/literal.h"
#include "frontend/core/number_forms.h"
#include "frontend/tools/core/terrain.h"

namespace kelvaro::frontend {

// A remembered path: unset (0) until a file is chosen.
struct PathSetting {
  std::string path;
  bool set() const { return !path.empty(); }
};

struct Store {
  // engine options (advanced settings page)
  int shellOnly = 0;
  int objScale = 0;
  Num objScaleFactor = Num::whole(1);
  int tileSurface = 0;
  int cheapest = 0;
  int connectivity = 0;
  std::int64_t connectivityIterations = 2;
  std::int64_t connectivityChunks = 1;
  int cullVoid = 0;
  int maxHeightMode = 0;
  int instructions = 0;
  std::int64_t partsPerStep = 50;
  std::int64_t neutralColor = 1;
  int doColorPreSmooth = 0;
  std::int64_t colorSmoothRadius = 5;
  int colorValidate = 1;
  Num priceCap = Num::real(0.55);
  int limitPricePerVolume = 0;
  Num pricePerVolume = Num::real(0.05);
  std::int64_t ignorePricePerVolumeThreshold = 7;
  std::int64_t cullPasses = 3;
  int brickMode = 0;

  // sculpture settings (wizard and generation settings page)
  std::int64_t pgenerationPreset = 4;
  std::int64_t generationPreset = 2;
  int do1x1Only = 0;
  std::int64_t desiredMaxDimension = 30;
  int doVoid = 0;
  std::int64_t voidX = 3;
  std::int64_t voidY = 3;
  std::int64_t voidZ = 3;
  int doSupportGrid = 0;
  std::int64_t supportGrid = 8;
  Num rxM = Num::whole(0);
  Num ryM = Num::whole(90);
  Num rzM = Num::whole(0);
  int doUpsideDown = 0;
  int doneAspec = 0;
  int doSNOT = 0;
  int doColor = 0;
  int doMTL = 0;
  int doLandscape = 0;
  std::string fileFormat = "obj";

  // files and remembered choices
  std::string filePath = "/Users/user/Desktop/Kelvaro/objo.obj";
  std::string fileName3D = "objo.obj";
  std::string fileNameName = "objo";
  std::string fileFolder = "Kelvaro";
  std::string textureFile = "/Users/user/Desktop/Kelvaro/pear_diffuse.jpg";
  std::string mosaicFile = "/Users/user/Desktop/Kelvaro/pear_diffuse.jpg";
  PathSetting filePathS;
  PathSetting filePathIMG;
  PathSetting filePathM;
  PathSetting filePathFR;
  std::int64_t isp = 1;
  std::int64_t fsp = 0;
  std::int64_t gsp = 2;
  std::int64_t dsp = 1;

  // tools
  Num mwidth = Num::whole(40);
  int colorValidateMosaic = 1;
  int doFRColor = 0;
  std::string ldrawFile = "frt.ldr";
  std::string studioFile = "frt.io";
  int frft = 0;  // 1 from a pick until the first replacement after it: the next one starts a new chain
  std::string currFrLdraw;  // empty until a find-and-replace chain has written its file
  std::int64_t dx = 30;
  std::int64_t dz = 30;
  double har = 4;
  std::int64_t lscRad = 5;
  std::int64_t lscSharp = 50;
  std::string oneMat = "Lush Plain";
  int firstLS = 1;
  Terrain terrain;  // the sculptor's height map, dx by dz; kept while the program runs
  std::int64_t ystart = 64;
  std::int64_t yend = 200;
  std::string mcfile = "region/r.6.-2.mca";
  std::vector<std::pair<std::int64_t, std::int64_t>> chunks = {{0, 0}};
  int doRectangle = 0;
  std::array<std::int64_t, 4> rctBounds = {0, 0, 2, 2};
  // the Minecraft page's values as last set ("cm1" to "cm5")
  Literal m1, m2, m3, m4, m5;
  int miniMode = 0;
  std::array<Literal, 8> mchArr;  // flags kept in the preferences file; no page uses them

  // run state
  std::string timeEst = "0:02:44";
  double timeSecs = 0;

  Store();
};

// The terrain styles: display name and landscape material code, in the sculptor's menu order.
struct TerrainStyle {
  const char* name;
  const char* code;
};
extern const std::array<TerrainStyle, 36> lsMaterials;
const char* terrainStyleCode(const std::string& displayName);  // nullptr when unknown

}  // namespace kelvaro::frontend

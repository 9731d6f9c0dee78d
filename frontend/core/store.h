#pragma once
// The settings store: every setting of the desktop program with its default, and the remembered
// files and choices. One object, owned by the program's state and passed by reference; pages
// read and write it directly.
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frontend/core/literal.h"
#include "frontend/core/number_forms.h"
#include "frontend/core/terrain_map.h"
#include "frontend/core/terrain_styles.h"

namespace kelvaro::frontend {

// A remembered path: unset (0) until a file is chosen.
struct PathSetting {
  std::string path;
  bool set() const { return !path.empty(); }
};

struct Store {
  // engine options (advanced settings page)
  bool shellOnly = false;              // the outer wall only
  bool objScale = false;               // sized by the model file's units times objScaleFactor
  Num objScaleFactor = Num::whole(1);  // studs per model unit
  bool tileSurface = false;
  bool cheapest = false;  // the cheapest colours inside, with colour validation
  bool connectivity = false;
  std::int64_t connectivityIterations = 2;
  std::int64_t connectivityChunks = 1;  // the separate pieces the model is meant to have
  bool cullVoid = false;                // superfluous parts removed from the hollow's edge
  bool maxHeightMode = false;           // the size is the model's height, not its longest side
  bool instructions = false;
  std::int64_t partsPerStep = 50;
  std::int64_t neutralColor = 1;  // LDraw colour of an uncoloured model's inside
  bool doColorPreSmooth = false;
  std::int64_t colorSmoothRadius = 5;
  bool colorValidate = true;       // parts only in colours they are made in
  Num priceCap = Num::real(0.55);  // USD per part
  bool limitPricePerVolume = false;
  Num pricePerVolume = Num::real(0.05);            // USD per 1 x 1 plate of volume
  std::int64_t ignorePricePerVolumeThreshold = 7;  // volume in plates at or below which that limit is ignored
  std::int64_t cullPasses = 3;
  bool brickMode = false;  // brick-height steps only (studs up)

  // sculpture settings (wizard and generation settings page)
  std::int64_t pgenerationPreset = 4;     // the settings page's marked preset row, 1 to 7
  std::int64_t generationPreset = 2;      // that row's code for the engine's part list
  bool do1x1Only = false;                 // the row "1x1 plates only": no part list at all
  std::int64_t desiredMaxDimension = 30;  // the size in studs (length, or height in maximum height mode)
  bool doVoid = false;                    // hollow interior
  std::int64_t voidX = 3;                 // wall thickness in studs
  std::int64_t voidY = 3;                 // floor thickness in plates
  std::int64_t voidZ = 3;                 // the wall thickness again, as the engine's third axis
  bool doSupportGrid = false;             // a support grid inside the hollow
  std::int64_t supportGrid = 8;           // its interval in studs
  Num rxM = Num::whole(0);                // the model's rotation about x, y and z in degrees
  Num ryM = Num::whole(90);
  Num rzM = Num::whole(0);
  bool doUpsideDown = false;  // downward-facing studs (SNOT)
  bool doneAspec = false;     // the part page's custom selection replaces the preset
  bool doSNOT = false;        // SNOT building, else studs up
  bool doColor = false;       // coloured from a picture or the model's materials
  bool doMTL = false;         // coloured from the model's .mtl file
  bool doLandscape = false;   // landscape mode: terrain materials
  // keys l and L on the colouring page switch landscape mode on; off unless a caller turns it on
  bool manualLandscape = false;
  std::string fileFormat = "obj";  // "obj", "stl" or "kvvs"

  // files and remembered choices
  std::string filePath = "/Users/user/Desktop/Kelvaro/objo.obj";  // the model of the next run
  std::string fileName3D = "objo.obj";                            // its file name
  std::string fileNameName = "objo";
  std::string fileFolder = "Kelvaro";
  std::string textureFile = "/Users/user/Desktop/Kelvaro/pear_diffuse.jpg";  // the picture of picture colouring
  std::string mosaicFile = "/Users/user/Desktop/Kelvaro/pear_diffuse.jpg";   // the mosaic's picture
  PathSetting filePathS;                                                     // the model picked last
  PathSetting filePathIMG;                                                   // the texture picture picked last
  PathSetting filePathM;                                                     // the mosaic picture picked last
  PathSetting filePathFR;  // the LDraw file of find and replace picked last
  // The routes of Return, as the pages left them (the preferences file's "is", "fs", "gs", "ds"):
  std::int64_t isp = 1;  // start page: 0 terrain sculptor, 1 sculpture wizard, 2 wall mosaic
  std::int64_t fsp = 0;  // file type page: 0 the remembered .obj, 2 the remembered .stl
  std::int64_t gsp = 2;  // colouring page: 0 no texture, 1 the remembered picture, 2 the .mtl file
  std::int64_t dsp = 1;  // style page: 0 SNOT, 1 studs up

  // tools
  Num mwidth = Num::whole(40);        // the wall mosaic's width in studs
  bool colorValidateMosaic = true;    // the mosaic's parts only in colours they are made in
  bool doFRColor = false;             // find and replace in one colour only
  std::string ldrawFile = "frt.ldr";  // the LDraw file of find and replace
  std::string studioFile = "frt.io";
  bool frft = false;           // from a pick until the first replacement after it: the next one starts a new chain
  std::string currFrLdraw;     // empty until a find-and-replace chain has written its file
  std::int64_t dx = 30;        // the terrain's data points across
  std::int64_t dz = 30;        // and down
  double har = 4;              // the terrain's width : height factor
  std::int64_t lscRad = 5;     // the sculptor's brush radius in data points
  std::int64_t lscSharp = 50;  // the brush's strength, 0 to 100
  std::string oneMat = "Lush Plain";         // the terrain's landscape style, a name of `lsMaterials`
  bool firstLS = true;                       // the sculptor has not been opened yet: it opens with a random hill
  Terrain terrain;                           // the sculptor's height map, dx by dz; kept while the program runs
  std::int64_t ystart = 64;                  // the Minecraft converter's lowest layer
  std::int64_t yend = 200;                   // and its highest
  std::string mcfile = "region/r.6.-2.mca";  // its region file, in the asset folder
  std::vector<std::pair<std::int64_t, std::int64_t>> chunks = {{0, 0}};  // its chunks
  bool doRectangle = false;                                              // a rectangle of chunks instead of the list
  std::array<std::int64_t, 4> rctBounds = {0, 0, 2, 2};                  // that rectangle's corners
  // the Minecraft page's values as last set ("cm1" to "cm5"): ystart, yend, doRectangle,
  // rctBounds, chunks
  Literal m1, m2, m3, m4, m5;
  bool miniMode = false;
  std::array<Literal, 8> mchArr;  // flags kept in the preferences file; no page uses them

  // run state
  std::string timeEst = "0:02:44";  // the estimator's clock text
  double timeSecs = 0;              // the estimate in the front end's seconds (the estimator's / 7)

  Store();
};

// The code of the terrain style (`lsMaterials`) the menu shows as `displayName`.
const char* terrainStyleCode(const std::string& displayName);  // nullptr when unknown

}  // namespace kelvaro::frontend

#pragma once
// The engine's settings, filled from the generation preferences and changed by the mode rules;
// final once the intake (readJSON) is over. What a later stage finds out (that a model file has
// no MTL file, that the availability table is missing, that no voxel is solid) is a field of the
// run state's part it belongs to, never a change of these.
#include <map>
#include <string>
#include <string_view>

namespace kelvaro {

struct Settings {
  bool mosaic = false;
  bool landscape = false;  // "kvl"
  int supportGrid = 0;     // "grid"
  bool doSupportGrid = false;
  bool doSNOT = false;
  bool doVoid = false;
  int voidX = 0, voidZ = 0;  // "wall"
  int voidY = 0;             // "floor"
  bool doUpsideDown = false;
  double rx = 0, ry = 0, rz = 0;   // radians; rx and rz with the sign of the settings reversed
  std::string assetPath;           // "ap", ends with a path separator
  std::string fileFormat;          // "obj", "stl", "kvvs"
  std::string textureFile;         // "image"
  double desiredMaxDimension = 0;  // "base_size"
  std::string filePath;
  bool doMTL = false;    // "material"
  bool doColor = false;  // "color"
  bool brickMode = false;
  bool shellOnly = false;
  std::string versionID;  // "vid"
  bool tileSurface = false;
  bool connectivity = false;
  int connectivityIterations = 0;
  int connectivityChunks = 0;
  bool cullVoid = false;
  int cullPasses = 0;
  bool maxHeightMode = false;  // "height"
  bool instructions = false;
  int partsPerStep = 0;  // "i_parts"
  int neutralColor = 0;
  bool doColorPreSmooth = false;
  int colorSmoothRadius = 5;
  bool validateColors = false;
  double priceCap = 0;
  bool useCheapest = false;
  bool limitPricePerVolume = false;
  double pricePerVolume = 0;
  int ignorePPVThreshold = 0;
  bool objScale = false;
  double objScaleFactor = 0;
  std::map<std::string, std::string> imageMap;  // MTL picture reference -> picture file

  // written only by the mode rules
  bool doKVVS = false;
  std::string lsDirectory;
  bool bypassSNOTFirstPassRestrictions = false;
  // SNOT was asked for, but no part of the part list can hold sideways plates: a sculpture is
  // built studs up, a landscape with every voxel upright
  bool snotWithoutHolders = false;
  std::string tempFileName;
};

}  // namespace kelvaro

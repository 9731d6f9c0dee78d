#pragma once
// The wall mosaic pages' rules over the settings store, without widgets: the picture picked or
// remembered, the settings page's tick and width taken before a preference page opens, and
// Generate's checks before the engine runs (the width from 1 to 300 studs, a picture in a folder
// the mosaic can be saved into), each with what the settings page shows and the line for the log.
#include <string>
#include <string_view>
#include <variant>

#include "frontend/core/store.h"
#include "frontend/tools/core/mosaic.h"

namespace kelvaro::frontend {

// A picture picked in the dialog: the mosaic's, and the one Return takes next time.
void takeMosaicPicture(Store& store, const std::string& path);
// The remembered picture taken again while it is a file; false when it is not (the dialog opens).
bool takeRememberedMosaicPicture(Store& store);

// The tick "Use parts in available colors only" and the width taken before a preference page
// opens. A width that does not read is not taken and keeps the settings page: the message that
// refuses it is returned (empty when the width was taken); the tick is taken either way.
std::string takeMosaicSettings(Store& store, bool validate, std::string_view widthText);

// Generate's checks, the tick taken first: the run's width and picture names; or the width
// refused where it was typed; or why the run cannot be made (a picture in no folder, or in one
// the mosaic cannot be saved into).
struct MosaicRefusal {
  std::string message;  // names the width field and what it takes
};
struct MosaicFailure {
  std::string title;   // the settings page's title
  std::string reason;  // the line under it, for the user
  std::string cause;   // the interface log's line
};
struct MosaicRunStart {
  Num width;
  MosaicPictureNames picture;
};
std::variant<MosaicRunStart, MosaicRefusal, MosaicFailure> startMosaic(Store& store, bool validate,
                                                                       std::string_view widthText);

}  // namespace kelvaro::frontend

/*
 * Checks that engineReadsItself is true for PNG and JPEG, and false for GIF, BMP and any other
 * format.
 */
#include "frontend/core/picture_files.h"

#include <gtest/gtest.h>

namespace kelvaro::frontend {
namespace {

TEST(EngineReadsItself, ThePicturesTheEngineDecodesAreItsOwnFormatsPngAndJpeg) {
  EXPECT_TRUE(engineReadsItself(PictureFormat::png));
  EXPECT_TRUE(engineReadsItself(PictureFormat::jpeg));
  for (PictureFormat f : {PictureFormat::gif, PictureFormat::bmp, PictureFormat::other})
    EXPECT_FALSE(engineReadsItself(f));
}

}  // namespace
}  // namespace kelvaro::frontend

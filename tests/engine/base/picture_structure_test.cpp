#include "engine/base/picture_structure.h"

#include <gtest/gtest.h>

#include "support/testing.h"

namespace kelvaro {
namespace {

std::string fixture(const char* name) {
  return testing::readFile(testing::sourceDir() / "tests/engine/base/fixtures/pictures" / name);
}

// Pictures as common writers make them, each whole and then cut after every one of its bytes
// (from the end of the longest signature, where each is still known as its format): every cut is refused.
TEST(HoldsWholePicture, EveryPictureCutShortIsRefusedAndTheWholeOneTaken) {
  struct Case {
    const char* file;
    PictureFormat format;
  };
  for (const Case& c : {Case{"photo.jpg", PictureFormat::jpeg}, Case{"photo-progressive.jpg", PictureFormat::jpeg},
                        Case{"photo.png", PictureFormat::png}, Case{"photo-interlaced.png", PictureFormat::png},
                        Case{"photo.gif", PictureFormat::gif}, Case{"photo-animated.gif", PictureFormat::gif},
                        Case{"photo.bmp", PictureFormat::bmp}, Case{"photo-v4.bmp", PictureFormat::bmp},
                        Case{"photo-os2.bmp", PictureFormat::bmp}, Case{"photo-rle8.bmp", PictureFormat::bmp}}) {
    SCOPED_TRACE(c.file);
    const std::string whole = fixture(c.file);
    ASSERT_GT(whole.size(), 500u);
    EXPECT_EQ(pictureFormat(whole), c.format);
    EXPECT_TRUE(holdsWholePicture(whole));
    // what follows the picture (another program's data) does not make it less whole
    EXPECT_TRUE(holdsWholePicture(whole + std::string(40, '\0')));
    for (std::size_t cut = 8; cut < whole.size(); ++cut)
      ASSERT_FALSE(holdsWholePicture(std::string_view(whole).substr(0, cut))) << "cut after " << cut << " bytes";
  }
}

TEST(HoldsWholePicture, ABitmapStoredFromTheTopCountsItsRowsAsOneFromTheBottomDoes) {
  std::string topDown = fixture("photo.bmp");
  // the height, 30, as -30
  const std::int32_t height = -30;
  for (int k = 0; k < 4; ++k)
    topDown[22 + k] = static_cast<char>((static_cast<std::uint32_t>(height) >> (8 * k)) & 0xFF);
  EXPECT_TRUE(holdsWholePicture(topDown));
  EXPECT_FALSE(holdsWholePicture(std::string_view(topDown).substr(0, topDown.size() - 1)));
}

TEST(PictureFormat, TheFirstBytesNameTheFormatWhateverTheFileIsCalled) {
  EXPECT_EQ(pictureFormat(fixture("photo.jpg")), PictureFormat::jpeg);
  EXPECT_EQ(pictureFormat("GIF87a..."), PictureFormat::gif);
  EXPECT_EQ(pictureFormat(std::string_view("II*\0", 4)), PictureFormat::other);  // a TIFF picture
  EXPECT_EQ(pictureFormat(""), PictureFormat::other);
  EXPECT_TRUE(holdsWholePicture(std::string_view("II*\0", 4)));  // judged by its decoder
}

}  // namespace
}  // namespace kelvaro

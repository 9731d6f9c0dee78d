// The pictures a run hands the engine, read with the window program's own decoder: real pictures
// of every common format, whole and cut short at several points, named as cameras and other
// programs name them.
#include "frontend/shell/engine_run.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QtTest>

#include "frontend/core/picture_files.h"
#include "support/ui_support.h"

using namespace kelvaro::uitest;
using kelvaro::frontend::decodePicture;
using kelvaro::frontend::PreparedPicture;
using kelvaro::frontend::preparePicture;
using Use = PreparedPicture::Use;
namespace fs = std::filesystem;

namespace {

// a picture with the detail of a photo: smooth gradients and fine noise, so that a cut file of
// any format has data after the cut
QImage photoLike() {
  QImage image(160, 120, QImage::Format_RGB32);
  std::uint32_t noise = 12345;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      noise = noise * 1103515245u + 12345u;
      const int n = static_cast<int>((noise >> 16) % 32);
      image.setPixel(x, y, qRgb((x * 255 / 159 + n) % 256, (y * 255 / 119 + n) % 256, (x * y / 75 + n) % 256));
    }
  return image;
}

std::string encoded(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, format, 90)) qFatal("cannot write %s", format);
  return bytes.toStdString();
}

std::string fixture(const char* name) {
  return readFile(fs::path(KELVARO_SOURCE_DIR) / "tests/engine/base/fixtures/pictures" / name);
}

QImage decoded(const std::string& bytes) {
  return QImage::fromData(reinterpret_cast<const uchar*>(bytes.data()), static_cast<int>(bytes.size()))
      .convertToFormat(QImage::Format_RGB32);
}

}  // namespace

class EngineRunPictures : public QObject {
  Q_OBJECT

 private slots:
  // Every picture is taken whole and refused when cut after a tenth, a third, half, two thirds of
  // it or all but its last byte; a PNG or JPEG goes as it is, any other as a PNG copy of the same
  // pixels.
  void aWholePictureIsTakenAndOneCutShortRefusedInEveryFormat() {
    TempHome home;
    const QImage photo = photoLike();
    struct Case {
      const char* name;
      std::string bytes;
      Use use;
    };
    std::vector<Case> cases = {
        {"IMG_0001.JPG", encoded(photo, "JPEG"), Use::asItIs},
        {"photo.jpeg", fixture("photo-progressive.jpg"), Use::asItIs},
        {"SCAN.PNG", encoded(photo, "PNG"), Use::asItIs},
        {"pear.bmp", encoded(photo, "BMP"), Use::copy},
        {"PEAR8.BMP", fixture("photo-rle8.bmp"), Use::copy},
        {"flower.gif", fixture("photo.gif"), Use::copy},
        {"Flower.GIF", fixture("photo-animated.gif"), Use::copy},
    };
    // formats whose decoder refuses a cut file itself, where the machine has them
    const QList<QByteArray> writes = QImageWriter::supportedImageFormats();
    if (writes.contains("tiff")) cases.push_back({"scan.TIF", encoded(photo, "TIFF"), Use::copy});
    if (writes.contains("webp")) cases.push_back({"photo.webp", encoded(photo, "WEBP"), Use::copy});
    for (const Case& c : cases) {
      const fs::path file = home.path() / c.name;
      writeFile(file, c.bytes);
      PreparedPicture whole = preparePicture(file, decodePicture);
      QVERIFY2(whole.use == c.use, c.name);
      if (c.use == Use::copy) {
        const QImage copy = decoded(whole.png);
        QCOMPARE(copy.size(), decoded(c.bytes).size());
        QVERIFY2(copy == decoded(c.bytes), c.name);
        QCOMPARE(kelvaro::pictureFormat(whole.png), kelvaro::PictureFormat::png);
      }
      const std::size_t size = c.bytes.size();
      for (std::size_t cut : {size / 10, size / 3, size / 2, size * 2 / 3, size - 1}) {
        writeFile(file, c.bytes.substr(0, cut));
        PreparedPicture p = preparePicture(file, decodePicture);
        QVERIFY2(p.use == Use::unusable, (std::string(c.name) + " cut after " + std::to_string(cut)).c_str());
        QCOMPARE(p.reason, std::string("the file is damaged or truncated"));
      }
    }
  }

  void aFileThatIsNoPictureIsSaidToBeNone() {
    std::string reason;
    QVERIFY(!decodePicture("0 an LDraw model, not a picture\n", false, reason));
    QCOMPARE(reason, std::string("it is no picture of a format this program reads"));
    const std::string png = encoded(photoLike(), "PNG");
    reason.clear();
    QCOMPARE(decodePicture(png, false, reason), std::optional<std::string>(""));
    QVERIFY(!decodePicture(png.substr(0, png.size() / 2), true, reason));
    QCOMPARE(reason, std::string("the file is damaged or truncated"));
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  EngineRunPictures test;
  QTEST_SET_MAIN_SOURCE_PATH
  return QTest::qExec(&test, argc, argv);
}
#include "engine_run_test.moc"

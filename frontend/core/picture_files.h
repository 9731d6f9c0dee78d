#pragma once
// What the desktop program tells of a picture file from its bytes alone: its format, and whether
// the file holds the whole picture. The decoders the window program uses take a JPEG, GIF or BMP
// file that was cut short (a download that broke off) as a whole picture and fill what is missing
// with one colour, so for these formats the file's own structure is walked to its end: a file
// that ends before it is refused. The decoders of the other formats refuse a cut file themselves.
#include <string_view>

namespace kelvaro::frontend {

enum class PictureFormat { png, jpeg, gif, bmp, other };

// The format the file's first bytes name.
PictureFormat pictureFormat(std::string_view bytes);

// Whether the engine decodes pictures of this format itself (PNG and JPEG): such a picture, once
// found whole, is handed to the engine as the user's own file.
bool engineReadsItself(PictureFormat format);

// False when the structure of a PNG, JPEG, GIF or BMP file ends before the file does:
// - PNG: every chunk, with its checksum, up to the end chunk;
// - JPEG: every segment and scan up to the end-of-picture marker;
// - GIF: every block up to the trailer;
// - BMP: the pixel rows the header declares or, run-length encoded, the codes up to the end of
//   the bitmap.
// True for the other formats, which their decoder judges.
bool holdsWholePicture(std::string_view bytes);

}  // namespace kelvaro::frontend

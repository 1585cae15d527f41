#pragma once
// The pixels of the image filter's thumbnails: a picture file decoded (JPEG,
// PNG, TIFF and BMP by the core library's decoders, GIF here with giflib),
// turned upright by its EXIF orientation and shrunk to fit a box.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/qcore/picture_ops.h"
#include "plugins/imagefilter/image_facts.h"

namespace imagefilter {

// The picture of a file of `kind`, decoded at least `side` pixels on its
// shorter side where the decoder scales while decoding (0: full size). False
// with `error` saying why when the data is broken or too large.
bool decodeImage(const uint8_t* bytes, size_t size, ImageKind kind, long side, qcore::Picture* out,
                 std::string* error);

// The first frame of a GIF over its logical screen; the screen's other pixels
// and transparent ones are white. For a thumbnail of `side` pixels (0: the
// full picture) the screen is made smaller while the frame is drawn; a
// screen that does not fit the decoding budget is made smaller too, or
// refused for a full picture.
bool decodeGif(const uint8_t* bytes, size_t size, long side, qcore::Picture* out, std::string* error);

// The picture shrunk, keeping its proportions, to fit `width` by `height`;
// one that fits already is kept as it is.
qcore::Picture fitPicture(const qcore::Picture& p, long width, long height);

}  // namespace imagefilter

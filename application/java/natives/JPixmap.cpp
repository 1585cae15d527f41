// The natives of com/orvik/quorvel/Pixmap (static): pixmap packs made into
// JPEG bytes, JPEG bytes made into pixmap packs, and a JPEG stream turned by
// quarter turns into another stream without decoding its blocks again.
//
// Rotation codes are quarter turns clockwise: 0 none, 1 by 90 degrees, 2 by
// 180, 3 by 270. A rotation that fails throws and leaves the target stream as
// it was where the native began (cut back to that size and position).
#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <turbojpeg.h>
#include <vector>

#include "application/java/natives/core_natives.h"
#include "application/java/natives/native_call.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/orvik_package.h"
#include "platform/orvik/pack.h"
#include "platform/orvik/pixmap.h"
#include "platform/qcore/app_env.h"
#include "platform/qcore/asset_model.h"
#include "platform/qcore/content_provider.h"
#include "platform/qcore/data_stream_object.h"
#include "platform/qcore/jpeg_transform.h"
#include "platform/qcore/picture_ops.h"

using namespace corenatives;
using qcore::Picture;

namespace {

// Turns pictures between packs, JPEG bytes, streams and asset files, with a plain array of 32-bit
// pixels as the common middle form. Each native opens a CNativeCall, fetches the native peers of
// its Java arguments, carries success in ok and passes ok to frame.end before it returns. The
// helpers report an error where they find it and give back 0, null or false, so a later step runs
// only while ok holds. JPEG input counts as good only after a full decode through decodesWhole,
// whereas the asset natives read the file first and leave judging it to the header reader or the
// decoder.
constexpr const char* kSource = "JPixmap";

// Gives back 0 so that a caller can report and clear its flag in one step, as in ok =
// failure(...).
long failure(long number, const std::string& text) {
  uerNoModuleErr_func(number, "", text.c_str(), 0, 0, "", kSource, 0);
  return 0;
}

// A null argument, a failed lookup and a missing peer all end in the same error, so callers test
// for null only and add no message of their own. They do not release the peer.
COrvikPackage* packOf(JNIEnv* env, jobject pack) {
  COrvikPackage* peer = nullptr;
  if (!pack || !getNativeObject(env, pack, &peer, 0) || !peer) {
    failure(kErrComponent, "no pack given");
    return nullptr;
  }
  return peer;
}

// Copies the pixels out, as the pointer from GetNativePixels belongs to the pixmap, which is let
// go when this function returns. On false, *out is left as it was.
bool pictureOf(const CPack& pack, Picture* out) {
  CInterfacePtr<IPixmap> pixmap;
  pixmap.attach(opmPixmapFromPack(pack));
  if (!pixmap) return false;
  LONG depth = 0, width = 0, height = 0;
  const uint32_t* pixels = nullptr;
  // The order matters: pixels are asked for only once the sizes are known, and a null pixel
  // pointer counts as failure even when the call succeeds.
  const bool ok = pixmap->GetInfo(&depth, &width, &height) >= 0 && pixmap->GetNativePixels(&pixels) >= 0 && pixels;
  if (ok) {
    out->width = width;
    out->height = height;
    // The sides are widened before they are multiplied, so a large picture does not overflow a
    // 32-bit product. Rows must lie one after another without padding.
    out->pixels.assign(pixels, pixels + size_t(width) * size_t(height));
  }
  return ok;
}

// JPEG bytes of a picture, grey or in colour, at a quality of 1 to 100.
bool encoded(const Picture& picture, bool grey, int quality, std::vector<uint8_t>* out) {
  // One byte a pixel for grey, three for colour, with no padding between rows: 10 by 4 pixels take
  // 40 or 120 bytes.
  std::vector<uint8_t> samples(picture.pixels.size() * (grey ? 1 : 3));
  for (size_t i = 0; i < picture.pixels.size(); ++i) {
    const uint32_t p = picture.pixels[i];
    // Red sits in bits 16 to 23, green in 8 to 15, blue in 0 to 7, and the top byte is ignored:
    // 0x00FF8040 gives 255, 128 and 64.
    const uint8_t r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    // The weights add up to 1000 and the 500 rounds to nearest. For 255, 128 and 64 the sum is
    // 158677, which gives 159; white gives 255, so the result fits a byte.
    if (grey) samples[i] = static_cast<uint8_t>((299u * r + 587u * g + 114u * b + 500u) / 1000u);
    else samples[3 * i] = r, samples[3 * i + 1] = g, samples[3 * i + 2] = b;
  }
  tjhandle tj = tjInitCompress();
  if (!tj) return false;
  // Starts null so that the library allocates the output buffer itself; such a buffer has to go
  // back through tjFree.
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  // The 0 after the width is the row pitch and means tightly packed rows, which is how samples was
  // filled. Colour is stored with its chroma halved in both directions.
  const bool ok = tjCompress2(tj, samples.data(), int(picture.width), 0, int(picture.height), grey ? TJPF_GRAY : TJPF_RGB,
                              &bytes, &size, grey ? TJSAMP_GRAY : TJSAMP_420, quality, 0) == 0;
  if (ok) out->assign(bytes, bytes + size);
  // Runs after the copy into *out and also after a failed compression, which may have allocated a
  // buffer already.
  if (bytes) tjFree(bytes);
  tjDestroy(tj);
  return ok;
}

// Whether JPEG bytes decode whole, by the pixmap packs' own decoder; the
// header's colour kind in *grey.
bool decodesWhole(const void* bytes, size_t size, Picture* picture, bool* grey) {
  // A throwaway pack with the same TCom value and raw bytes that createPixmapPackFromJPEG stores,
  // so bytes accepted here are bytes the pack decoder can read later.
  CPack probe = CPack::record();
  probe.putInt32(fourCC("TCom"), 2);
  probe.put(fourCC("TDat"), kPackTypeBytes, bytes, size);
  JpegHeader header;
  // The decode comes first because a good header says nothing about the blocks after it. On false
  // *grey is not written, though *picture may already be filled.
  if (!pictureOf(probe, picture) || !opmReadJPEGHeader(bytes, size, &header)) return false;
  *grey = header.colours == JpegColours::Grey;
  return true;
}

}  // namespace

// Works on a copy of the pack's pixels in a fixed order: decode, shrink, turn, compress. The pack
// itself is not changed.
CORE_NATIVE(jbyteArray) Java_com_orvik_quorvel_Pixmap_getAsJPEG__Lcom_orvik_quorvel_Pack_2III(JNIEnv* env, jclass, jobject pack,
                                                                                            jint maximum, jint rotation,
                                                                                            jint quality) {
  CNativeCall frame(env);
  jbyteArray result = nullptr;
  long ok = 0;
  if (COrvikPackage* peer = packOf(env, pack)) {
    Picture picture;
    // Decides only between grey and colour output; the pixels come from the decoded pixmap. A
    // depth of 8 or less is written as grey whatever colours the pixels hold.
    int32_t depth = 24;
    peer->contents().getInt32(fourCC("TBpp"), depth);
    if (maximum == 0) ok = failure(kErrConversion, "no largest size given for the JPEG image");
    else if (!pictureOf(peer->contents(), &picture)) ok = failure(kErrConversion, "the pack holds no picture");
    else {
      // Read as unsigned, so -1 becomes 4294967295 and in effect sets no limit. Zero was refused
      // above, before any decoding.
      const uint32_t most = static_cast<uint32_t>(maximum);
      const uint32_t width = uint32_t(picture.width), height = uint32_t(picture.height);
      // Pictures are only made smaller: one that fits on both sides keeps its size.
      if (width > most || height > most) {
        // The longer side becomes the largest size, the other keeps the proportion but
        // never shrinks below one pixel.
        const uint32_t longer = height > width ? height : width;
        // The product is taken in 64 bits, since 70000 times 65000 is already past 32. With a
        // limit of 1000, a 4000 by 1000 picture gets a height of 250, and a 5000 by 2 one gets 0
        // raised to 1.
        const auto scaled = [&](uint32_t side) { return std::max<uint64_t>(1, uint64_t(side) * most / longer); };
        // The longer side is set to the limit directly, so rounding cannot move it; a square
        // picture gets the limit on both sides.
        picture = qcore::qcShrinkPicture(picture, long(height > width ? scaled(width) : most), long(height > width ? most : scaled(height)));
      }
      // Only the low two bits count, so 5 turns once and -1 turns three times, where rotateJpeg
      // refuses such codes. Turning after shrinking is fine because the limit holds for both sides
      // alike.
      if (rotation & 3) picture = qcore::qcTurnPicture(picture, rotation & 3);
      // Quality comes in tenths: 7 becomes 0.7, and 10 or more is capped at 1.0. A negative value
      // is huge once unsigned and so also ends at 1.0.
      const double level = std::min(1.0, double(static_cast<uint32_t>(quality) * 0.1f));
      std::vector<uint8_t> jpeg;
      // Adding 0.5 rounds to a whole percentage, so 7 gives 70. A quality of 0 is raised to 1, the
      // lowest the encoder accepts.
      ok = encoded(picture, depth <= 8, std::max(1, static_cast<int>(level * 100 + 0.5)), &jpeg);
      if (!ok) failure(kErrConversion, "the picture could not be written as JPEG");
      else {
        result = env->NewByteArray(static_cast<jsize>(jpeg.size()));
        ok = result != nullptr;
        if (ok) env->SetByteArrayRegion(result, 0, static_cast<jsize>(jpeg.size()), reinterpret_cast<const jbyte*>(jpeg.data()));
      }
    }
  }
  frame.end(ok);
  return ok ? result : nullptr;
}

// Reads the whole source into memory, checks and turns it there, and touches the target only for
// the final write. The last argument is not used.
CORE_NATIVE(void) Java_com_orvik_quorvel_Pixmap_rotateJpeg__Lcom_orvik_quorvel_InputDataStream_2Lcom_orvik_quorvel_OutputDataStream_2II(
    JNIEnv* env, jclass, jobject source, jobject target, jint rotation, jint) {
  CNativeCall frame(env);
  // The target is looked up only when the source was found, so two bad arguments give one error.
  CDataStream* in = argumentPeer<CDataStream>(env, source, "source stream");
  CDataStream* out = in ? argumentPeer<CDataStream>(env, target, "target stream") : nullptr;
  long ok = in && out;
  std::string bytes, turnedBytes;
  // This range check also guards the table lookup below, which uses rotation - 1 as its index.
  if (ok && (rotation < 0 || rotation > 3))
    ok = failure(kErrConversion, "no rotation of code " + std::to_string(rotation) + " (0 to 3 quarter turns)");
  uint64_t size = 0, done = 0;
  // Reading starts at the beginning wherever the source stood, and its position is not put back
  // afterwards.
  if (ok) ok = in->getSize(&size) && in->setPos(0);
  if (ok) {
    bytes.resize(size);
    // A read that succeeds but delivers fewer bytes than the size fails the rotation too.
    ok = in->read(bytes.data(), size, &done) && done == size;
  }
  if (ok) {
    Picture picture;
    bool grey = false;
    // Runs for rotation 0 as well, so even a plain copy refuses a broken image. The decoded
    // picture is dropped; only the verdict is used.
    ok = decodesWhole(bytes.data(), bytes.size(), &picture, &grey);
    if (!ok) failure(kErrConversion, "the source is not a JPEG image that reads whole");
  }
  if (ok && rotation == 0) turnedBytes = bytes;
  else if (ok) {
    // Indexed by the rotation code less one: code 1 picks Rotate90 and code 3 picks Rotate270.
    static constexpr qcore::JpegTransform kTurns[] = {qcore::JpegTransform::Rotate90, qcore::JpegTransform::Rotate180,
                                                      qcore::JpegTransform::Rotate270};
    const qcore::Status st = qcore::qcTransformJpeg(bytes, kTurns[rotation - 1], &turnedBytes);
    ok = st.isOk();
    if (!ok) failure(kErrConversion, st.message());
  }
  uint64_t start = 0;
  if (ok) ok = out->getPos(&start);
  if (ok && !out->write(turnedBytes.data(), turnedBytes.size())) {
    // Nothing of a failed write stays behind.
    out->setSize(start);
    out->setPos(start);
    ok = 0;
  }
  frame.end(ok);
}

// Keeps the JPEG bytes in the pack as they came; the decode only checks them and supplies the
// sizes and the colour kind.
CORE_NATIVE(void) Java_com_orvik_quorvel_Pixmap_createPixmapPackFromJPEG__Lcom_orvik_quorvel_Pack_2_3B(JNIEnv* env, jclass,
                                                                                                     jobject pack, jbyteArray jpeg) {
  CNativeCall frame(env);
  long ok = 0;
  if (COrvikPackage* peer = packOf(env, pack)) {
    if (!jpeg) ok = failure(kErrConversion, "no JPEG bytes given");
    else {
      std::vector<uint8_t> bytes(static_cast<size_t>(env->GetArrayLength(jpeg)));
      // An empty array skips the copy and goes on to the decode check with no bytes.
      if (!bytes.empty()) env->GetByteArrayRegion(jpeg, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<jbyte*>(bytes.data()));
      Picture picture;
      bool grey = false;
      ok = decodesWhole(bytes.data(), bytes.size(), &picture, &grey);
      if (!ok) failure(kErrConversion, "the bytes are not a JPEG image that reads whole");
      else {
        // Asked for only after the bytes have passed, so refused input leaves the pack unchanged.
        CPack& p = peer->editContents();
        p.putInt32(fourCC("TWid"), int32_t(picture.width));
        p.putInt32(fourCC("THei"), int32_t(picture.height));
        // TBpp and TCol are written as a pair, 8 with 1 for grey and 24 with 2 for colour.
        // getAsJPEG reads TBpp back, so a grey image is written grey again.
        p.putInt32(fourCC("TBpp"), grey ? 8 : 24);
        p.putInt32(fourCC("TCol"), grey ? 1 : 2);
        p.putInt32(fourCC("TCom"), 2);
        p.put(fourCC("TDat"), kPackTypeBytes, bytes.data(), bytes.size());
      }
    }
  }
  frame.end(ok);
}

// The natives of com/orvik/quorvel/Pixmap over assets: the size of an
// asset's JPEG image, and the asset's picture as an uncompressed pixmap pack
// (decoded by the content provider's decoder, scaled to a maximum side and
// turned by quarter turns clockwise).
namespace {

// Told apart from the earlier overload by its first argument: this one takes the text first, then
// the line, and uses one fixed error number.
long failure(const std::string& text, long line) {
  uerNoModuleErr_func(kErrCatalogModel + 8, "", text.c_str(), 0, 0, "", kSource, line);
  return 0;
}

// The bytes of the asset's file.
long fileBytes(const CAsset* asset, std::vector<uint8_t>* out) {
  std::string path;
  // No message is added here when the asset gives no path; the caller just sees 0.
  if (!asset->getFilePath(&path)) return 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return failure("\"" + path + "\" cannot be read", __LINE__);
  // An empty file yields an empty vector and success, so judging the content is left to the
  // callers.
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return 1;
}

}  // namespace

// Reads the sizes from the JPEG header without decoding pixels, though the file is loaded whole.
// The result is a JPack built from the flattened info pack.
CORE_NATIVE(jobject) Java_com_orvik_quorvel_Pixmap_readJPEGInfoFromAsset1__Lcom_orvik_quorvel_Asset_2(JNIEnv* env, jclass,
                                                                                                    jobject asset) {
  CNativeCall frame(env);
  jobject out = nullptr;
  long ok = 0;
  std::vector<uint8_t> bytes;
  if (CAsset* a = argumentPeer<CAsset>(env, asset, "asset"); a && fileBytes(a, &bytes)) {
    JpegHeader header;
    if (!opmReadJPEGHeader(bytes.data(), bytes.size(), &header)) {
      failure("the asset is no JPEG image", __LINE__);
    } else {
      CPack info = CPack::record();
      info.putInt32(fourCC("TWid"), static_cast<int32_t>(header.width));
      info.putInt32(fourCC("THei"), static_cast<int32_t>(header.height));
      // Eight bits for each colour channel: one channel for grey, four for ink, three for the
      // rest.
      info.putInt32(fourCC("TBpp"), header.colours == JpegColours::Grey ? 8 : header.colours == JpegColours::Ink ? 32 : 24);
      const std::vector<uint8_t> flat = info.flatten();
      jbyteArray array = env->NewByteArray(static_cast<jsize>(flat.size()));
      if (array) {
        env->SetByteArrayRegion(array, 0, static_cast<jsize>(flat.size()), reinterpret_cast<const jbyte*>(flat.data()));
        ok = createJavaObject(&out, env, "com/orvik/quorvel/utils/JPack", "([B)V", array);
        env->DeleteLocalRef(array);
      } else {
        // A failed NewByteArray leaves a Java exception pending; it is cleared so that the error
        // reported next takes its place.
        env->ExceptionClear();
        uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
      }
    }
  }
  frame.end(ok);
  return ok ? out : nullptr;
}

// Needs a handling set of the given name to exist, but nothing in the set affects how the picture
// is decoded or scaled.
CORE_NATIVE(jobject)
Java_com_orvik_quorvel_Pixmap_createFromAsset1__Lcom_orvik_quorvel_Asset_2Ljava_lang_String_2II(JNIEnv* env, jclass, jobject asset,
                                                                                                jstring setName, jint maximum,
                                                                                                jint rotation) {
  CNativeCall frame(env);
  jobject out = nullptr;
  long ok = 0;
  CAsset* a = argumentPeer<CAsset>(env, asset, "asset");
  std::string set;
  CInterfacePtr<CAppEnv> handling;
  std::vector<uint8_t> bytes;
  if (a && textOf(env, setName, &set)) {
    CQuorvelSession* session = a->getQuorvelSession();
    // Success without an interface is treated like a missing set, hence the last test.
    if (!session || !session->getAppEnv(set.c_str(), handling.put(), 0) || !handling)
      failure("no asset handling set \"" + set + "\"", __LINE__);
    else if (maximum < 0)
      failure("a maximum size is not negative", __LINE__);
    else
      ok = fileBytes(a, &bytes);
  }
  // The set was only looked up to see that it exists, so it is let go before the long decode.
  handling.release();
  qcore::DecodedPicture decoded;
  std::string error;
  // The maximum goes to the decoder for both sides, and the size it returns is still checked
  // below. With 0 the check below does not shrink.
  if (ok && !qcore::decodePicture(bytes.data(), bytes.size(), maximum, maximum, 0, decoded, error))
    ok = failure("the asset's picture cannot be read: " + error, __LINE__);
  if (ok) {
    qcore::Picture picture{decoded.width, decoded.height, qcore::pictureRGB(decoded)};
    const long w = picture.width, h = picture.height;
    // The longer side to the maximum, the other in proportion, at least 1.
    if (maximum > 0 && (w > maximum || h > maximum)) {
      // For 3000 by 2000 and a maximum of 600, sw is 600 and sh is 2000 * 600 / 3000 = 400. A
      // square picture takes the second branch and gets 600 on both sides.
      const long sw = w > h ? maximum : std::max<long>(1, static_cast<long>(int64_t(w) * maximum / h));
      const long sh = w > h ? std::max<long>(1, static_cast<long>(int64_t(h) * maximum / w)) : maximum;
      picture = qcore::qcShrinkPicture(picture, sw, sh);
    }
    if (rotation & 3) picture = qcore::qcTurnPicture(picture, rotation & 3);
    std::vector<uint8_t> rows(size_t(picture.width) * size_t(picture.height) * 3);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
      rows[3 * i] = picture.pixels[i] >> 16 & 0xFF;
      rows[3 * i + 1] = picture.pixels[i] >> 8 & 0xFF;
      rows[3 * i + 2] = picture.pixels[i] & 0xFF;
    }
    CPack pack = CPack::record();
    // Raw red, green and blue rows go with TCom 0, while packs holding JPEG bytes carry TCom 2.
    pack.put(fourCC("TDat"), kPackTypeBytes, rows.data(), rows.size());
    pack.putInt32(fourCC("TCol"), 2);
    pack.putInt32(fourCC("TCom"), 0);
    pack.putInt32(fourCC("TWid"), int32_t(picture.width));
    pack.putInt32(fourCC("THei"), int32_t(picture.height));
    pack.putInt32(fourCC("TBpp"), 24);
    pack.putInt32(fourCC("TQua"), 1);
    CInterfacePtr<COrvikPackage> package;
    package.attach(COrvikPackage::create(pack));
    // The trailing && 0 makes ok 0 whatever the error call returns. If to_jobject fails, package
    // still holds its reference and gives it up on return.
    if (!package) ok = uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__) && 0;
    else if ((ok = to_jobject(env, "Pack", package.get(), &out))) package.detach();  // the Java object's now
  }
  frame.end(ok);
  return ok ? out : nullptr;
}

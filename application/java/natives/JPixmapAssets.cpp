// The natives of com/orvik/quorvel/Pixmap over assets: the size of an
// asset's JPEG image, and the asset's picture as an uncompressed pixmap pack
// (decoded by the content provider's decoder, scaled to a maximum side and
// turned by quarter turns clockwise).
#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "application/java/natives/core_natives.h"
#include "platform/orvik/orvik_package.h"
#include "platform/orvik/pack.h"
#include "platform/orvik/pixmap.h"
#include "platform/qcore/app_env.h"
#include "platform/qcore/asset_model.h"
#include "platform/qcore/content_provider.h"
#include "platform/qcore/picture_ops.h"

using namespace corenatives;

namespace {

// Loads an asset's file whole and answers with either the facts of its JPEG header or its decoded
// pixels, both wrapped in packs for Java. The two natives share fileBytes and the error helper,
// and carry success in ok. Each one brackets its work with beginNativeCall and endNativeCall and
// returns its object only when ok still holds. References taken through raw pointers are given
// back by hand.
constexpr const char* kSource = "JPixmap";

// Gives back 0 so that a report can double as the failing result; the line tells which check
// refused.
long failure(const std::string& text, long line) {
  uerNoModuleErr_func(kErrCatalogModel + 8, "", text.c_str(), 0, 0, "", kSource, line);
  return 0;
}

// The bytes of the asset's file.
long fileBytes(const CAsset* asset, std::vector<uint8_t>* out) {
  std::string path;
  // A missing path fails without a message from here, while an unreadable file is reported with
  // its path.
  if (!asset->getFilePath(&path)) return 0;
  std::ifstream in(path, std::ios::binary);
  if (!in) return failure("\"" + path + "\" cannot be read", __LINE__);
  // Loads everything at once; an empty file still counts as read.
  out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return 1;
}

}  // namespace

// Takes only the header's facts, so damage further into the image goes unnoticed here.
CORE_NATIVE(jobject) Java_com_orvik_quorvel_Pixmap_readJPEGInfoFromAsset1__Lcom_orvik_quorvel_Asset_2(JNIEnv* env, jclass,
                                                                                                    jobject asset) {
  // Paired with the endNativeCall below. There is no return between the two, and a new one would
  // skip the closing call.
  beginNativeCall(0, 0);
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
      // 8, 32 or 24 bits stand for one, four or three channels of 8 bits.
      info.putInt32(fourCC("TBpp"), header.colours == JpegColours::Grey ? 8 : header.colours == JpegColours::Ink ? 32 : 24);
      const std::vector<uint8_t> flat = info.flatten();
      jbyteArray array = env->NewByteArray(static_cast<jsize>(flat.size()));
      if (array) {
        env->SetByteArrayRegion(array, 0, static_cast<jsize>(flat.size()), reinterpret_cast<const jbyte*>(flat.data()));
        ok = createJavaObject(&out, env, "com/orvik/quorvel/utils/JPack", "([B)V", array);
        env->DeleteLocalRef(array);
      } else {
        // The exception left by the failed allocation is cleared first, and the out-of-memory
        // error is reported in its place.
        env->ExceptionClear();
        uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
      }
    }
  }
  endNativeCall(ok, env, 0, 0);
  return ok ? out : nullptr;
}

// Decodes, then shrinks, then turns, and packs the result as raw rows. A maximum of 0 keeps the
// decoded size and a negative one is refused before the file is read.
CORE_NATIVE(jobject)
Java_com_orvik_quorvel_Pixmap_createFromAsset1__Lcom_orvik_quorvel_Asset_2Ljava_lang_String_2II(JNIEnv* env, jclass, jobject asset,
                                                                                                jstring setName, jint maximum,
                                                                                                jint rotation) {
  beginNativeCall(0, 0);
  jobject out = nullptr;
  long ok = 0;
  CAsset* a = argumentPeer<CAsset>(env, asset, "asset");
  std::string set;
  CAppEnv* handling = nullptr;
  std::vector<uint8_t> bytes;
  if (a && textOf(env, setName, &set)) {
    CQuorvelSession* session = a->getQuorvelSession();
    if (!session || !session->getAppEnv(set.c_str(), &handling, 0) || !handling)
      failure("no asset handling set \"" + set + "\"", __LINE__);
    else if (maximum < 0)
      failure("a maximum size is not negative", __LINE__);
    else
      ok = fileBytes(a, &bytes);
  }
  // Given back on every path that obtained it, also when the maximum was refused; the set is not
  // needed for decoding.
  if (handling) handling->Release();
  qcore::DecodedPicture decoded;
  std::string error;
  if (ok && !qcore::decodePicture(bytes.data(), bytes.size(), maximum, maximum, 0, decoded, error))
    ok = failure("the asset's picture cannot be read: " + error, __LINE__);
  if (ok) {
    qcore::Picture picture{decoded.width, decoded.height, qcore::pictureRGB(decoded)};
    const long w = picture.width, h = picture.height;
    // The longer side to the maximum, the other in proportion, at least 1.
    if (maximum > 0 && (w > maximum || h > maximum)) {
      // Widened to 64 bits before multiplying. For 100 by 5000 and a maximum of 40, 100 * 40 /
      // 5000 is 0 and is raised to 1, so the picture keeps at least one column.
      const long sw = w > h ? maximum : std::max<long>(1, static_cast<long>(int64_t(w) * maximum / h));
      const long sh = w > h ? std::max<long>(1, static_cast<long>(int64_t(h) * maximum / w)) : maximum;
      picture = qcore::qcShrinkPicture(picture, sw, sh);
    }
    // Masked to two bits, so 4 means no turn and 6 means two.
    if (rotation & 3) picture = qcore::qcTurnPicture(picture, rotation & 3);
    std::vector<uint8_t> rows(size_t(picture.width) * size_t(picture.height) * 3);
    for (size_t i = 0; i < picture.pixels.size(); ++i) {
      // Three bytes a pixel, red first, with no padding at the row ends: pixel 2 starts at byte 6.
      rows[3 * i] = picture.pixels[i] >> 16 & 0xFF;
      rows[3 * i + 1] = picture.pixels[i] >> 8 & 0xFF;
      rows[3 * i + 2] = picture.pixels[i] & 0xFF;
    }
    CPack pack = CPack::record();
    pack.put(fourCC("TDat"), kPackTypeBytes, rows.data(), rows.size());
    pack.putInt32(fourCC("TCol"), 2);
    pack.putInt32(fourCC("TCom"), 0);
    pack.putInt32(fourCC("TWid"), int32_t(picture.width));
    pack.putInt32(fourCC("THei"), int32_t(picture.height));
    pack.putInt32(fourCC("TBpp"), 24);
    pack.putInt32(fourCC("TQua"), 1);
    // The reference made here passes to the Java object when to_jobject succeeds; only a failed
    // hand-over releases it below.
    COrvikPackage* package = COrvikPackage::create(pack);
    if (!package) ok = uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__) && 0;
    else if (!(ok = to_jobject(env, "Pack", package, &out))) package->Release();
  }
  endNativeCall(ok, env, 0, 0);
  return ok ? out : nullptr;
}

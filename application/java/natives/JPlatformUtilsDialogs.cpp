// The dialog natives of com/orvik/quorvel/utils/PlatformUtils: the sound
// recording settings over CAudioField::showSetupDialog, which shows the
// dialog on the user-interface thread while the calling thread waits.
//
// The settings pack holds four 32-bit integers: 'Comp' the compression
// code, 'SplR' the sample rate (16.16 fixed point), 'SplS' the sample size
// and 'ChCt' the channels. Missing ones start at 'Qclp', 11127.27 samples a
// second, 16 bits and 1 channel. The result is a new pack, a copy of the
// argument with the four values; the argument stays as it was.
#include <cstdint>
#include <type_traits>

#include "application/java/natives/core_natives.h"
#include "platform/orvik/orvik_package.h"
#include "platform/orvik/pack.h"
#include "platform/qcore/audio_field.h"

using namespace corenatives;

namespace {

constexpr const char* kSource = "JPlatformUtils";
constexpr DWORD kCompression = fourCC("Comp");
constexpr DWORD kRate = fourCC("SplR");
constexpr DWORD kSampleSize = fourCC("SplS");
constexpr DWORD kChannels = fourCC("ChCt");

}  // namespace

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_utils_PlatformUtils_showAudioSettingsDialog__Lcom_orvik_quorvel_Pack_2(JNIEnv* env, jclass,
                                                                                            jobject settings) {
  beginNativeCall(0, 0);
  COrvikPackage* given = argumentPeer<COrvikPackage>(env, settings, "settings pack");
  jobject out = nullptr;
  long ok = given != nullptr;
  if (ok) {
    const CPack& in = given->contents();
    uint32_t compression = fourCC("Qclp"), rate = 0x2B7745D1;
    int16_t sampleSize = 16, channels = 1;
    int32_t v = 0;
    // A present item that is no 32-bit integer fails the native, after the dialog.
    bool read = true;
    const auto take = [&](DWORD key, auto* into) {
      if (!in.has(key)) return;
      if (in.getInt32(key, v))
        *into = static_cast<std::remove_pointer_t<decltype(into)>>(v);
      else
        read = false;
    };
    take(kCompression, &compression);
    take(kRate, &rate);
    take(kSampleSize, &sampleSize);
    take(kChannels, &channels);
    const long confirmed = CAudioField::showSetupDialog(&compression, &rate, &sampleSize, &channels);
    if (!read) {
      uerNoModuleErr_func(kErrCatalogModel + 8, "", "an item of the settings pack is no 32-bit integer", 0, 0, "",
                          kSource, __LINE__);
      ok = 0;
    } else if (confirmed) {
      CPack copy = in;
      copy.putInt32(kCompression, static_cast<int32_t>(compression));
      copy.putInt32(kRate, static_cast<int32_t>(rate));
      copy.putInt32(kSampleSize, sampleSize);  // sign-extended
      copy.putInt32(kChannels, channels);
      COrvikPackage* made = COrvikPackage::create(copy);
      if (!made) {
        uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
        ok = 0;
      } else if (!(ok = to_jobject(env, "Pack", made, &out))) {
        made->Release();
      }
    }
  }
  endNativeCall(ok, env, 0, 0);
  return ok ? out : nullptr;
}

// The dialog natives of com/orvik/quorvel/utils/PlatformUtils: the sound
// recording settings over CAudioField::showSetupDialog, and the chooser of
// a server's files over its IRemoteFileManager; both dialogs show on the
// user-interface thread while the calling thread waits.
//
// The settings pack holds four 32-bit integers: 'Comp' the compression
// code, 'SplR' the sample rate (16.16 fixed point), 'SplS' the sample size
// and 'ChCt' the channels. Missing ones start at 'Qclp', 11127.27 samples a
// second, 16 bits and 1 channel. The result is a new pack, a copy of the
// argument with the four values; the argument stays as it was.
#include <cstdint>
#include <type_traits>

#include "application/java/natives/core_natives.h"
#include "application/java/remote_file_dialog.h"
#include "platform/orvik/thread_action.h"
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

// The chooser on the user-interface thread for a caller on another thread,
// which waits for it; a cancelled chooser leaves the result empty.
class CRemoteDialogAction : public CThreadAction {
 public:
  CRemoteDialogAction(IRemoteFileManager* manager, CXString prompt, long flags, CXString start)
      : CThreadAction(true, false), manager_(manager), prompt_(std::move(prompt)), flags_(flags), start_(std::move(start)) {
    manager_->AddRef();
  }
  ~CRemoteDialogAction() override { manager_->Release(); }
  long doAction() override {
    if (!CFileChooserDialog::dlgChooseFile(nullptr, manager_, prompt_, flags_, start_, &result_)) result_.setEmpty();
    return 1;
  }
  const CXString& result() const { return result_; }

 private:
  IRemoteFileManager* manager_;
  CXString prompt_;
  long flags_;
  CXString start_;
  CXString result_;
};

}  // namespace

CORE_NATIVE(jstring)
Java_com_orvik_quorvel_utils_PlatformUtils_showRemoteFileDialogN__Ljava_lang_String_2ILjava_lang_String_2Ljava_lang_String_2Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jclass, jstring prompt, jint flags, jstring start, jstring server, jstring login, jstring password) {
  beginNativeCall(0, 0);
  CXString title, first, name, who, secret;
  long ok = to_CXString(env, prompt, &title) && (!start || to_CXString(env, start, &first)) &&
            to_CXString(env, server, &name) && to_CXString(env, login, &who) && to_CXString(env, password, &secret);
  IRemoteFileManager* manager = nullptr;
  if (ok) ok = qcReportStatus(CFileChooserDialog::getRemoteFileManager(name.getUTF8(), who.getUTF8(), secret.getUTF8(), &manager),
                              kSource, __LINE__);
  jstring out = nullptr;
  if (ok) {
    CXString chosen;
    if (cthIsMainThread()) {
      if (!CFileChooserDialog::dlgChooseFile(nullptr, manager, title, flags, first, &chosen)) chosen.setEmpty();
    } else {
      CRemoteDialogAction action(manager, title, flags, first);
      if (action.executeInMainThreadInternal() == 0 && !action.wasHandedOver()) {
        uerNoModuleErr_func(kErrCatalogModel + 8, "", "the user-interface thread takes no dialogs now", 0, 0, "",
                            kSource, __LINE__);
        ok = 0;
      }
      chosen = action.result();
    }
    if (ok && !chosen.isEmpty()) ok = to_jstring(env, chosen, &out);
    manager->Release();
  }
  endNativeCall(ok, env, 0, 0);
  return ok ? out : nullptr;
}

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

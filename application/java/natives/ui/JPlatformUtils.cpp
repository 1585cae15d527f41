// The natives of com/orvik/quorvel/utils/PlatformUtils that tell what the
// platform has: the installed font families, the small system font, the
// screen's vertical resolution, the printer profiles and whether the movie
// services started. No peer of their own.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <strings.h>
#include <type_traits>
#include <vector>

#include "application/base/start_state.h"
#include "application/java/natives/core_natives.h"
#include "application/java/natives/native_call.h"
#include "application/java/record_collection.h"
#include "application/java/remote_file_dialog.h"
#include "application/data/profile_description.h"
#include "platform/icm/icm.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/orvik_package.h"
#include "platform/orvik/pack.h"
#include "platform/orvik/thread_action.h"
#include "platform/orvik/ui/ui_canvas.h"
#include "platform/qcore/audio_field.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/query_text.h"
#include "platform/win32/fonts/fonts.h"
#include "platform/win32/gdi/gdi.h"

using namespace corenatives;

namespace {

constexpr const char* kSource = "JPlatformUtils";

// Names kept once each in order without regard to case; a name already
// there gives way to the newer spelling.
class CNoCaseNames {
 public:
  void add(const std::string& name) {
    auto [it, added] = names_.emplace(name, name);
    if (!added) it->second = name;
  }
  std::vector<std::string> list() const {
    std::vector<std::string> out;
    for (const auto& [key, name] : names_) out.push_back(name);
    return out;
  }

 private:
  struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const { return strcasecmp(a.c_str(), b.c_str()) < 0; }
  };
  std::map<std::string, std::string, NoCase> names_;
};

long toJavaArray(JNIEnv* env, const std::vector<std::string>& names, jobjectArray* out) {
  jclass stringClass = env->FindClass("java/lang/String");
  if (!stringClass) return 0;
  *out = env->NewObjectArray(static_cast<jsize>(names.size()), stringClass, nullptr);
  env->DeleteLocalRef(stringClass);
  if (!*out) return 0;
  for (size_t i = 0; i < names.size(); ++i) {
    jstring text = nullptr;
    if (!toJava(env, names[i], &text)) return 0;
    env->SetObjectArrayElement(*out, static_cast<jsize>(i), text);
    env->DeleteLocalRef(text);
  }
  return 1;
}

// A native of the class: no peer, the frame around the work.
template <class R, class Work>
R onClass(JNIEnv* env, R empty, Work&& work) {
  CNativeCall frame(env);
  R result = empty;
  const long ok = work(result);
  frame.end(ok);
  return ok ? result : empty;
}

int collectFamily(const LOGFONTA* font, const TEXTMETRICA*, DWORD type, LPARAM data) {
  if (!(type & (RASTER_FONTTYPE | TRUETYPE_FONTTYPE))) return 1;
  reinterpret_cast<CNoCaseNames*>(data)->add(font->lfFaceName);
  return 1;
}

long screenDpi(int* out);  // below, after the X headers

}  // namespace

CORE_NATIVE(jobjectArray) Java_com_orvik_quorvel_utils_PlatformUtils_getFontFamilyNames__(JNIEnv* env, jclass) {
  return onClass<jobjectArray>(env, nullptr, [&](jobjectArray& out) {
    CNoCaseNames names;
    if (HDC dc = CreateCompatibleDC(nullptr)) {
      LOGFONTA font{};
      font.lfCharSet = DEFAULT_CHARSET;
      EnumFontFamiliesExA(dc, &font, collectFamily, reinterpret_cast<LPARAM>(&names), 0);
      DeleteDC(dc);
    }
    return toJavaArray(env, names.list(), &out);
  });
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_utils_PlatformUtils_getDefaultSystemFontName__(JNIEnv* env, jclass) {
  return onClass<jstring>(env, nullptr, [&](jstring& out) {
    CP_Font font;
    Init_SmallSystem_CP_Font(font);
    return to_jstring(env, font.GetName(), &out);
  });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_utils_PlatformUtils_getDefaultSystemFontSize__(JNIEnv* env, jclass) {
  return onClass<jint>(env, 0, [&](jint& out) {
    CP_Font font;
    Init_SmallSystem_CP_Font(font);
    out = static_cast<int16_t>(font.GetPointSize());
    return 1L;
  });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_utils_PlatformUtils_getVerticalScreenResolution__(JNIEnv* env, jclass) {
  return onClass<jint>(env, 0, [&](jint& out) {
    int dpi = 0;
    if (!screenDpi(&dpi)) return 0L;
    out = dpi;
    return 1L;
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_utils_PlatformUtils_supportsColorMatching__(JNIEnv* env, jclass) {
  return onClass<jboolean>(env, JNI_FALSE, [](jboolean& out) {
    out = JNI_TRUE;
    return 1L;
  });
}

// The descriptions of the installed printer profiles; a profile that does
// not open or describe itself is left out.
CORE_NATIVE(jobjectArray) Java_com_orvik_quorvel_utils_PlatformUtils_getPrinterProfileNames__(JNIEnv* env, jclass) {
  return onClass<jobjectArray>(env, nullptr, [&](jobjectArray& out) {
    CNoCaseNames names;
    for (const std::string& file : icmEnumProfiles(CLASS_PRINTER)) {
      PROFILE p{PROFILE_FILENAME, const_cast<char*>(file.c_str()), DWORD(file.size() + 1)};
      HPROFILE profile = OpenColorProfileA(&p, PROFILE_READ, ICM_FILE_SHARE_READ, ICM_OPEN_EXISTING);
      if (!profile) continue;
      DWORD size = 0;
      if (GetColorProfileElement(profile, TAG_DESCRIPTION, 0, &size, nullptr, nullptr) && size) {
        std::vector<uint8_t> bytes(size);
        CXString text;
        if (GetColorProfileElement(profile, TAG_DESCRIPTION, 0, &size, bytes.data(), nullptr) &&
            readProfileDescription(bytes.data(), size, text))
          names.add(text.getUTF8());
      }
      CloseColorProfile(profile);
    }
    return toJavaArray(env, names.list(), &out);
  });
}

// The application's own flag of its movie services; in a program that Java
// started, what the module's start from Java found. Nothing is started here.
CORE_NATIVE(jboolean) Java_com_orvik_quorvel_utils_PlatformUtils_isQuickTimeAvailable__(JNIEnv* env, jclass) {
  return onClass<jboolean>(env, JNI_FALSE, [](jboolean& out) {
    CApplicationHost* host = getApplicationHost();
    out = (host ? host->quickTimeAvailable() : movieServicesStarted()) ? JNI_TRUE : JNI_FALSE;
    return 1L;
  });
}

namespace {

// The quick search of a text over fields, as query text of the first
// catalog of a Java MultiCatalogCollection; the collection is a record
// collection of a catalog window.
long quickSearchQuery(JNIEnv* env, jstring text, const std::vector<GUID>& fields, jobject collection, jstring* out) {
  CRecordCollection* records = nullptr;
  if (!collection || !getNativeObject(env, collection, &records, 1) || !records)
    return qcReportStatus(qcore::fail(qcore::Error::InvalidArgument, "no multi-catalog collection given"), kSource,
                          __LINE__);
  std::string words;
  std::vector<int32_t> ids;
  if (!textOf(env, text, &words) || !records->getCatalogIDs(&ids)) return 0;
  if (ids.empty())
    return qcReportStatus(qcore::fail(qcore::Error::NotFound, "the collection holds no catalog"), kSource, __LINE__);
  const qcore::Catalog* catalog = qcore::CatalogHub::instance().catalog(ids.front());
  if (!catalog) return qcReportStatus(qcore::fail(qcore::Error::NotFound, "the catalog closed"), kSource, __LINE__);
  std::string query;
  if (!qcReportStatus(qcore::quConvertQuickSearchForFieldList(words, fields, CQuorvel::g_LanguageID, *catalog, &query),
                      kSource, __LINE__))
    return 0;
  return toJava(env, query, out);
}

}  // namespace

// The session's own quick-search fields.
CORE_NATIVE(jstring)
Java_com_orvik_quorvel_utils_PlatformUtils_convertQuickSearchToComplexQuery1__Ljava_lang_String_2Lcom_orvik_quorvel_QuorvelSession_2Lcom_orvik_quorvel_MultiCatalogCollection_2(
    JNIEnv* env, jclass, jstring text, jobject javaSession, jobject collection) {
  return onClass<jstring>(env, nullptr, [&](jstring& out) {
    CQuorvelSession* session = argumentPeer<CQuorvelSession>(env, javaSession, "session");
    if (!session) return 0L;
    const std::vector<GUID> fields = session->getPreferences()->getApplicationPreferences()->getSearchFieldList();
    return quickSearchQuery(env, text, fields, collection, &out);
  });
}

// The fields of the GUIDs, in their order.
CORE_NATIVE(jstring)
Java_com_orvik_quorvel_utils_PlatformUtils_convertQuickSearchToComplexQuery2__Ljava_lang_String_2_3Lcom_orvik_quorvel_GUID_2Lcom_orvik_quorvel_MultiCatalogCollection_2(
    JNIEnv* env, jclass, jstring text, jobjectArray guids, jobject collection) {
  return onClass<jstring>(env, nullptr, [&](jstring& out) {
    std::vector<GUID> fields;
    const jsize count = guids ? env->GetArrayLength(guids) : 0;
    for (jsize i = 0; i < count; ++i) {
      jobject guid = env->GetObjectArrayElement(guids, i);
      GUID field{};
      const long ok = guid && to_GUID(env, guid, &field);
      if (guid) env->DeleteLocalRef(guid);
      if (!ok) return 0L;
      fields.push_back(field);
    }
    return quickSearchQuery(env, text, fields, collection, &out);
  });
}

// Xlib's macros (None, Status, Bool) stay out of everything above.
#include <X11/Xlib.h>
#include <X11/Xresource.h>

namespace {

// The vertical dots per inch of the X screen: the resource Xft.dpi when the
// desktop sets one, else the screen's height in pixels over its millimetres.
long screenDpi(int* out) {
  Display* display = XOpenDisplay(nullptr);
  if (!display)
    return qcReportStatus(qcore::fail(qcore::Error::NotFound, "no X display to measure"), kSource, __LINE__);
  double dpi = 0;
  XrmInitialize();
  if (const char* resources = XResourceManagerString(display)) {
    XrmDatabase db = XrmGetStringDatabase(resources);
    char* type = nullptr;
    XrmValue value{};
    if (db && XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr) dpi = std::atof(value.addr);
    if (db) XrmDestroyDatabase(db);
  }
  const int screen = DefaultScreen(display);
  if (dpi <= 0 && DisplayHeightMM(display, screen) > 0)
    dpi = DisplayHeight(display, screen) * 25.4 / DisplayHeightMM(display, screen);
  XCloseDisplay(display);
  if (dpi <= 0)
    return qcReportStatus(qcore::fail(qcore::Error::NotFound, "the X screen tells no resolution"), kSource, __LINE__);
  *out = static_cast<int>(std::lround(dpi));
  return 1;
}

}  // namespace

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
namespace {

constexpr DWORD kCompression = fourCC("Comp");
constexpr DWORD kRate = fourCC("SplR");
constexpr DWORD kSampleSize = fourCC("SplS");
constexpr DWORD kChannels = fourCC("ChCt");

// The chooser on the user-interface thread for a caller on another thread,
// which waits for it; a cancelled chooser leaves the result empty.
class CRemoteDialogAction : public CThreadAction {
 public:
  CRemoteDialogAction(IRemoteFileManager* manager, CXString prompt, long flags, CXString start)
      : CThreadAction(true, false), manager_(manager), prompt_(std::move(prompt)), flags_(flags), start_(std::move(start)) {}
  long doAction() override {
    if (!CFileChooserDialog::dlgChooseFile(nullptr, manager_.get(), prompt_, flags_, start_, &result_)) result_.setEmpty();
    return 1;
  }
  const CXString& result() const { return result_; }

 private:
  CInterfacePtr<IRemoteFileManager> manager_;  // a reference of the action's own
  CXString prompt_;
  long flags_;
  CXString start_;
  CXString result_;
};

}  // namespace

CORE_NATIVE(jstring)
Java_com_orvik_quorvel_utils_PlatformUtils_showRemoteFileDialogN__Ljava_lang_String_2ILjava_lang_String_2Ljava_lang_String_2Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jclass, jstring prompt, jint flags, jstring start, jstring server, jstring login, jstring password) {
  CNativeCall frame(env);
  CXString title, first, name, who, secret;
  long ok = to_CXString(env, prompt, &title) && (!start || to_CXString(env, start, &first)) &&
            to_CXString(env, server, &name) && to_CXString(env, login, &who) && to_CXString(env, password, &secret);
  CInterfacePtr<IRemoteFileManager> manager;
  if (ok)
    ok = qcReportStatus(CFileChooserDialog::getRemoteFileManager(name.getUTF8(), who.getUTF8(), secret.getUTF8(), manager.put()),
                        kSource, __LINE__);
  jstring out = nullptr;
  if (ok) {
    CXString chosen;
    if (cthIsMainThread()) {
      if (!CFileChooserDialog::dlgChooseFile(nullptr, manager.get(), title, flags, first, &chosen)) chosen.setEmpty();
    } else {
      CRemoteDialogAction action(manager.get(), title, flags, first);
      if (action.executeInMainThreadInternal() == 0 && !action.wasHandedOver()) {
        uerNoModuleErr_func(kErrCatalogModel + 8, "", "the user-interface thread takes no dialogs now", 0, 0, "",
                            kSource, __LINE__);
        ok = 0;
      }
      chosen = action.result();
    }
    if (ok && !chosen.isEmpty()) ok = to_jstring(env, chosen, &out);
    manager.release();
  }
  frame.end(ok);
  return ok ? out : nullptr;
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_utils_PlatformUtils_showAudioSettingsDialog__Lcom_orvik_quorvel_Pack_2(JNIEnv* env, jclass,
                                                                                            jobject settings) {
  CNativeCall frame(env);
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
      CInterfacePtr<COrvikPackage> made;
      made.attach(COrvikPackage::create(copy));
      if (!made) {
        uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
        ok = 0;
      } else if ((ok = to_jobject(env, "Pack", made.get(), &out))) {
        made.detach();  // the Java object's now
      }
    }
  }
  frame.end(ok);
  return ok ? out : nullptr;
}

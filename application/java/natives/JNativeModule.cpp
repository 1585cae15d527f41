// The natives of com/orvik/quorvel/modules/NativeModule over a CNativeModule:
// its name, kind and about box (shown on the user-interface thread), the preferences, format preferences and parameters dialogs,
// browsing for an asset, asset reference data, metadata assets and the
// validation of reference parts. Every dialog runs on the user-interface
// thread through its action while the plug-in's thread waits; what the
// dialog reported there reaches the plug-in when the native fails.
#include <vector>

#include "application/java/natives/core_natives.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/orvik_package.h"
#include "platform/orvik/thread_action.h"
#include "platform/qcore/asset_model.h"
#include "platform/qcore/native_modules.h"

using namespace corenatives;

namespace {

// The about box on the user-interface thread; the poster waits.
class CShowAboutAction : public CThreadAction {
 public:
  // The module pointer is borrowed, not counted. That holds because the action lives on the
  // poster's stack and the poster waits until the dialog has closed.
  explicit CShowAboutAction(CNativeModule* module) : CThreadAction(1, 0), m_module(module) {}
  // The module's own result is passed on as the action's result. No errors are collected here,
  // unlike in the CModuleDialogAction family.
  long doAction() override { return m_module->showAboutDialog(); }

 private:
  CNativeModule* m_module;
};

}  // namespace

namespace {

constexpr const char* kSource = "JNativeModule";

// An action of a module's dialog: its errors, collected on the
// user-interface thread, are given back to the waiting thread.
class CModuleDialogAction : public CThreadAction {
 public:
  explicit CModuleDialogAction(CNativeModule* module) : CThreadAction(1, 0), m_module(module) {}
  // Final, so that a subclass supplies work() only and cannot leave out the collecting pair around
  // it. The 1 means that the work ran, not that the dialog succeeded; success is told by the
  // status cell that work() fills.
  long doAction() final {
    uerBeginCollectingErrors();
    work();
    m_errors = uerEndCollectingErrors(false);
    return 1;
  }
  // Runs it there and waits; 0 when the user-interface thread took no work.
  long run() {
    // doAction answers 1 whenever it runs, so a dialog that failed still counts as run here and
    // its status has to be checked separately. In the other case the comma expression reports the
    // error first and then yields 0.
    if (executeInMainThreadInternal(nullptr, 0)) return 1;
    return uerNoModuleErr_func(kErrComponent, "", "the user-interface thread takes no more work", 0, 0, "", kSource, __LINE__), 0;
  }
  // The dialog's errors, as the waiting thread's own.
  void tellErrors() const {
    // Call this only after run() has returned, since the list is filled on the other thread. Each
    // error keeps its original code, source and line, so the report still points to where the
    // trouble arose. If the action never ran, the list is empty and nothing is added.
    for (const uerError& e : m_errors)
      uerNoModuleErr_func(e.code, e.module.c_str(), e.text.getUTF8().c_str(), 0, 0, e.product.c_str(), e.source.c_str(),
                          e.line);
  }

 protected:
  // Runs on the user-interface thread and writes through pointers to locals of the waiting thread.
  // Those locals must outlive run().
  virtual void work() = 0;
  CNativeModule* m_module;

 private:
  std::vector<uerError> m_errors;
};

// The preferences and parameters dialogs: the module, the status cell, the
// input pack (a reference of the action's own) and the output cell.
class CShowPreferenceAction : public CModuleDialogAction {
 public:
  // Status comes before input here, while CShowFormatPreferenceAction takes input and index first.
  // Keep to each order when adding a caller.
  CShowPreferenceAction(CNativeModule* module, long* status, IPack* input, IPack** output)
      : CModuleDialogAction(module), m_status(status), m_input(input), m_output(output) {}

 protected:
  // Overwrites the caller's initial status of 1 with the dialog's answer; 0 makes the native fail.
  // A pack left in the output cell is released by runDialog.
  void work() override { *m_status = m_module->showSetupDialog(m_input.get(), m_output); }
  long* m_status;
  CInterfacePtr<IPack> m_input;  // a reference of the action's own
  IPack** m_output;
};

// Differs from the preferences action only in the dialog that work() opens; cells, input reference
// and constructor are inherited.
class CShowParameterAction : public CShowPreferenceAction {
 public:
  using CShowPreferenceAction::CShowPreferenceAction;

 protected:
  void work() override { *m_status = m_module->showParametersDialog(m_input.get(), m_output); }
};

// Stands beside CShowPreferenceAction instead of deriving from it, because its dialog needs a
// format index as well. It therefore has its own set of cells.
class CShowFormatPreferenceAction : public CModuleDialogAction {
 public:
  CShowFormatPreferenceAction(CNativeModule* module, IPack* input, long formatIndex, long* status, IPack** output)
      : CModuleDialogAction(module), m_input(input), m_formatIndex(formatIndex), m_status(status), m_output(output) {}

 protected:
  void work() override { *m_status = m_module->showFormatPreferencesDialog(m_input.get(), m_formatIndex, m_output); }

 private:
  CInterfacePtr<IPack> m_input;  // a reference of the action's own
  long m_formatIndex;
  long* m_status;
  IPack** m_output;
};

// The folder chooser of browsing is a dialog too.
class CBrowseForAssetAction : public CModuleDialogAction {
 public:
  CBrowseForAssetAction(CNativeModule* module, long folder, long write, const std::string& prompt, const std::string& text,
                        long* status, CAsset** out)
      : CModuleDialogAction(module), m_folder(folder), m_write(write), m_prompt(prompt), m_text(text), m_status(status),
        m_out(out) {}

 protected:
  void work() override { *m_status = m_module->browseForAsset(m_folder, m_write, m_prompt, m_text, m_out); }

 private:
  long m_folder, m_write;
  // Both texts are held by reference, not copied. The strings must live until run() has returned,
  // which browse() ensures by keeping them as locals declared before the action.
  const std::string& m_prompt;
  const std::string& m_text;
  long* m_status;
  CAsset** m_out;
};

// The peer is borrowed: no caller here releases it. Callers take a null result as failure and
// return 0 without opening a dialog.
COrvikPackage* packOf(JNIEnv* env, jobject pack) {
  COrvikPackage* peer = argumentPeer<COrvikPackage>(env, pack, "pack");
  return peer;
}

// Runs a dialog's action and takes its status: 0 fails (with the dialog's
// errors), else the output pack, when one came, in a new pack of the
// native's own (*made).
long runDialog(CModuleDialogAction& action, const long& status, IPack*& output, COrvikPackage** made) {
  *made = nullptr;
  // run() must come first, because status is a reference to the very cell the action writes while
  // running. With run 1 and status 0 the result is 0; with run 0 the status is not looked at, as
  // it still holds its initial 1.
  long ok = action.run() && status;
  if (!ok) action.tellErrors();
  if (ok && output) {
    // The dialog may hand back any IPack, so its contents are read into a CPack and a
    // COrvikPackage is built from them.
    CPack contents;
    *made = COrvikPackage::readPack(output, contents) ? COrvikPackage::create(contents) : nullptr;
    // A failed read and a failed creation both end here and are reported as the same error.
    if (!*made) {
      uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
      ok = 0;
    }
  }
  // Done on success and failure alike, so a pack delivered by a failing dialog is not leaked. The
  // caller's pointer is a reference parameter and is cleared, so it cannot be used after the
  // release. A result of 1 with *made still null means that no pack came.
  if (output) output->Release();
  output = nullptr;
  return ok;
}

// The data stream of a byte array, at its start (one reference).
IDataStream* streamOfBytes(JNIEnv* env, jbyteArray data) {
  // Checked before any JNI call, since GetArrayLength does not accept a null array. An array of
  // length 0 is different: it passes and gives an empty stream.
  if (!data) {
    uerNoModuleErr_func(kErrCatalogModel + 8, "", "no reference data given", 0, 0, "", kSource, __LINE__);
    return nullptr;
  }
  const jsize n = env->GetArrayLength(data);
  std::vector<jbyte> buffer(static_cast<size_t>(n));
  // The bytes are copied into the buffer, so no array elements stay pinned and nothing has to be
  // given back to the JVM on the error paths.
  env->GetByteArrayRegion(data, 0, n, buffer.data());
  CInterfacePtr<IDataStream> stream;
  stream.attach(dstNewMemoryStream());
  // A negative result from the stream means failure. The write is skipped for n = 0, where
  // buffer.data() may be null.
  if (!stream || stream->setPos(0) < 0 || (n && stream->write(buffer.data(), static_cast<ULONGLONG>(n)) < 0)) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
    return nullptr;
  }
  // Hands the single reference to the caller, which must attach it and not add another.
  return stream.detach();
}

}  // namespace

namespace {
// A dialog over a Java Pack: the action made by make(module, input, status,
// output) runs, and the pack it gave, if any, becomes a new Java Pack.
template <class Make>
jobject packDialog(JNIEnv* env, jobject self, jobject pack, Make&& make) {
  // Returning 0 makes the native fail; returning nonzero with out still null gives Java a plain
  // null, which is how a dialog without an output pack ends.
  return callOnPeer<CNativeModule, jobject>(env, self, nullptr, [&](CNativeModule* m, jobject& out) -> long {
    COrvikPackage* input = packOf(env, pack);
    if (!input) return 0;
    // These cells must be declared before the action, which keeps their addresses and writes to
    // them from the other thread.
    long status = 1;
    IPack* output = nullptr;
    COrvikPackage* made = nullptr;
    auto action = make(m, input, &status, &output);
    if (!runDialog(action, status, output, &made)) return 0;
    // When no pack was made, the left side is already true and giveJava is not called.
    return !made || giveJava(env, "Pack", made, &out);
  });
}
}  // namespace

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_modules_NativeModule_showPreferencesDialog__Lcom_orvik_quorvel_Pack_2(JNIEnv* env, jobject self,
                                                                                             jobject pack) {
  // The order of the arguments changes on the way: make() is given input before status, but this
  // constructor wants status first.
  return packDialog(env, self, pack, [](CNativeModule* m, IPack* input, long* status, IPack** output) {
    return CShowPreferenceAction(m, status, input, output);
  });
}

CORE_NATIVE(jboolean)
Java_com_orvik_quorvel_modules_NativeModule_hasFormatPreferencesDialog__Lcom_orvik_quorvel_Pack_2I(JNIEnv* env, jobject self,
                                                                                                   jobject pack, jint index) {
  return flagResult<CNativeModule>(env, self, [&](CNativeModule* m, long* v) {
    COrvikPackage* input = packOf(env, pack);
    // The L matters: the lambda has no declared return type, so each return must deduce to long.
    if (!input) return 0L;
    // Two answers come back: the return value says whether the question could be answered, and v
    // receives the yes or no.
    return m->hasFormatPreferencesDialog(input, index, v);
  });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_modules_NativeModule_showFormatPreferencesDialog__Lcom_orvik_quorvel_Pack_2I(JNIEnv* env, jobject self,
                                                                                                    jobject pack, jint index) {
  return packDialog(env, self, pack, [&](CNativeModule* m, IPack* input, long* status, IPack** output) {
    return CShowFormatPreferenceAction(m, input, index, status, output);
  });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_modules_NativeModule_showParametersDialog__Lcom_orvik_quorvel_utils_JPack_2(JNIEnv* env, jobject self,
                                                                                                   jobject jpack) {
  return callOnPeer<CNativeModule, jobject>(env, self, nullptr, [&](CNativeModule* m, jobject& out) -> long {
    CInterfacePtr<IPack> input;
    // A null jpack is allowed: the conversion is skipped and the dialog gets a null input. A pack
    // that is given but cannot be converted fails before a dialog opens.
    if (jpack && !to_IPack(env, nullptr, jpack, input.put())) return 0;
    long status = 1;
    IPack* output = nullptr;
    // Held by a smart pointer because to_JPack works from a borrowed pointer; the pack is let go
    // when the lambda ends, whether or not the conversion succeeded.
    CInterfacePtr<COrvikPackage> made;
    CShowParameterAction action(m, &status, input.get(), &output);
    input.release();  // the action holds its own
    // A dialog that failed fails; a cancelled one gives no pack.
    if (!runDialog(action, status, output, made.put())) return 0;
    return !made || to_JPack(env, made.get(), &out);
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_modules_NativeModule_canBrowseForAsset__ZZ(JNIEnv* env, jobject self,
                                                                                      jboolean folder, jboolean write) {
  // The lambda always reports success, so a no from the module reaches Java as false and not as a
  // failure.
  return flagResult<CNativeModule>(env, self, [&](CNativeModule* m, long* v) {
    *v = m->canBrowseForAsset(folder ? 1 : 0, write ? 1 : 0);
    return 1L;
  });
}

namespace {
jobject browse(JNIEnv* env, jobject self, jboolean folder, jboolean write, jstring prompt, jstring text) {
  return callOnPeer<CNativeModule, jobject>(env, self, nullptr, [&](CNativeModule* m, jobject& out) -> long {
    std::string promptText, otherText;
    if (!textOf(env, prompt, &promptText) || !textOf(env, text, &otherText)) return 0;
    long status = 1;
    CAsset* chosen = nullptr;
    CBrowseForAssetAction action(m, folder ? 1 : 0, write ? 1 : 0, promptText, otherText, &status, &chosen);
    // run() has already reported its own error, and with no dialog shown there are none to pass
    // on.
    if (!action.run()) return 0;
    // The dialog ran but failed, so its collected errors are repeated on this thread before the
    // native fails. After a success they are not passed on.
    if (!status) {
      action.tellErrors();
      return 0;
    }
    // No chosen asset together with a nonzero status is not an error; Java receives null.
    return !chosen || giveJava(env, "Asset", chosen, &out);
  });
}
}  // namespace

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_modules_NativeModule_browseForAsset__ZZLjava_lang_String_2(JNIEnv* env, jobject self, jboolean folder,
                                                                                 jboolean write, jstring prompt) {
  return browse(env, self, folder, write, prompt, nullptr);
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_modules_NativeModule_browseForAsset2__ZZLjava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jobject self, jboolean folder, jboolean write, jstring prompt, jstring text) {
  return browse(env, self, folder, write, prompt, text);
}

CORE_NATIVE(jbyteArray)
Java_com_orvik_quorvel_modules_NativeModule_createAssetReferenceData__Lcom_orvik_quorvel_Asset_2(JNIEnv* env, jobject self,
                                                                                                 jobject jasset) {
  return callOnPeer<CNativeModule, jbyteArray>(env, self, nullptr, [&](CNativeModule* m, jbyteArray& out) -> long {
    CAsset* asset = argumentPeer<CAsset>(env, jasset, "asset");
    CInterfacePtr<IDataStream> stream;
    // The asset is tested first, so the module is not called with a null asset.
    if (!asset || !m->createAssetReferenceData(asset, stream.put())) return 0;
    ULONGLONG size = 0;
    std::vector<jbyte> buffer;
    // A Java array length is a signed 32-bit number. The strict comparison accepts sizes up to
    // 2147483646, so the casts to jsize below cannot overflow.
    long ok = stream->getSize(&size) >= 0 && size < 0x7FFFFFFF;
    if (ok) {
      buffer.resize(static_cast<size_t>(size));
      // The stream is set back to its start because the module may have left it positioned after
      // the data it wrote. An empty buffer skips the read and still counts as success.
      ok = stream->setPos(0) >= 0 && (buffer.empty() || stream->read(buffer.data(), size) >= 0);
    }
    stream.release();
    if (!ok) return uerNoModuleErr_func(kErrComponent, "", "the reference data cannot be read", 0, 0, "", kSource, __LINE__), 0;
    // On failure NewByteArray returns null with a Java OutOfMemoryError pending, so the next line
    // returns without reporting anything more.
    out = env->NewByteArray(static_cast<jsize>(buffer.size()));
    if (!out) return 0;
    env->SetByteArrayRegion(out, 0, static_cast<jsize>(buffer.size()), buffer.data());
    return 1;
  });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_modules_NativeModule_resolveAssetReferenceData___3BZLcom_orvik_quorvel_Asset_2(
    JNIEnv* env, jobject self, jbyteArray data, jboolean mustExist, jobject jasset) {
  return callOnPeer<CNativeModule, jobject>(env, self, nullptr, [&](CNativeModule* m, jobject& out) -> long {
    CAsset* parent = nullptr;
    // A null jasset is accepted and leaves parent null. Only an asset that was given but has no
    // usable peer fails here.
    if (jasset && !(parent = argumentPeer<CAsset>(env, jasset, "asset"))) return 0;
    CInterfacePtr<IDataStream> stream;
    // streamOfBytes reports its own errors, so the null test below only has to return. attach
    // takes over the one reference it hands out.
    stream.attach(streamOfBytes(env, data));
    if (!stream) return 0;
    CAsset* resolved = nullptr;
    if (!m->resolveAssetReferenceData(stream.get(), mustExist ? 1 : 0, parent, &resolved)) return 0;
    // The module may succeed without finding an asset; Java then gets null and no failure.
    return !resolved || giveJava(env, "Asset", resolved, &out);
  });
}

CORE_NATIVE(jboolean)
Java_com_orvik_quorvel_modules_NativeModule_isMetadataAsset__Lcom_orvik_quorvel_Asset_2(JNIEnv* env, jobject self, jobject jasset) {
  return flagResult<CNativeModule>(env, self, [&](CNativeModule* m, long* v) {
    CAsset* asset = argumentPeer<CAsset>(env, jasset, "asset");
    return asset ? m->isMetadataAsset(asset, v) : 0L;
  });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_modules_NativeModule_getMetadataAsset__Lcom_orvik_quorvel_Asset_2(JNIEnv* env, jobject self, jobject jasset) {
  return callOnPeer<CNativeModule, jobject>(env, self, nullptr, [&](CNativeModule* m, jobject& out) -> long {
    CAsset* asset = argumentPeer<CAsset>(env, jasset, "asset");
    CAsset* metadata = nullptr;
    // A false result is a failure, while success with metadata still null means there is no such
    // asset and gives Java null.
    if (!asset || !m->getMetadataAsset(asset, &metadata)) return 0;
    return !metadata || giveJava(env, "Asset", metadata, &out);
  });
}

namespace {
// validateExclusiveAssetReference over a part's data; for a catalog (named
// by `catalog`, which must be given) both answers must be yes.
jboolean validatePart(JNIEnv* env, jobject self, jobject jpart, bool forCatalog, jstring catalog) {
  return flagResult<CNativeModule>(env, self, [&](CNativeModule* m, long* v) -> long {
    std::string name;
    if (forCatalog && !catalog)
      return uerNoModuleErr_func(kErrCatalogModel + 8, "", "no catalog name given", 0, 0, "", kSource, __LINE__), 0L;
    // Without a catalog this is skipped, name stays empty, and the module is given null in place
    // of the second answer cell.
    if (forCatalog && !textOf(env, catalog, &name)) return 0;
    CAssetReferencePart* part = argumentPeer<CAssetReferencePart>(env, jpart, "asset reference part");
    CInterfacePtr<IDataStream> stream;
    if (!part || !part->getAsDataStream(stream.put())) return 0;
    // Both start as no, so an answer the module leaves unwritten cannot count as yes.
    long readable = 0, exclusive = 0;
    // For a catalog, readable 1 and exclusive 0 give false; without one, readable 1 alone gives
    // true. The answer is stored even when ok is 0, but ok is what decides whether the native
    // failed.
    const long ok = m->validateExclusiveAssetReference(name, stream.get(), &readable, forCatalog ? &exclusive : nullptr);
    *v = forCatalog ? (readable && exclusive) : readable;
    return ok;
  });
}
}  // namespace

CORE_NATIVE(jboolean)
Java_com_orvik_quorvel_modules_NativeModule_isValidExclusiveAssetReference1__Lcom_orvik_quorvel_AssetReferencePart_2(
    JNIEnv* env, jobject self, jobject part) {
  return validatePart(env, self, part, false, nullptr);
}

CORE_NATIVE(jboolean)
Java_com_orvik_quorvel_modules_NativeModule_isValidExclusiveAssetReferenceForCatalog1__Lcom_orvik_quorvel_AssetReferencePart_2Ljava_lang_String_2(
    JNIEnv* env, jobject self, jobject part, jstring catalog) {
  return validatePart(env, self, part, true, catalog);
}

CORE_NATIVE(void) Java_com_orvik_quorvel_modules_NativeModule_finalizeNative__(JNIEnv* env, jobject self) {
  finalizePeer<CNativeModule>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_modules_NativeModule_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CNativeModule>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_modules_NativeModule_getGUID__(JNIEnv* env, jobject self) {
  return callOnPeer<CNativeModule, jobject>(env, self, nullptr, [&](CNativeModule* m, jobject& out) {
    return to_jGUID(env, m->getNativeModuleUID(), &out);
  });
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_modules_NativeModule_getName__I(JNIEnv* env, jobject self, jint language) {
  return textResult<CNativeModule>(env, self, [&](CNativeModule* m, std::string* t) {
    // Only the low byte of the language is used: 256 becomes 0 and -1 becomes 255.
    return m->getName(static_cast<uint8_t>(language & 0xFF), t);
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_modules_NativeModule_supportsType__I(JNIEnv* env, jobject self, jint type) {
  return flagResult<CNativeModule>(env, self, [&](CNativeModule* m, long* v) {
    *v = m->supportsType(type);
    return 1L;
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_modules_NativeModule_showAboutDialog__(JNIEnv* env, jobject self) {
  callOnPeerVoid<CNativeModule>(env, self, [](CNativeModule* m) {
    // The action can live on the stack because the call below returns only after the dialog is
    // done.
    CShowAboutAction action(m);
    return action.executeInMainThreadInternal(nullptr, 0);
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_modules_NativeModule_hasPreferencesDialog__(JNIEnv* env, jobject self) {
  // hasSetup answers for the dialog that showSetupDialog opens in CShowPreferenceAction; the two
  // belong together.
  return flagResult<CNativeModule>(env, self, [](CNativeModule* m, long* v) {
    *v = m->hasSetup();
    return 1L;
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_modules_NativeModule_hasParametersDialog__(JNIEnv* env, jobject self) {
  return flagResult<CNativeModule>(env, self, [](CNativeModule* m, long* v) {
    *v = m->hasParametersDialog();
    return 1L;
  });
}

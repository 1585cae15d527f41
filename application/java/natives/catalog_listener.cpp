// JCatalogListener: the catalog listener of a Java MultiCatalogCollection.
// A catalog of the collection that closes becomes one event on the Java VM
// thread, which calls "fireCatalogClosed" with the catalog's ID there.
#include <new>

#include "application/java/natives/java_listener.h"
#include "platform/orvik/error_state.h"

namespace corenatives {

namespace {

class JCatalogListener final : public CJavaListenerOf<INotifyClosingSC, IID_INotifyClosingSC> {
 public:
  HRESULT STDMETHODCALLTYPE catalogClosing(LONG catalogId) override {
    return post("fireCatalogClosed", "(I)V", catalogId, -1, "JCatalogListener");
  }

 private:
  ~JCatalogListener() override = default;
};

}  // namespace

INotifyClosingSC* newCatalogListener(JNIEnv* env, jobject collection) {
  return newJavaListener<JCatalogListener>(env, collection);
}

}  // namespace corenatives

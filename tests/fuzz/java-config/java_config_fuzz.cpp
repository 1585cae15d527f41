// "JVMConfig.xml" from outside: a text is refused or read into settings whose
// options, with every variable filled in, come to an end.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "application/java/jvm_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::unique_ptr<CXmlNode> root = xmlReadConfigText(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!root) return 0;
  CJavaVMSettings settings;
  if (!ReadJavaVMSettings(*root, settings)) return 0;
  const CJavaVMFolders folders{"${APPDATA_HOME}", "${APPLICATION_HOME}", "${LOGS_HOME}", "${DEBUGGING_MODE}"};
  const std::vector<std::string> options = buildJavaVMOptions(settings, folders);
  if (options.size() != settings.options.size() + 1) std::abort();
  return 0;
}

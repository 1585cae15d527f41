#include "platform/qcore/asset_formats.h"

#include <algorithm>
#include <cctype>

#include "platform/com/class_objects.h"
#include "platform/qcore/asset_storages.h"
#include "platform/qcore/utf16.h"

namespace qcore {

namespace {

std::string takeBstr(BSTR s) {
  if (!s) return {};
  std::string text = utf16ToUtf8(std::u16string_view(reinterpret_cast<const char16_t*>(s), SysStringLen(s)));
  SysFreeString(s);
  return text;
}

std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

}  // namespace

std::string lowerExtension(const std::string& path) {
  size_t slash = path.find_last_of('/');
  size_t dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash) || dot + 1 == path.size()) return {};
  return lower(path.substr(dot + 1));
}

CAssetFormats::~CAssetFormats() {
  for (auto& f : filters_) f.second->Release();
}

CAssetFormats::CAssetFormats(CAssetFormats&& other) noexcept
    : formats_(std::move(other.formats_)), filters_(std::move(other.filters_)) {
  other.filters_.clear();
}

CAssetFormats& CAssetFormats::operator=(CAssetFormats&& other) noexcept {
  if (this != &other) {
    for (auto& f : filters_) f.second->Release();
    formats_ = std::move(other.formats_);
    filters_ = std::move(other.filters_);
    other.filters_.clear();
  }
  return *this;
}

CAssetFormats CAssetFormats::fromRegistry(uint8_t language) {
  CAssetFormats list;
  for (const GUID& clsid : qcFilterComponents()) {
    IFilter* filter = nullptr;
    if (CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IFilter, reinterpret_cast<void**>(&filter)) < 0 ||
        !filter)
      continue;
    LONG count = 0;
    if (filter->GetFormatCount(&count) < 0) count = 0;
    for (LONG i = 0; i < count; ++i) {
      BSTR name = nullptr, extension = nullptr, type = nullptr;
      if (filter->GetFormatName(i, language, &name) < 0) name = nullptr;
      if (filter->GetFormatExtension(i, &extension) < 0) extension = nullptr;
      if (filter->GetFormatTypeCode(i, &type) < 0) type = nullptr;
      list.formats_.emplace_back(clsid, i, takeBstr(name), lower(takeBstr(extension)), takeBstr(type));
    }
    list.filters_.emplace_back(clsid, filter);
  }
  return list;
}

CAssetFormat* CAssetFormats::getAssetFormat(long index) {
  return index >= 0 && index < countAssetFormat() ? &formats_[index] : nullptr;
}

long CAssetFormats::moveAssetFormat(long from, long to) {
  if (from < 0 || to < 0 || from >= countAssetFormat() || to >= countAssetFormat()) return 0;
  CAssetFormat f = formats_[from];
  formats_.erase(formats_.begin() + from);
  formats_.insert(formats_.begin() + to, std::move(f));
  return 1;
}

std::vector<const CAssetFormat*> CAssetFormats::formatsForExtension(const std::string& extension) const {
  std::vector<const CAssetFormat*> found;
  std::string ext = lower(extension);
  for (const CAssetFormat& f : formats_)
    if (f.getIsActive() && f.getExtension() == ext) found.push_back(&f);
  return found;
}

IFilter* CAssetFormats::filterOf(const CAssetFormat& format) const {
  for (const auto& f : filters_)
    if (f.first == format.getFilterClassUID()) return f.second;
  return nullptr;
}

}  // namespace qcore

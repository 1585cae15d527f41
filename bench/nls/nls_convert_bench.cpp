// Converting 10 MB of code page 1252 and of UTF-8 text to UTF-16:
// MultiByteToWideChar against a plain iconv call, in the same run.
#include <benchmark/benchmark.h>
#include <iconv.h>

#include <string>

#include "platform/win32/nls/nls.h"

namespace {

constexpr size_t kTextSize = 10 << 20;

// Mostly ASCII prose with accented letters and punctuation of the page.
const std::string& text1252() {
  static const std::string text = [] {
    const std::string sample = "Caf\xE9 cr\xE8me \x96 na\xEFve fa\xE7" "ade, \x93quoted\x94 \x80 12,50; ";
    std::string s;
    while (s.size() < kTextSize) s += sample;
    s.resize(kTextSize);
    return s;
  }();
  return text;
}

const std::string& textUtf8() {
  static const std::string text = [] {
    const std::string sample = "Caf\xC3\xA9 cr\xC3\xA8me \xE2\x80\x93 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 plain ASCII text, ";
    std::string s;
    while (s.size() < kTextSize) s += sample;
    while ((static_cast<unsigned char>(s.back()) & 0xC0) == 0x80 || static_cast<unsigned char>(s.back()) >= 0xC0)
      s.pop_back();  // end on a whole character
    return s;
  }();
  return text;
}

void ours(benchmark::State& state, UINT cp, const std::string& text) {
  std::u16string out(text.size(), u'\0');
  for (auto _ : state) {
    int n = MultiByteToWideChar(cp, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                static_cast<int>(out.size()));
    benchmark::DoNotOptimize(n);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void plainIconv(benchmark::State& state, const char* from, const std::string& text) {
  std::u16string out(text.size(), u'\0');
  iconv_t cd = iconv_open("UTF-16LE", from);
  for (auto _ : state) {
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* o = reinterpret_cast<char*>(out.data());
    size_t outLeft = out.size() * 2;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(iconv(cd, &in, &inLeft, &o, &outLeft));
  }
  iconv_close(cd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void BM_MultiByteToWideChar_1252(benchmark::State& s) { ours(s, 1252, text1252()); }
void BM_Iconv_1252(benchmark::State& s) { plainIconv(s, "CP1252", text1252()); }
void BM_MultiByteToWideChar_Utf8(benchmark::State& s) { ours(s, CP_UTF8, textUtf8()); }
void BM_Iconv_Utf8(benchmark::State& s) { plainIconv(s, "UTF-8", textUtf8()); }

BENCHMARK(BM_MultiByteToWideChar_1252)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Iconv_1252)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MultiByteToWideChar_Utf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Iconv_Utf8)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

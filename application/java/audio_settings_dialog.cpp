// CAudioField::showSetupDialog: the recording settings of sound fields in
// "Dlg AudioSettings", always on the user-interface thread (a caller on
// another thread waits for it). OK stays off until every value is one a
// recording can use: a four-character compression code, a rate above 0
// and below 65536 samples a second (16.16 fixed point), 8 or 16 bits and
// 1 or 2 channels. A rate left as shown keeps its exact value.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "application/base/start_state.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/qcore/audio_field.h"
#include "platform/qcore/main_thread.h"

namespace {

enum : long { kCompression = 4, kRate = 6, kSampleSize = 8, kChannels = 10 };

std::string codeText(uint32_t code) {
  std::string out;
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((code >> shift) & 0xFF);
  return out;
}

std::string rateText(uint32_t fixed) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", fixed / 65536.0);
  return text;
}

bool parseCode(const std::string& text, uint32_t* out) {
  if (text.size() != 4) return false;
  uint32_t code = 0;
  for (unsigned char c : text) {
    if (c < 0x20 || c > 0x7E) return false;
    code = (code << 8) | c;
  }
  *out = code;
  return true;
}

// A rate in samples a second as 16.16 fixed point: above 0, below 65536.
bool parseRate(const std::string& text, uint32_t* out) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double v = std::strtod(text.c_str(), &end);
  if (*end || !std::isfinite(v)) return false;
  const double fixed = std::round(v * 65536.0);
  if (fixed < 1 || fixed > 4294967295.0) return false;
  *out = static_cast<uint32_t>(fixed);
  return true;
}

bool parseChoice(const std::string& text, long a, long b, int16_t* out) {
  if (text != std::to_string(a) && text != std::to_string(b)) return false;
  *out = static_cast<int16_t>(std::atol(text.c_str()));
  return true;
}

class CAudioSettingsDialog : public CUI_Dialog {
 public:
  CAudioSettingsDialog(uint32_t compression, uint32_t rate, int16_t sampleSize, int16_t channels)
      : CUI_Dialog(nullptr, "Dlg AudioSettings", getApplicationHost() ? getApplicationHost()->getResourceModule() : nullptr),
        compression_(compression),
        rate_(rate),
        sampleSize_(sampleSize),
        channels_(channels),
        shownRate_(rateText(rate)) {}

  void InitDialog() override {
    SetItemText(kCompression, CXString::fromUTF8(codeText(compression_)));
    SetItemText(kRate, CXString::fromUTF8(shownRate_));
    SetItemText(kSampleSize, CXString::fromUTF8(std::to_string(sampleSize_)));
    SetItemText(kChannels, CXString::fromUTF8(std::to_string(channels_)));
  }
  void EnableButtons() override { EnableItem(1, read(nullptr, nullptr, nullptr, nullptr)); }
  bool ExitDialog(bool accepted) override {
    return !accepted || read(&compression_, &rate_, &sampleSize_, &channels_);
  }

  uint32_t compression_, rate_;
  int16_t sampleSize_, channels_;

 private:
  // The values shown, when all of them are good.
  bool read(uint32_t* compression, uint32_t* rate, int16_t* sampleSize, int16_t* channels) const {
    uint32_t c = 0, r = rate_;
    int16_t s = 0, n = 0;
    const std::string rateShown = GetItemText(kRate).getUTF8();
    if (!parseCode(GetItemText(kCompression).getUTF8(), &c)) return false;
    if (rateShown != shownRate_ && !parseRate(rateShown, &r)) return false;
    if (!parseChoice(GetItemText(kSampleSize).getUTF8(), 8, 16, &s)) return false;
    if (!parseChoice(GetItemText(kChannels).getUTF8(), 1, 2, &n)) return false;
    if (compression) *compression = c;
    if (rate) *rate = r;
    if (sampleSize) *sampleSize = s;
    if (channels) *channels = n;
    return true;
  }

  std::string shownRate_;
};

}  // namespace

long CAudioField::showSetupDialog(uint32_t* compression, uint32_t* sampleRate, int16_t* sampleSize, int16_t* channels) {
  if (!compression || !sampleRate || !sampleSize || !channels) return 0;
  long confirmed = 0;
  qcore::qcOnMainThread(
      [&] {
        CAudioSettingsDialog dialog(*compression, *sampleRate, *sampleSize, *channels);
        if (!dialog.CreateDialogUI() || dialog.DoModalDialog() != 1) return;
        *compression = dialog.compression_;
        *sampleRate = dialog.rate_;
        *sampleSize = dialog.sampleSize_;
        *channels = dialog.channels_;
        confirmed = 1;
      },
      true);
  return confirmed;
}

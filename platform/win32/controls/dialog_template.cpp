// Reading and writing dialog templates within their bounds.
#include "platform/win32/controls/dialog_template.h"

#include <cstring>

#include "platform/win32/controls/control_styles.h"

namespace ctl {
namespace {

// Turns a dialog template's bytes into DialogTemplateData and back. Reading runs through a Reader
// cursor whose first failure sticks: later reads give zeros or empty values, so readDialogTemplate
// can take a run of fields in layout order and test ok() once per stage. The result is built in a
// local and moved to the caller only after the last item, so a refused template leaves *out as it
// was. Writer is the counterpart for writeDialogTemplate, which puts out the classic layout
// whatever the extended flag says.
class Reader {
 public:
  Reader(const uint8_t* data, size_t size) : p_(data), size_(size) {}
  bool ok() const { return ok_; }
  size_t pos() const { return pos_; }
  const char* error() const { return error_; }

  // Keeps the first reason given; failures that follow from it don't replace it.
  void fail(const char* why) {
    if (ok_) error_ = why;
    ok_ = false;
  }
  // pos_ never passes size_, so the subtraction can't wrap. memcpy is used since the caller's data
  // need not be aligned for a WORD.
  WORD word() {
    if (!ok_ || size_ - pos_ < 2) return fail("the template is cut short"), 0;
    WORD v;
    std::memcpy(&v, p_ + pos_, 2);
    pos_ += 2;
    return v;
  }
  DWORD dword() {
    const DWORD lo = word();
    const DWORD hi = word();
    return lo | (hi << 16);
  }
  BYTE byte() {
    if (!ok_ || size_ - pos_ < 1) return fail("the template is cut short"), 0;
    return p_[pos_++];
  }
  std::u16string string() {
    std::u16string s;
    while (ok_) {
      const WORD c = word();
      if (!ok_ || c == 0) break;
      s += static_cast<char16_t>(c);
    }
    return s;
  }
  // The first word decides the form: 0 is an empty name, 0xFFFF puts an ordinal in the next word,
  // and anything else is already the first character of a string. FFFF 0080 gives ordinal 0x80,
  // and 0041 0042 0000 gives "AB".
  TemplateName nameOrOrdinal() {
    TemplateName n;
    const WORD first = word();
    if (!ok_ || first == 0) return n;
    if (first == 0xFFFF) {
      n.isOrdinal = true;
      n.ordinal = word();
      return n;
    }
    n.text += static_cast<char16_t>(first);
    n.text += string();
    return n;
  }
  void bytes(size_t n, std::vector<uint8_t>* out) {
    if (!ok_ || size_ - pos_ < n) return fail("creation data runs past the end");
    out->assign(p_ + pos_, p_ + pos_ + n);
    pos_ += n;
  }
  // Rounds up to a multiple of four counted from the template's start, not from its memory
  // address: 18 goes to 20, and 20 stays.
  void alignDword() {
    const size_t aligned = (pos_ + 3) & ~static_cast<size_t>(3);
    if (aligned > size_) {
      // The last item may end the template without padding.
      pos_ = size_;
      return;
    }
    pos_ = aligned;
  }

 private:
  const uint8_t* p_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
  const char* error_ = "";
};

// Items are at least 18 bytes (24 extended); a count that cannot fit is refused at once.
constexpr size_t kMinItem = 18;
constexpr size_t kMinItemEx = 24;

}  // namespace

const char16_t* standardClassName(WORD ordinal) {
  switch (ordinal) {
    case 0x80: return u"Button";
    case 0x81: return u"Edit";
    case 0x82: return u"Static";
    case 0x83: return u"ListBox";
    case 0x84: return u"ScrollBar";
    case 0x85: return u"ComboBox";
    default: return nullptr;
  }
}

bool readDialogTemplate(const void* data, size_t size, DialogTemplateData* out, std::string* error) {
  auto failWith = [&](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (!data || !out) return failWith("no template");
  Reader r(static_cast<const uint8_t*>(data), size);
  DialogTemplateData t;
  const WORD w0 = r.word();
  const WORD w1 = r.word();
  WORD count;
  if (r.ok() && w1 == 0xFFFF && w0 == 1) {
    t.extended = true;
    t.helpId = r.dword();
    t.exStyle = r.dword();
    t.style = r.dword();
  } else {
    // These two words were read to look for the extended mark; in the classic layout they are the
    // low and high halves of the style.
    t.style = static_cast<DWORD>(w0) | (static_cast<DWORD>(w1) << 16);
    t.exStyle = r.dword();
  }
  count = r.word();
  t.x = static_cast<SHORT>(r.word());
  t.y = static_cast<SHORT>(r.word());
  t.cx = static_cast<SHORT>(r.word());
  t.cy = static_cast<SHORT>(r.word());
  t.menu = r.nameOrOrdinal();
  t.className = r.nameOrOrdinal();
  t.title = r.string();
  if (t.style & DS_SETFONT) {
    t.pointSize = r.word();
    if (t.extended) {
      t.weight = r.word();
      t.italic = r.byte();
      t.charset = r.byte();
    }
    t.face = r.string();
  }
  if (!r.ok()) return failWith(r.error());
  // Checked before reserve(), so that no memory is set aside for items that can't be there: with
  // 100 bytes left, a classic count of 6 is refused because 100 / 18 is 5.
  if (count > 0 && (size - r.pos()) / (t.extended ? kMinItemEx : kMinItem) < count)
    return failWith("the template names more items than it holds");
  t.items.reserve(count);
  for (WORD i = 0; i < count; ++i) {
    r.alignDword();
    DialogItemTemplate it;
    if (t.extended) {
      it.helpId = r.dword();
      it.exStyle = r.dword();
      it.style = r.dword();
    } else {
      it.style = r.dword();
      it.exStyle = r.dword();
    }
    it.x = static_cast<SHORT>(r.word());
    it.y = static_cast<SHORT>(r.word());
    it.cx = static_cast<SHORT>(r.word());
    it.cy = static_cast<SHORT>(r.word());
    it.id = t.extended ? r.dword() : r.word();
    it.className = r.nameOrOrdinal();
    it.text = r.nameOrOrdinal();
    const WORD extra = r.word();
    // The extended count covers only the data bytes, while the classic one also counts its own
    // two: classic 6 means 4 bytes of data, 0 means none, and 1 can't even cover the count.
    if (t.extended) {
      r.bytes(extra, &it.creationData);
    } else if (extra >= 2) {
      r.bytes(extra - 2u, &it.creationData);  // the count includes its own word
    } else if (extra == 1) {
      r.fail("creation data of a wrong size");
    }
    if (!r.ok()) return failWith(r.error());
    if (it.className.empty()) return failWith("an item without a class");
    t.items.push_back(std::move(it));
  }
  *out = std::move(t);
  return true;
}

namespace {

class Writer {
 public:
  void word(WORD v) {
    out_.push_back(static_cast<uint8_t>(v & 0xFF));
    out_.push_back(static_cast<uint8_t>(v >> 8));
  }
  void dword(DWORD v) {
    word(static_cast<WORD>(v & 0xFFFF));
    word(static_cast<WORD>(v >> 16));
  }
  void string(const std::u16string& s) {
    for (char16_t c : s) word(static_cast<WORD>(c));
    word(0);
  }
  void name(const TemplateName& n) {
    if (n.isOrdinal) {
      word(0xFFFF);
      word(n.ordinal);
    } else {
      string(n.text);
    }
  }
  void align() {
    while (out_.size() % 4) out_.push_back(0);
  }
  std::vector<uint8_t> take() { return std::move(out_); }

 private:
  std::vector<uint8_t> out_;
};

}  // namespace

std::vector<uint8_t> writeDialogTemplate(const DialogTemplateData& t) {
  Writer w;
  w.dword(t.style);
  w.dword(t.exStyle);
  w.word(static_cast<WORD>(t.items.size()));
  w.word(static_cast<WORD>(t.x));
  w.word(static_cast<WORD>(t.y));
  w.word(static_cast<WORD>(t.cx));
  w.word(static_cast<WORD>(t.cy));
  w.name(t.menu);
  w.name(t.className);
  w.string(t.title);
  if (t.style & DS_SETFONT) {
    w.word(t.pointSize);
    w.string(t.face);
  }
  for (const auto& it : t.items) {
    w.align();
    w.dword(it.style);
    w.dword(it.exStyle);
    w.word(static_cast<WORD>(it.x));
    w.word(static_cast<WORD>(it.y));
    w.word(static_cast<WORD>(it.cx));
    w.word(static_cast<WORD>(it.cy));
    w.word(static_cast<WORD>(it.id));
    w.name(it.className);
    w.name(it.text);
    if (it.creationData.empty()) {
      w.word(0);
    } else {
      w.word(static_cast<WORD>(it.creationData.size() + 2));
      std::vector<uint8_t> tmp = it.creationData;
      // Data goes out as words, so an odd length gets a zero byte that the count leaves out; the
      // reader's alignDword() steps over it before the next item.
      if (tmp.size() % 2) tmp.push_back(0);
      for (size_t i = 0; i < tmp.size(); i += 2) w.word(static_cast<WORD>(tmp[i] | (tmp[i + 1] << 8)));
    }
  }
  return w.take();
}

}  // namespace ctl

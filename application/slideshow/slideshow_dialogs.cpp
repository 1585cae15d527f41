// The slide-show settings dialog and the custom compression and transition
// dialogs. Where a choice of one is made the layouts have radio buttons; the
// dialog keeps each such group to one checked item. The field pop-ups are
// buttons that show the chosen field and step to the next one when clicked.

#include "application/slideshow/slideshow_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "application/base/start_state.h"
#include "application/catalog/catalog_view.h"
#include "application/slideshow/slideshow_prefs.h"
#include "platform/media/media_discover.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/field_table.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/super_collection.h"

namespace {

using qcore::FieldType;

// Items of "Dlg SlideShow".
enum : long {
  kItemHelp = 3, kItemDuration = 4, kItemLoop = 5, kItemColorSwatch = 6, kItemColor = 7, kItemScreenSize = 8,
  kItemCustomSize = 9, kItemWidth = 10, kItemHeight = 11, kItemScaleAll = 12, kItemAnimation = 13, kItemPhotoJPEG = 14,
  kItemCustomCompression = 15, kItemCompressionSettings = 16, kItemNoTransitions = 17, kItemRandomTransitions = 18,
  kItemCustomTransition = 19, kItemTransitionSettings = 20, kItemSoundField = 21, kItemUseSoundFile = 22,
  kItemSoundFile = 23, kItemCaptionField = 24, kItemCaptionText = 25
};
// Items of "Dlg SlideShow Textprops".
enum : long {
  kTextSwatch = 4, kTextAntiAlias = 5, kTextShadow = 6, kTextScale = 7, kTextFont = 8, kTextStyle = 9, kTextSize = 10,
  kTextLines = 11, kTextColor = 12, kTextScrollOut = 13, kTextScrollIn = 14, kTextReverse = 15, kTextHorizontal = 16,
  kTextVertical = 17, kTextCentred = 18, kTextLeft = 19, kTextRight = 20
};
// Items of the compression and transition dialogs.
enum : long { kItemQuality = 4, kItemKeyFrames = 5, kItemFirstEffect = 4 };
// The effect items, one per effect kind.
constexpr long kEffectItems = kEffectCount;

constexpr long kErrNoSound = 6000;

// "%d" of an item's text; false (and *out untouched) when it does not read.
bool readNumber(const CXString& text, long* out) {
  long v = 0;
  char rest = 0;
  if (std::sscanf(text.getUTF8().c_str(), "%ld %c", &v, &rest) != 1) return false;
  *out = v;
  return true;
}

CXString number(long v) { return CXString::fromUTF8(std::to_string(v)); }

CXString colorText(const SlideShowRGB& c) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X", c.red >> 8, c.green >> 8, c.blue >> 8);
  return CXString(buffer);
}

// A group of check boxes of which one is on.
void checkOne(CUI_Dialog& d, long first, long last, long on) {
  for (long id = first; id <= last; ++id) d.SetCheckValue(id, id == on ? 1 : 0);
}

GUID guidOf(const uint8_t bytes[16]) {
  GUID g;
  std::memcpy(&g, bytes, sizeof g);
  return g;
}

long runModal(CUI_Dialog& dialog);

// The caption text dialog: the font, style and size buttons step to their
// next choice; the colour comes from the colour dialog. Accepting writes the
// style, the flags, the lines and the justification into the settings.
class CSlideShowTextProperties : public CUI_Dialog {
 public:
  CSlideShowTextProperties(CP_M_Commander* super, CSlideShowPrefs* prefs)
      : CUI_Dialog(super, "Dlg SlideShow Textprops", applicationResourceModule()), m_prefs(prefs),
        m_style(prefs->getCaptionStyle()) {
    // Each family of the font table once, at its first number.
    for (int16_t n = 0; n < 16; ++n)
      if (slsFontNumberForFamily(slsFamilyForFontNumber(n)) == n) m_fonts.push_back(n);
    if (std::find(m_fonts.begin(), m_fonts.end(), m_style.font) == m_fonts.end()) m_fonts.push_back(m_style.font);
  }

  void InitDialog() override {
    SetNameText(CXString("d_SlideTextProp"));
    uint32_t flags = 0;
    long lines = 1, justification = 1;
    m_prefs->getCaptionFlags(&flags);
    m_prefs->getCaptionLines(&lines);
    m_prefs->getCaptionJustification(&justification);
    SetCheckValue(kTextScrollIn, flags & kCaptionScrollIn ? 1 : 0);
    SetCheckValue(kTextScrollOut, flags & kCaptionScrollOut ? 1 : 0);
    SetCheckValue(kTextReverse, flags & kCaptionReverse ? 1 : 0);
    checkOne(*this, kTextHorizontal, kTextVertical, flags & kCaptionHorizontal ? kTextHorizontal : kTextVertical);
    SetCheckValue(kTextAntiAlias, flags & kCaptionAntiAlias ? 1 : 0);
    SetCheckValue(kTextShadow, flags & kCaptionDropShadow ? 1 : 0);
    SetCheckValue(kTextScale, flags & kCaptionDontScale ? 0 : 1);
    checkOne(*this, kTextCentred, kTextRight, kTextVertical + std::clamp(justification, 1L, 3L));
    SetItemText(kTextLines, number(lines));
    showStyle();
  }

  void ListenForMessage(const CP_Message& message) override {
    const long id = MessageItemID(message);
    if (message.code == kCP_MsgClicked) {
      switch (id) {
        case kTextFont: {
          const auto at = std::find(m_fonts.begin(), m_fonts.end(), m_style.font);
          m_style.font = at == m_fonts.end() || at + 1 == m_fonts.end() ? m_fonts.front() : *(at + 1);
          break;
        }
        case kTextStyle: m_style.face = static_cast<uint8_t>(((m_style.face & 7) + 1) % 8); break;
        case kTextSize: {
          const auto at = std::find(std::begin(kSizes), std::end(kSizes), m_style.size);
          m_style.size = at == std::end(kSizes) || at + 1 == std::end(kSizes) ? kSizes[0] : *(at + 1);
          break;
        }
        case kTextColor: {
          CP_RGBColor c(m_style.color.red, m_style.color.green, m_style.color.blue);
          if (CP_ChooseColor_Dialog().ChooseColorA(c, CXString())) m_style.color = SlideShowRGB{c.red, c.green, c.blue};
          break;
        }
        case kTextHorizontal: case kTextVertical: checkOne(*this, kTextHorizontal, kTextVertical, id); break;
        case kTextCentred: case kTextLeft: case kTextRight: checkOne(*this, kTextCentred, kTextRight, id); break;
        default: break;
      }
      showStyle();
    }
    CUI_Dialog::ListenForMessage(message);
  }

  bool ExitDialog(bool accepted) override {
    if (!accepted) return true;
    uint32_t flags = kCaptionClip | kCaptionMovieBackground;
    if (GetCheckValue(kTextScrollIn)) flags |= kCaptionScrollIn;
    if (GetCheckValue(kTextScrollOut)) flags |= kCaptionScrollOut;
    if (GetCheckValue(kTextReverse)) flags |= kCaptionReverse;
    if (GetCheckValue(kTextHorizontal)) flags |= kCaptionHorizontal;
    if (GetCheckValue(kTextAntiAlias)) flags |= kCaptionAntiAlias;
    if (GetCheckValue(kTextShadow)) flags |= kCaptionDropShadow;
    if (!GetCheckValue(kTextScale)) flags |= kCaptionDontScale;
    m_prefs->setCaptionFlags(flags);
    m_prefs->setCaptionJustification(GetCheckValue(kTextCentred) ? 1 : GetCheckValue(kTextLeft) ? 2 : 3);
    // Lines that do not read as a number from 1 to 9 keep their value.
    long lines = 0;
    if (readNumber(GetItemText(kTextLines), &lines) && lines >= 1 && lines <= 9) m_prefs->setCaptionLines(lines);
    m_prefs->setCaptionStyle(m_style);
    return true;
  }

 private:
  static constexpr int16_t kSizes[] = {9, 10, 12, 14, 18, 24, 36, 72};

  void showStyle() {
    SetItemText(kTextFont, CXString::fromUTF8(slsFamilyForFontNumber(m_style.font)));
    static const char* const faces[8] = {"Plain",     "Bold",           "Italic",           "Bold Italic",
                                         "Underline", "Bold Underline", "Italic Underline", "Bold Italic Underline"};
    SetItemText(kTextStyle, CXString(faces[m_style.face & 7]));
    SetItemText(kTextSize, number(m_style.size));
    SetItemText(kTextSwatch, colorText(m_style.color));
    // Reverse and the direction only with a scroll; no justification with both.
    const bool in = GetCheckValue(kTextScrollIn), out = GetCheckValue(kTextScrollOut);
    for (long id : {kTextReverse, kTextHorizontal, kTextVertical}) EnableItem(id, in || out);
    for (long id : {kTextCentred, kTextLeft, kTextRight}) EnableItem(id, !(in && out));
  }

  CSlideShowPrefs* m_prefs;
  SlideShowTextStyle m_style;
  std::vector<int16_t> m_fonts;
};

class CSlideShowProperties : public CUI_Dialog {
 public:
  CSlideShowProperties(CP_M_Commander* super, CSlideShowPrefs* prefs, CCatalogView* catalogView)
      : CUI_Dialog(super, "Dlg SlideShow", applicationResourceModule()), m_prefs(prefs), m_catalogView(catalogView) {
    m_duration = prefs->getSlideDuration();
    m_loop = prefs->getLoop();
    prefs->getBackgroundColor(&m_color);
    m_screenSize = prefs->getSizeMode() == 1;
    m_scaleAll = prefs->getScaling() == 2;
    m_width = prefs->getMovieWidth();
    m_height = prefs->getMovieHeight();
    m_compression = std::clamp(prefs->getCompression(), 1L, 3L);
    m_effect = std::clamp(prefs->getEffect(), 1L, 3L);
    m_soundFile = prefs->getUseSoundFile();
  }

  bool CreateDialogUI() override {
    if (!fillFieldLists(m_catalogView, &m_soundFields, &m_captionFields)) return false;
    return CUI_Dialog::CreateDialogUI();
  }

  void InitDialog() override {
    SetNameText(CXString("d_slideShowProps"));
    uint8_t id[16];
    m_prefs->getSoundField(id);
    m_soundChoice = m_prefs->getSoundFromField() ? findFieldRecByUid(guidOf(id), m_soundFields) : 0;
    m_prefs->getCaptionField(id);
    m_captionChoice = m_prefs->getShowCaption() ? findFieldRecByUid(guidOf(id), m_captionFields) : 0;
    showChoice(kItemSoundField, m_soundFields, m_soundChoice);
    showChoice(kItemCaptionField, m_captionFields, m_captionChoice);
    SetItemText(kItemDuration, number(m_duration));
    SetItemText(kItemWidth, number(m_width));
    SetItemText(kItemHeight, number(m_height));
    SetCheckValue(kItemLoop, m_loop ? 1 : 0);
    SetItemText(kItemColorSwatch, colorText(m_color));
    checkOne(*this, kItemScreenSize, kItemCustomSize, m_screenSize ? kItemScreenSize : kItemCustomSize);
    SetCheckValue(kItemScaleAll, m_scaleAll ? 1 : 0);
    checkOne(*this, kItemAnimation, kItemCustomCompression, kItemAnimation - 1 + m_compression);
    checkOne(*this, kItemNoTransitions, kItemCustomTransition, kItemNoTransitions - 1 + m_effect);
    SetCheckValue(kItemUseSoundFile, m_soundFile ? 1 : 0);
  }

  void ListenForMessage(const CP_Message& message) override {
    if (m_handling) return;  // a message that comes in while one is handled
    m_handling = true;
    const long id = MessageItemID(message);
    if (message.code == kCP_MsgClicked) handleItem(id);
    m_handling = false;
    CUI_Dialog::ListenForMessage(message);
  }

  bool ExitDialog(bool accepted) override {
    if (!accepted) return true;
    m_prefs->setSoundFromField(m_soundChoice > 0 ? 1 : 0);
    if (m_soundChoice > 0) m_prefs->setSoundField(reinterpret_cast<const uint8_t*>(&m_soundFields[m_soundChoice - 1].uid));
    m_prefs->setShowCaption(m_captionChoice > 0 ? 1 : 0);
    if (m_captionChoice > 0)
      m_prefs->setCaptionField(reinterpret_cast<const uint8_t*>(&m_captionFields[m_captionChoice - 1].uid));
    // Each number only when the ones before it read; one that does not read keeps its value.
    if (readNumber(GetItemText(kItemDuration), &m_duration) && readNumber(GetItemText(kItemWidth), &m_width))
      readNumber(GetItemText(kItemHeight), &m_height);
    m_loop = GetCheckValue(kItemLoop);
    m_screenSize = GetCheckValue(kItemScreenSize) != 0;
    m_scaleAll = GetCheckValue(kItemScaleAll) != 0;
    m_compression = GetCheckValue(kItemAnimation) ? 1 : GetCheckValue(kItemPhotoJPEG) ? 2 : 3;
    m_effect = GetCheckValue(kItemNoTransitions) ? 1 : GetCheckValue(kItemRandomTransitions) ? 2 : 3;
    m_soundFile = GetCheckValue(kItemUseSoundFile);
    m_prefs->setSlideDuration(m_duration);
    m_prefs->setLoop(m_loop ? 1 : 0);
    m_prefs->setBackgroundColor(m_color);
    m_prefs->setSizeMode(m_screenSize ? 1 : 2);
    m_prefs->setScaling(m_scaleAll ? 2 : 1);
    m_prefs->setMovieWidth(m_width);
    m_prefs->setMovieHeight(m_height);
    m_prefs->setCompression(m_compression);
    m_prefs->setEffect(m_effect);
    m_prefs->setUseSoundFile(m_soundFile ? 1 : 0);
    m_prefs->save();
    return true;
  }

 private:
  void showChoice(long item, const std::vector<fieldRec>& list, long choice) {
    SetItemText(item, choice > 0 ? CXString::fromUTF8(list[static_cast<size_t>(choice - 1)].name) : CXString("None"));
  }

  void handleItem(long id) {
    switch (id) {
      case kItemColor: {
        CP_RGBColor c(m_color.red, m_color.green, m_color.blue);
        if (CP_ChooseColor_Dialog().ChooseColorA(c, CXString())) {
          m_color = SlideShowRGB{c.red, c.green, c.blue};
          SetItemText(kItemColorSwatch, colorText(m_color));
        }
        return;
      }
      case kItemScreenSize: case kItemCustomSize: checkOne(*this, kItemScreenSize, kItemCustomSize, id); return;
      case kItemAnimation: case kItemPhotoJPEG: checkOne(*this, kItemAnimation, kItemCustomCompression, id); return;
      case kItemCustomCompression:
        // Already the custom compression: nothing opens. A cancel puts the radio of before back.
        if (m_compression != 3 && runCompressionSettingsDialog(m_prefs)) m_compression = 3;
        checkOne(*this, kItemAnimation, kItemCustomCompression, kItemAnimation - 1 + m_compression);
        return;
      case kItemCompressionSettings:
        if (runCompressionSettingsDialog(m_prefs)) {
          m_compression = 3;
          checkOne(*this, kItemAnimation, kItemCustomCompression, kItemCustomCompression);
        }
        return;
      case kItemNoTransitions: case kItemRandomTransitions:
        checkOne(*this, kItemNoTransitions, kItemCustomTransition, id);
        m_effect = id - kItemNoTransitions + 1;
        return;
      case kItemCustomTransition:
        if (m_effect != 3 && runEffectSettingsDialog(m_prefs)) m_effect = 3;
        checkOne(*this, kItemNoTransitions, kItemCustomTransition, kItemNoTransitions - 1 + m_effect);
        return;
      case kItemTransitionSettings:
        if (runEffectSettingsDialog(m_prefs)) {
          m_effect = 3;
          checkOne(*this, kItemNoTransitions, kItemCustomTransition, kItemCustomTransition);
        }
        return;
      case kItemSoundField:
        m_soundChoice = (m_soundChoice + 1) % (static_cast<long>(m_soundFields.size()) + 1);
        showChoice(kItemSoundField, m_soundFields, m_soundChoice);
        return;
      case kItemCaptionField:
        m_captionChoice = (m_captionChoice + 1) % (static_cast<long>(m_captionFields.size()) + 1);
        showChoice(kItemCaptionField, m_captionFields, m_captionChoice);
        return;
      case kItemUseSoundFile:
        if (GetCheckValue(kItemUseSoundFile) && m_prefs->soundFilePath().empty()) chooseSoundFile();
        return;
      case kItemSoundFile: chooseSoundFile(); return;
      case kItemCaptionText: {
        CSlideShowTextProperties text(this, m_prefs);
        runModal(text);
        return;
      }
      default: return;
    }
  }

 public:
  // Asks for the sound file; the check box is on only when it has sound.
  void chooseSoundFile() {
    CP_SelectFile_Dialog dialog;
    if (!dialog.AskForFile(CXString(), nullptr, -1, false, nullptr, CXString(), kSF_MustExist, CXString()) ||
        dialog.GetFileCount() < 1) {
      SetCheckValue(kItemUseSoundFile, m_soundFile ? 1 : 0);
      return;
    }
    const std::string path = dialog.GetNthFileSpec(0).Path();
    m_prefs->setSoundFilePathText(path);  // kept either way
    media::MediaInfo info;
    const bool hasSound = media::mdaDiscover(path, &info) && info.audioStreams > 0;
    if (!hasSound)
      uerNoModuleErr_func(kErrNoSound, getStringsResourceName(), nullptr, -2048, 0, getProductName(), "SlideShowProperties",
                          __LINE__);
    m_soundFile = hasSound ? 1 : 0;
    SetCheckValue(kItemUseSoundFile, m_soundFile);
  }

 private:
  CSlideShowPrefs* m_prefs;
  CCatalogView* m_catalogView;
  std::vector<fieldRec> m_soundFields, m_captionFields;
  long m_soundChoice = 0, m_captionChoice = 0;
  long m_duration = 5, m_loop = 0;
  SlideShowRGB m_color;
  bool m_screenSize = false, m_scaleAll = true;
  long m_width = 640, m_height = 480, m_compression = 2, m_effect = 1, m_soundFile = 0;
  bool m_handling = false;
};

class CCompressionDialog : public CUI_Dialog {
 public:
  explicit CCompressionDialog(CSlideShowPrefs* prefs)
      : CUI_Dialog(applicationCommander(), "Dlg SlideShow Compression", applicationResourceModule()), m_prefs(prefs) {}
  void InitDialog() override {
    const SlideShowCompression c = m_prefs->customCompression();
    SetItemText(kItemQuality, number(c.quality));
    SetItemText(kItemKeyFrames, number(c.keyFrameInterval));
  }
  bool ExitDialog(bool accepted) override {
    if (!accepted) return true;
    long quality = 0, keys = 0;
    if (!readNumber(GetItemText(kItemQuality), &quality) || quality < 1 || quality > 100 ||
        !readNumber(GetItemText(kItemKeyFrames), &keys) || keys < 1 || keys > 600) {
      dlgMessageBox(CXString("The quality goes from 1 to 100, the key-frame interval from 1 to 600 frames."), this);
      return false;
    }
    const std::string pack = writeCompressionPack(SlideShowCompression{static_cast<int32_t>(quality), static_cast<int32_t>(keys)});
    Handle h = ummNewHdlFromPtr(pack.data(), pack.size());
    if (!h) return false;
    m_prefs->setCompressionSettings(h);
    ommDisposeHdl(h);
    return true;
  }

 private:
  CSlideShowPrefs* m_prefs;
};

class CEffectDialog : public CUI_Dialog {
 public:
  explicit CEffectDialog(CSlideShowPrefs* prefs)
      : CUI_Dialog(applicationCommander(), "Dlg SlideShow Effect", applicationResourceModule()), m_prefs(prefs) {}
  void InitDialog() override {
    checkOne(*this, kItemFirstEffect, kItemFirstEffect + kEffectItems - 1,
             kItemFirstEffect + static_cast<long>(m_prefs->customEffect()));
  }
  void ListenForMessage(const CP_Message& message) override {
    const long id = MessageItemID(message);
    if (message.code == kCP_MsgClicked && id >= kItemFirstEffect && id < kItemFirstEffect + kEffectItems)
      checkOne(*this, kItemFirstEffect, kItemFirstEffect + kEffectItems - 1, id);
    CUI_Dialog::ListenForMessage(message);
  }
  bool ExitDialog(bool accepted) override {
    if (!accepted) return true;
    long chosen = 0;
    for (long k = 0; k < kEffectCount; ++k)
      if (GetCheckValue(kItemFirstEffect + k)) chosen = k;
    const std::string pack = writeEffectPack(static_cast<SlideShowEffectKind>(chosen));
    Handle h = ummNewHdlFromPtr(pack.data(), pack.size());
    if (!h) return false;
    m_prefs->setEffectSettings(h);
    ommDisposeHdl(h);
    return true;
  }

 private:
  CSlideShowPrefs* m_prefs;
};

std::function<void(CUI_Dialog&)>& openedHook() {
  static std::function<void(CUI_Dialog&)> hook;
  return hook;
}

long runModal(CUI_Dialog& dialog) {
  if (!dialog.CreateDialogUI()) return 0;
  if (openedHook()) openedHook()(dialog);
  return dialog.DoModalDialog() == 1 ? 1 : 0;
}

}  // namespace

bool fillFieldLists(CCatalogView* catalogView, std::vector<fieldRec>* soundFields, std::vector<fieldRec>* captionFields) {
  soundFields->clear();
  captionFields->clear();
  CSuperCollection* collection = catalogView ? catalogView->getCollection() : nullptr;
  if (!collection) return false;
  auto insert = [](std::vector<fieldRec>* list, fieldRec r) {
    for (const fieldRec& e : *list)
      if (std::memcmp(&e.uid, &r.uid, 16) == 0) return;  // a field that two catalogs share is listed once
    auto at = std::find_if(list->begin(), list->end(), [&](const fieldRec& e) { return e.name > r.name; });
    list->insert(at, std::move(r));
  };
  for (long i = 0; i < collection->countCatalogs(); ++i) {
    CCatalogCollection* cc = collection->getIndCatalog(i);
    qcore::Catalog* c = cc ? cc->getCatalog() : nullptr;
    if (!c) return false;
    for (const qcore::FieldDef* f : c->fields().list(qcore::TableKind::Records)) {
      fieldRec r{f->uid, 0, f->name(0), static_cast<long>(f->type)};
      switch (f->type) {
        case FieldType::Text: case FieldType::Boolean: case FieldType::Integer: case FieldType::Real:
        case FieldType::Date: case FieldType::StringList:
          insert(captionFields, std::move(r));
          break;
        case FieldType::Sound: insert(soundFields, std::move(r)); break;
        default: break;
      }
    }
  }
  return true;
}

long findFieldRecByUid(const GUID& uid, const std::vector<fieldRec>& list, fieldRec* out) {
  for (size_t i = 0; i < list.size(); ++i)
    if (std::memcmp(&list[i].uid, &uid, 16) == 0) {
      if (out) *out = list[i];
      return static_cast<long>(i) + 1;
    }
  return 0;
}

void setSlideShowDialogOpenedHook(std::function<void(CUI_Dialog& dialog)> hook) { openedHook() = std::move(hook); }

long runSlideShowProperties(CP_M_Commander* super, CSlideShowPrefs* prefs, CCatalogView* catalogView) {
  if (!prefs) return 0;
  CSlideShowProperties dialog(super, prefs, catalogView);
  return runModal(dialog);
}

long runCompressionSettingsDialog(CSlideShowPrefs* prefs) {
  CCompressionDialog dialog(prefs);
  return runModal(dialog);
}

long runEffectSettingsDialog(CSlideShowPrefs* prefs) {
  CEffectDialog dialog(prefs);
  return runModal(dialog);
}

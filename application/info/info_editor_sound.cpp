/*
 * Plays, records and deletes the sound of a single shown record, and runs the modal dialog that is
 * up while recording. load copies the record's value into the audio field, the button handlers
 * change that copy and mark the row as changed, and write stores or deletes the value when the row
 * is saved. m_hasSound says whether the copy holds a sound, m_playing whether playback was started
 * and not yet ended. The row's idle events call idle, which finds the end of playback and puts
 * play back in the place of stop.
 */
#include "application/info/info_editor_sound.h"

#include <cstdint>
#include <new>

#include "application/base/start_state.h"
#include "application/catalog/catalog_view.h"
#include "application/info/info_contents.h"
#include "application/info/info_item.h"
#include "application/info/info_window.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/pack.h"
#include "platform/orvik/widgets/wdg_controls.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/super_collection.h"

namespace {

constexpr long kErrNoMedia = 36016;
// The sound row's pictures: record, play (and its disabled form), stop (and
// its disabled form), delete.
constexpr long kPictRecord = 503, kPictPlay = 502, kPictPlayOff = 504, kPictStop = 501, kPictStopOff = 505,
               kPictDelete = 506;
constexpr long kSoundButtonSide = 20;

// The recording settings and their defaults.
struct SoundSettings {
  uint32_t compression = 0x51636C70;  // 'Qclp'
  // A 16.16 fixed-point number: recordSound passes on the upper half, 0x2B77 = 11127, and drops
  // the fraction.
  uint32_t rate = 0x2B7745D1;         // 11127.27 Hz
  int16_t sampleSize = 16;
  int16_t channels = 1;
};

}  // namespace

CRecordSoundDialog::CRecordSoundDialog(CInfoItem* row)
    : CUI_Dialog(row, "Dlg RecordSound", getApplicationHost() ? getApplicationHost()->getResourceModule() : nullptr),
      m_row(row) {
  StartIdling();
}

void CRecordSoundDialog::OnIdleSelf(CP_Event*) {
  // The source ended by itself: the recording stays.
  if (IsRunning() && !m_row->audioField().isBusy()) EndDialog(1);
}

long runRecordSoundDialog(CInfoItem* row) {
  CRecordSoundDialog dialog(row);
  // The 0 differs from the keep result 1, so recordSound cancels the recording when the dialog
  // cannot be created.
  if (!dialog.CreateDialogUI()) return 0;
  return dialog.DoModalDialog();
}

namespace {

bool mediaReady() {
  CApplicationHost* host = getApplicationHost();
  if (host && host->mediaAvailable()) return true;
  // The report says why; the caller goes on only when it answers so.
  return uerNoModuleErr_func(kErrNoMedia, getStringsResourceName(), nullptr, 0, 0, getProductName(), "InfoItem",
                             __LINE__) != 0;
}

CQuorvelSession* sessionOf(CCatalogView* window) {
  // A null at any step gives null. Recording then uses the default settings, and the play-first
  // flag keeps its value.
  return window && window->getCollection() ? window->getCollection()->peekQuorvelSession() : nullptr;
}

}  // namespace

// Returns 0 only when there is no memory for the value. Several records, a missing field or a
// failed read return 1 and leave the row without a sound.
long CInfoSoundEditor::load(long reread) {
  // Playback must end first, as the next lines empty the audio field it plays from.
  stopSound();
  m_hasSound = false;
  m_audio.setData(nullptr, 0);
  const std::vector<tInfoItemRec>& records = m_row->contents()->records();
  if (records.size() != 1) return 1;
  const tInfoItemRec& entry = records.front();
  const CColumnFieldEntry* field = m_row->contents()->fieldLayout().getIndFieldEntryByCatalogID(
      m_row->contents()->fieldLayout().findColumn(m_row->fieldUID()), entry.catalogId);
  if (!field || !entry.information) return 1;
  LONG has = 0;
  ULONGLONG size = 0;
  if (SUCCEEDED(entry.information->HasValue(field->catalogUid, &has)) && has &&
      SUCCEEDED(entry.information->GetDataSize(field->catalogUid, &size)) && size > 0 && size <= SIZE_MAX) {
    std::vector<uint8_t> block;
    try {
      block.resize(static_cast<size_t>(size));
    } catch (const std::bad_alloc&) {
      return 0;
    }
    m_hasSound = SUCCEEDED(entry.information->GetData(field->catalogUid, block.data(), size)) &&
                 m_audio.setData(block.data(), block.size()) && m_audio.hasData();
  }
  // A plain reload, such as the one revert makes, passes 0 and leaves the flag as it stands.
  if (reread) readPlayFirstAudioPref(m_row->window(), 1);
  // The flag is used up by the attempt to play. While another row is playing it stays set and
  // nothing starts.
  if (m_hasSound && m_playFirst && !m_row->contents()->isAnyRowPlaying()) {
    m_playFirst = false;
    playSound();
  }
  return 1;
}

// Chooses the preference to read: 2 when isRecord is 0 or the contents are not record information,
// 0 when a CInfoWindow is among the row's super views, otherwise 1.
void CInfoSoundEditor::readPlayFirstAudioPref(CCatalogView* window, long isRecord) {
  CQuorvelSession* session = sessionOf(window);
  if (!session || !session->getPreferences()) return;
  long kind = 1;
  if (!isRecord || !m_row->contents()->isRecordInformation()) {
    kind = 2;
  } else {
    for (CP_Pane* p = m_row->GetSuperView(); p; p = p->GetSuperView())
      if (dynamic_cast<CInfoWindow*>(p)) kind = 0;
  }
  m_playFirst = session->getPreferences()->getModulePreferences()->getPlayFirstAudioField(kind) != 0;
}

void CInfoSoundEditor::updateSoundButtons() {
  // build succeeds only with all four buttons, so this one test stands for the others.
  if (!m_record) return;
  const bool writable = !m_row->isReadOnly();
  if (writable) m_record->Enable();
  else m_record->Disable();
  if (m_hasSound) m_play->Enable();
  else m_play->Disable();
  if (writable && m_hasSound) m_delete->Enable();
  else m_delete->Disable();
  m_play->SetValue(m_hasSound ? 0 : 1);  // the disabled picture while there is none
  m_stop->Disable();
  // Stop lies in the same place as play, so play must not be shown again while a sound is playing.
  if (m_row->IsVisible() && !m_playing) {
    m_play->Show();
    m_delete->Show();
    m_stop->Hide();
    m_record->DoRefresh();
    m_play->DoRefresh();
    m_delete->DoRefresh();
  }
}

void CInfoSoundEditor::playSound() {
  if (!m_hasSound || m_playing) return;
  if (!mediaReady()) return;
  if (!m_audio.startPlaying()) return;
  // Set only after a successful start, so a failed one leaves the flag and the buttons as they
  // were.
  m_playing = true;
  m_play->Hide();
  m_stop->Show();
  m_stop->Enable();
  m_stop->SetValue(0);
  // Idling drives the check for the end of the sound; without it the stop button would stay.
  m_row->StartIdling();
}

// Leaves the buttons alone: the row is still idling, and the next idle sees the cleared flag and
// swaps them.
void CInfoSoundEditor::stopSound() {
  if (!m_playing) return;
  m_audio.stopPlaying();
  m_playing = false;
}

bool CInfoSoundEditor::idle() {
  if (m_playing && m_audio.isBusy()) return true;
  m_playing = false;
  if (m_stop) {
    m_stop->Hide();
    m_stop->Disable();
  }
  if (m_play) {
    m_play->Show();
    m_play->DoRefresh();
  }
  return false;
}

void CInfoSoundEditor::recordSound() {
  if (!m_record || m_row->isReadOnly()) return;
  if (!mediaReady()) return;
  SoundSettings settings;
  if (CQuorvelSession* session = sessionOf(m_row->window()); session && session->getPreferences()) {
    CPack pack;
    // A failed read ends the attempt, while a key missing from the pack keeps its default.
    if (!session->getPreferences()->getModulePreferences()->getAudioFieldSettings(
            m_row->contents()->isRecordInformation() ? 0 : 2, &pack))
      return;
    int32_t v = 0;
    if (pack.getInt32(fourCC("Comp"), v)) settings.compression = static_cast<uint32_t>(v);
    if (pack.getInt32(fourCC("SplR"), v)) settings.rate = static_cast<uint32_t>(v);
    if (pack.getInt32(fourCC("SplS"), v)) settings.sampleSize = static_cast<int16_t>(v);
    if (pack.getInt32(fourCC("ChCt"), v)) settings.channels = static_cast<int16_t>(v);
  }
  stopSound();
  // The sound the row had stays until the new one is kept.
  if (!m_audio.startRecording(settings.compression, settings.rate >> 16, settings.sampleSize, settings.channels)) {
    updateSoundButtons();
    return;
  }
  // With a result other than 1 the recording is cancelled and m_hasSound keeps its value.
  if (runRecordSoundDialog(m_row) == 1) {
    m_hasSound = m_audio.stop() && m_audio.hasData();
    if (m_hasSound) m_row->markChanged();
  } else {
    m_audio.cancelRecording();
  }
  updateSoundButtons();
  CP_M_Commander::SwitchTarget(m_row);
}

void CInfoSoundEditor::deleteSound() {
  if (!m_record || m_row->isReadOnly() || !m_hasSound) return;
  // An edit like any other: the save deletes the value, revert brings it back.
  stopSound();
  m_audio.setData(nullptr, 0);
  m_hasSound = false;
  m_row->markChanged();
  updateSoundButtons();
}

bool CInfoSoundEditor::build(const CP_Rect& value) {
  auto button = [&](long index, long picture) {
    // Side 20 and gap 4 put the buttons 0, 24 and 48 to the right of value.left.
    const long left = value.left + index * (kSoundButtonSide + 4);
    auto* b = new (std::nothrow) CP_PictureButton(m_row, CP_Rect(value.top, left, value.top + kSoundButtonSide,
                                                                 left + kSoundButtonSide), picture);
    if (b) b->AddListener(m_row);
    return b;
  };
  m_record = button(0, kPictRecord);
  m_play = button(1, kPictPlay);
  m_stop = button(1, kPictStop);  // in the place of play
  m_delete = button(2, kPictDelete);
  if (!m_record || !m_play || !m_stop || !m_delete) return false;
  // The "on" picture is the disabled look: updateSoundButtons sets value 1 on play when there is
  // no sound.
  m_play->SetPictureID_On(kPictPlayOff);
  m_stop->SetPictureID_On(kPictStopOff);
  m_stop->Hide();
  return true;
}

void CInfoSoundEditor::revert() {
  // A recorded or deleted sound goes back to the record's.
  load(0);
  updateSoundButtons();
}

long CInfoSoundEditor::write(const tInfoItemRec& entry, const GUID& uid, long) {
  qcore::IAssetInformation* info = entry.information.get();
  // A deleted sound is deleted on save, a recorded one written whole.
  if (!m_hasSound) return SUCCEEDED(info->DeleteValue(uid));
  const void* data = m_audio.lockData();
  // The result is kept so that the data is unlocked after a failure too.
  const HRESULT hr = info->SetBinary(uid, data, m_audio.getDataSize());
  m_audio.unlockData();
  return SUCCEEDED(hr);
}

bool CInfoSoundEditor::listen(const CP_Message& message) {
  if (!m_record || message.code != kCP_MsgClicked) return false;
  // The click counts as handled whether or not the action succeeded, so the row looks at it no
  // further.
  if (message.sender == m_record) return recordSound(), true;
  if (message.sender == m_play) return playSound(), true;
  if (message.sender == m_stop) return stopSound(), true;
  if (message.sender == m_delete) return deleteSound(), true;
  return false;
}

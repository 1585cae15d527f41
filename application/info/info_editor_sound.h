#pragma once
// CInfoSoundEditor: the editor of a sound row (value type 8) - record, play
// (its place taken by stop while it plays) and delete buttons over the
// row's sound. Recording and deleting are edits the save writes; reverting
// loads the record's sound again.

#include "application/info/info_editor.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/qcore/audio_field.h"

class CCatalogView;
class CP_PictureButton;

// The dialog that shows while a sound row records ("Dlg RecordSound"):
// item 1 keeps the recording, item 2 drops it; a source that ends by itself
// ends the dialog as item 1 does.
class CRecordSoundDialog : public CUI_Dialog {
 public:
  explicit CRecordSoundDialog(CInfoItem* row);
  void OnIdleSelf(CP_Event* event) override;

 private:
  CInfoItem* m_row;
};

// Runs the recording dialog of `row`; the item that ended it (0 when it could
// not be shown).
long runRecordSoundDialog(CInfoItem* row);

class CInfoSoundEditor final : public CInfoEditor {
 public:
  explicit CInfoSoundEditor(CInfoItem* row) : CInfoEditor(row) {}
  ~CInfoSoundEditor() override = default;

  bool build(const CP_Rect& value) override;
  long load(long reread) override;
  void show() override { updateSoundButtons(); }
  void revert() override;
  long write(const tInfoItemRec& entry, const GUID& uid, long mode) override;
  bool listen(const CP_Message& message) override;
  void rowShown() override { updateSoundButtons(); }
  void rowHidden() override { stopSound(); }
  bool idle() override;
  bool canFocus() const override { return m_record != nullptr; }

  void recordSound();
  void playSound();
  void stopSound();
  void deleteSound();
  void updateSoundButtons();
  void readPlayFirstAudioPref(CCatalogView* window, long isRecord);
  bool hasSound() const { return m_hasSound; }
  bool isPlaying() const { return m_playing; }
  CAudioField& audioField() { return m_audio; }
  CP_PictureButton* recordButton() const { return m_record; }
  CP_PictureButton* playButton() const { return m_play; }
  CP_PictureButton* stopButton() const { return m_stop; }
  CP_PictureButton* deleteButton() const { return m_delete; }

 private:
  CAudioField m_audio;
  bool m_hasSound = false;
  bool m_playing = false;
  bool m_playFirst = false;
  CP_PictureButton* m_record = nullptr;
  CP_PictureButton* m_play = nullptr;
  CP_PictureButton* m_stop = nullptr;
  CP_PictureButton* m_delete = nullptr;
};

#pragma once
// TForm1: the editor window. The user loads the save file, picks a save slot
// and a character tab, edits seven statistics and writes the file back, with
// a backup copy made before the write.
//
// The window keeps one shown record: the slot and tab whose values the edit
// boxes hold. Switching slot or tab first stores the boxes into the shown
// record of the in-memory image, then fills them from the chosen record.
// Nothing reaches the disk until the write button; what was typed or stored
// and not yet written is never thrown away without asking.
//
// While a file is loaded the window follows it on disk: when the game (or
// anything else) saves it, the window reads it again at once where nothing
// is left unsaved, and otherwise says in the status bar what the other
// program changed of what the player changed too. The backup history of the
// file is a button away, and any copy in it can be taken back as unsaved
// edits.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "forms/dialogs.h"
#include "forms/filewatcher.h"
#include "forms/forms.h"
#include "savecore/qorbkup.h"
#include "savecore/qorfileio.h"
#include "savecore/savehistory.h"
#include "savecore/savelayout.h"
#include "savecore/savetransaction.h"

class TForm1 : public TForm {
public:
  explicit TForm1(TComponent* Owner);
  const char* ClassName() const override { return "TForm1"; }

  // The controls and components of the layout (Unit1.dfm).
  TRadioGroup* RadioGroup1;
  TPanel* Panel1;
  TTabControl* TabControl1;
  TLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7;
  TEdit *Edit1, *Edit2, *Edit3, *Edit4, *Edit5, *Edit6, *Edit7;
  TButton *Button1, *Button2, *Button3, *Button4, *Button5, *Button6, *Button7;
  TStatusBar* StatusBar1;
  TOpenDialog* OpenDialog1;
  TQorBackUpFile* QorBackUpFile1;
  TQorFileDump* QorFileDump1;
  // Tells when the loaded file changed on disk.
  TFileWatcher* FileWatcher1;
  // The write: lock, check against the file on disk, backup, save, history.
  TSaveTransaction* SaveTransaction;

  // Event handlers, bound by name in the layout.
  void FormCreate(TObject* Sender);
  void Button1Click(TObject* Sender);
  void Button2Click(TObject* Sender);
  void Button3Click(TObject* Sender);
  void Button4Click(TObject* Sender);
  void Button5Click(TObject* Sender);
  void Button6Click(TObject* Sender);
  void Button7Click(TObject* Sender);
  void FileWatcher1Change(TObject* Sender);
  void RadioGroup1Click(TObject* Sender);
  void TabControl1Change(TObject* Sender);
  void Edit1Exit(TObject* Sender);
  void Edit2Exit(TObject* Sender);
  void EditChange(TObject* Sender);
  void FormCloseQuery(TObject* Sender, bool& CanClose);
  void FormClose(TObject* Sender, TCloseAction& Action);
  void FormDropFiles(TObject* Sender, const std::vector<AnsiString>& FileNames);

  // Loads FileName into the editor, after asking what to do with unsaved
  // edits when there are some. Every way of opening a file goes through
  // here or OpenHandedFile: the dialog, the command line, a drop.
  void OpenSaveFile(const AnsiString& FileName);
  // The same for a file handed over by a later start of the program: the
  // question about unsaved edits says where the file came from.
  void OpenHandedFile(const AnsiString& FileName);
  // Files given at once (dropped, or on the command line): one is opened,
  // several are refused with OneFileOnly.
  void OpenSaveFiles(const std::vector<AnsiString>& FileNames);
  static constexpr const char* OneFileOnly = "開くファイルは一つだけにして下さい。";
  // Why the program cannot keep its private run folder (the single-instance
  // check and the hand-over are then off, and writes go without their
  // lock); the status bar says so until a file is loaded.
  void ShowRunFolderProblem(const AnsiString& Problem);
  // Whether the image or a box holds what the file does not: a value typed
  // or stored since the last load or write.
  bool HasUnsavedEdits();

private:
  // Fills the edit boxes from the record of (Slot, Tab) and makes it the
  // shown record; does nothing when there is no such record.
  void ShowRecord(int32_t slot, int32_t tab);
  // Writes the edit boxes into the record of (Slot, Tab), field by field;
  // a text that is not an integer raises EConvertError at its field.
  void StoreRecord(int32_t slot, int32_t tab);
  // The value of field Index in the shown record of the image, or nothing
  // while no record is shown.
  std::optional<int32_t> ShownValue(std::size_t index);
  // The check of field Index's box: a value typed there that is no integer
  // or lies outside the field's range is refused with its message, and the
  // box gets the record's value back. False when it refused.
  bool AcceptBox(std::size_t index);
  // AcceptBox for every box while a record is shown.
  bool BoxesAccepted();
  void CheckRange(TEdit& edit);
  void StartEditing();
  // The load itself, without the question.
  void LoadSaveFile(const AnsiString& fileName);
  // Writes the image, with the boxes stored into the shown record, over the
  // loaded file after making its backup; true when the file was written.
  // When the file on disk changed since the load, asks first.
  bool WriteSave();
  // The question about a file that another program changed since the load.
  TOutsideChange AskAboutOutsideChange();
  // The question about a save that was deleted or moved away since the
  // load: true to make it anew from the window's content.
  bool AskAboutGoneSave();
  // Before something that throws unsaved edits away (Before says what, as
  // "... 前に"): asks whether to write them first, throw them away or not go
  // on. True to go on; without unsaved edits, at once.
  bool MayDiscardEdits(const AnsiString& before);
  // Before a write that lengthens a file shorter than a save file (another
  // kind of file, perhaps): asks whether to write. True to go on; at once
  // for a file of a save file's length, or a write that lengthens nothing.
  bool MayLengthenShortFile();
  // Shows in the status bar the file a write goes to, with what the player
  // should know about it.
  void UpdateStatus();
  // The status bar's warning after a write that happened without its
  // history copy or without the lock.
  void NoteWriteWarnings();
  // From now on the file on disk is the one the image was loaded from or
  // written to: what the watcher compares later changes with.
  void FollowFile();
  // The statistics as the window shows them: the image's, with the boxes
  // of the shown record as they hold them (where they hold a number).
  savehistory::TStatisticBytes ShownStatistics();
  // The statistics the player changed (typed, or stored into the image)
  // that Disk, a newer content of the file, changes too, named for the
  // status bar.
  AnsiString ChangedByBoth(const std::vector<uint8_t>& disk);
  // Puts the content of a copy in the backup history into the image.
  void RestoreCopy(const THistoryEntry& copy);

  // The edit box of each entry of savelayout::Fields.
  std::array<TEdit*, savelayout::Fields.size()> FFieldEdits{};
  int32_t FShownTab = 0;
  int32_t FShownSlot = -1;
  // What the status bar shows instead of the file's name while the last
  // write's history copy failed, or the program has no run folder.
  AnsiString FWarning;
  // What the status bar says of the last thing that happened to the file
  // since the load: a write (when, and the backup's name), a change on
  // disk, a copy taken back from the history.
  AnsiString FNote;
  // The exit button asked already; the close that follows asks nothing.
  bool FExitConfirmed = false;
};

extern TForm1* Form1;

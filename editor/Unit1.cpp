#include "editor/Unit1.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <map>
#include <memory>
#include <new>
#include <set>

#include "about/Aboutman.h"
#include "classes/file.h"
#include "components/dialogfolder.h"
#include "components/placement.h"
#include "editor/Historyman.h"
#include "embedded/unit1_layout.h"
#include "forms/layout.h"
#include "rtl/pathsplit.h"
#include "savecore/backuphistory.h"

TForm1* Form1 = nullptr;

namespace {

void RegisterComponentClasses() {
  static const bool registered = [] {
    RegisterLayoutClass<TQorBackUpFile>("TQorBackUpFile");
    RegisterLayoutClass<TQorFileDump>("TQorFileDump");
    return true;
  }();
  (void)registered;
}

const THandlerTable& Handlers() {
  static const THandlerTable table = [] {
    THandlerTable t;
    t.Notify("FormCreate", &TForm1::FormCreate)
        .Notify("Button1Click", &TForm1::Button1Click)
        .Notify("Button2Click", &TForm1::Button2Click)
        .Notify("Button3Click", &TForm1::Button3Click)
        .Notify("Button4Click", &TForm1::Button4Click)
        .Notify("Button5Click", &TForm1::Button5Click)
        .Notify("Button6Click", &TForm1::Button6Click)
        .Notify("Button7Click", &TForm1::Button7Click)
        .Notify("FileWatcher1Change", &TForm1::FileWatcher1Change)
        .Notify("RadioGroup1Click", &TForm1::RadioGroup1Click)
        .Notify("TabControl1Change", &TForm1::TabControl1Change)
        .Notify("Edit1Exit", &TForm1::Edit1Exit)
        .Notify("Edit2Exit", &TForm1::Edit2Exit)
        .Notify("EditChange", &TForm1::EditChange)
        .CloseQuery("FormCloseQuery", &TForm1::FormCloseQuery)
        .Close("FormClose", &TForm1::FormClose)
        .DropFiles("FormDropFiles", &TForm1::FormDropFiles);
    return t;
  }();
  return table;
}

// The status bar's marks go before the file name, so that a long path is
// what the panel cuts, never what the player must see.
constexpr const char* UnsavedMark = "＊未書き込み　";

// A file too short to hold every record (another kind of file, perhaps):
// a write lengthens it up to a value stored beyond its end.
AnsiString ShortFileMark(int64_t size) {
  if (size > savelayout::LastFieldByte) return "";
  return "短いファイル（" + IntToStr(size) + " バイト）　";
}

// The time of day now, "15:30:12", for what the status bar says happened.
AnsiString ClockNow() {
  const std::time_t now = std::time(nullptr);
  char clock[16] = "";
  if (const std::tm* local = std::localtime(&now)) std::strftime(clock, sizeof clock, "%H:%M:%S", local);
  return clock;
}

// What the status bar says after a write: when, and the backup's name.
AnsiString WrittenNote(const AnsiString& backUpName) {
  // A save made anew has no backup of its own.
  if (backUpName.IsEmpty()) return ClockNow() + " に書き込みました（新しいファイル） ";
  const TPathParts backUp = SplitPath(Trim(backUpName), TPathLimits::None);
  return ClockNow() + " に書き込みました（バックアップ: " + backUp.Name + backUp.Ext + "） ";
}

// "３ ザンベルク Ａｔｔ": a statistic as the player finds it in the window.
AnsiString StatisticPlace(int slot, int tab, std::size_t field) {
  static const char* const slots[] = {"１", "２", "３", "４", "５", "６", "７", "８"};
  return AnsiString(slots[slot]) + " " + savelayout::TabCaptions[static_cast<std::size_t>(tab)] + " " +
         savelayout::Fields[field].Label;
}

// At most this many statistics are named in the status bar; the rest are
// counted.
constexpr std::size_t NamedStatistics = 2;

// The help file lies beside the program, named after it. An installed
// program keeps only programs in its folder, and its help in the folder
// that the build names from there (SAVEEDIT_HELP_FROM_PROGRAM,
// "../share/saveedit" for bin/), which is taken when no help file lies
// beside the program. Without either the path beside the program stands, so
// that the viewer names it as missing. Each leading ".." takes the folder
// above, so that the path shown has none; the path is never cut, so that a
// program deep in a folder tree still finds its help.
AnsiString HelpFileFor(const AnsiString& exeName) {
  const TPathParts parts = SplitPath(exeName, TPathLimits::None);
  const AnsiString fileName = parts.Name + ".HLP";
  const AnsiString beside = parts.Drive + parts.Dir + fileName;
  AnsiString relative = SAVEEDIT_HELP_FROM_PROGRAM;
  if (relative.IsEmpty() || parts.Dir.Length() < 2 || FileExists(beside)) return beside;
  AnsiString dir = parts.Dir;
  // The folder's own separator, never a trail byte.
  const AnsiString separator = dir.SubString(dir.Length(), 1);
  while (relative.SubString(1, 3) == "../" && dir.Length() >= 2) {
    // The folder above: this one without its last separator, split once more.
    dir = SplitPath(parts.Drive + dir.SubString(1, dir.Length() - 1), TPathLimits::None).Dir;
    relative = relative.SubString(4, relative.Length() - 3);
  }
  if (relative == "..") relative = "";
  const AnsiString installed = parts.Drive + dir + relative + (relative.IsEmpty() ? "" : separator) + fileName;
  return FileExists(installed) ? installed : beside;
}

}  // namespace

TForm1::TForm1(TComponent* Owner) : TForm(Owner) {
  RegisterComponentClasses();
  ReadLayout(unit1_layout("Unit1.dfm"), "Unit1.dfm", Handlers());
  RadioGroup1 = Find<TRadioGroup>("RadioGroup1");
  Panel1 = Find<TPanel>("Panel1");
  TabControl1 = Find<TTabControl>("TabControl1");
  Label1 = Find<TLabel>("Label1");
  Label2 = Find<TLabel>("Label2");
  Label3 = Find<TLabel>("Label3");
  Label4 = Find<TLabel>("Label4");
  Label5 = Find<TLabel>("Label5");
  Label6 = Find<TLabel>("Label6");
  Label7 = Find<TLabel>("Label7");
  Edit1 = Find<TEdit>("Edit1");
  Edit2 = Find<TEdit>("Edit2");
  Edit3 = Find<TEdit>("Edit3");
  Edit4 = Find<TEdit>("Edit4");
  Edit5 = Find<TEdit>("Edit5");
  Edit6 = Find<TEdit>("Edit6");
  Edit7 = Find<TEdit>("Edit7");
  Button1 = Find<TButton>("Button1");
  Button2 = Find<TButton>("Button2");
  Button3 = Find<TButton>("Button3");
  Button4 = Find<TButton>("Button4");
  Button5 = Find<TButton>("Button5");
  Button6 = Find<TButton>("Button6");
  Button7 = Find<TButton>("Button7");
  StatusBar1 = Find<TStatusBar>("StatusBar1");
  OpenDialog1 = Find<TOpenDialog>("OpenDialog1");
  QorBackUpFile1 = Find<TQorBackUpFile>("QorBackUpFile1");
  QorFileDump1 = Find<TQorFileDump>("QorFileDump1");
  FileWatcher1 = Find<TFileWatcher>("FileWatcher1");
  SaveTransaction = new TSaveTransaction(this);
  SaveTransaction->SetImage(QorFileDump1);
  SaveTransaction->SetBackUp(QorBackUpFile1);
  SaveTransaction->OnOutsideChange = [this](TObject*) { return AskAboutOutsideChange(); };
  SaveTransaction->OnSaveGone = [this](TObject*) { return AskAboutGoneSave(); };
  for (std::size_t i = 0; i < savelayout::Fields.size(); ++i)
    FFieldEdits[i] = Find<TEdit>(savelayout::Fields[i].EditName);

  if (Application) Application->SetHelpFile(HelpFileFor(Application->ExeName()));
}

void TForm1::ShowRecord(int32_t slot, int32_t tab) {
  const auto offset = savelayout::RecordOffset(slot, tab);
  if (!offset) return;
  QorFileDump1->SetOffset(*offset);
  for (std::size_t i = 0; i < savelayout::Fields.size(); ++i)
    FFieldEdits[i]->SetText(IntToStr(QorFileDump1->ReadInt8(savelayout::Fields[i].Position)));
  FShownSlot = slot;
  FShownTab = tab;
  UpdateStatus();
}

void TForm1::StoreRecord(int32_t slot, int32_t tab) {
  const auto offset = savelayout::RecordOffset(slot, tab);
  if (!offset) return;
  QorFileDump1->SetOffset(*offset);
  for (std::size_t i = 0; i < savelayout::Fields.size(); ++i)
    QorFileDump1->WriteInt8(TypedStrToInt(Trim(FFieldEdits[i]->Text())), savelayout::Fields[i].Position);
  UpdateStatus();
}

std::optional<int32_t> TForm1::ShownValue(std::size_t index) {
  const auto offset = savelayout::RecordOffset(FShownSlot, FShownTab);
  if (!offset || !TabControl1->Visible()) return std::nullopt;
  QorFileDump1->SetOffset(*offset);
  return QorFileDump1->ReadInt8(savelayout::Fields[index].Position);
}

bool TForm1::HasUnsavedEdits() {
  if (QorFileDump1->FileName().IsEmpty()) return false;  // nothing loaded, nothing to lose
  // A record beyond the end of a short file shows zeros and is stored as
  // such when the player moves on: that lengthens the image, but loses
  // nothing when it is not written.
  for (const auto& change : QorFileDump1->Changes())
    if (change.Loaded || change.Now != 0) return true;
  for (std::size_t i = 0; i < savelayout::Fields.size(); ++i) {
    const std::optional<int32_t> shown = ShownValue(i);
    if (!shown) return false;
    try {
      if (TypedStrToInt(Trim(FFieldEdits[i]->Text())) != *shown) return true;
    } catch (const EConvertError&) {
      return true;
    }
  }
  return false;
}

void TForm1::UpdateStatus() {
  const AnsiString& file = QorFileDump1->FileName();
  AnsiString text = HasUnsavedEdits() ? AnsiString(UnsavedMark) : AnsiString();
  if (!FWarning.IsEmpty()) text += FWarning;
  else if (!file.IsEmpty()) text += FNote + ShortFileMark(QorFileDump1->LoadedSize()) + file;
  StatusBar1->Panels()->Items(0)->SetText(text);
}

bool TForm1::MayDiscardEdits(const AnsiString& before) {
  if (!HasUnsavedEdits()) return true;
  enum { Write, DoNotWrite, Cancel };
  TQuestion question;
  question.Caption = "書き込みの確認";
  question.Text = "ファイル \"" + QorFileDump1->FileName() + "\" に、まだ書き込んでいない変更があります。\n" + before +
                  "、変更を書き込みますか？\n「書き込まない」を選ぶと、変更は失われます。";
  question.Buttons = {"書き込む", "書き込まない", "キャンセル"};
  question.DefaultButton = Write;
  question.CancelButton = Cancel;
  switch (AskQuestion(question)) {
    case Write: return WriteSave();
    case DoNotWrite: return true;
    default: return false;
  }
}

bool TForm1::MayLengthenShortFile() {
  const int64_t loaded = QorFileDump1->LoadedSize(), now = QorFileDump1->ImageSize();
  if (QorFileDump1->FileName().IsEmpty() || loaded > savelayout::LastFieldByte || now <= loaded) return true;
  enum { Write, Cancel };
  TQuestion question;
  question.Caption = "短いファイルへの書き込み";
  question.Icon = MB_ICONWARNING;
  question.Text = "ファイル \"" + QorFileDump1->FileName() + "\" は " + IntToStr(loaded) + " バイトで、セーブデータ（" +
                  IntToStr(savelayout::LastFieldByte + 1) + " バイト）より短いファイルです。\n書き込むと、" +
                  IntToStr(now) + " バイトのファイルになります。\nセーブデータでないファイルなら、書き込まないで下さい。";
  question.Buttons = {"書き込む", "キャンセル"};
  // A file that is no save (another file dropped by mistake) is never
  // rewritten by a key pressed in passing.
  question.DefaultButton = Cancel;
  question.CancelButton = Cancel;
  return AskQuestion(question) == Write;
}

void TForm1::StartEditing() {
  TabControl1->Show();
  Button2->SetEnabled(true);
  Button3->SetEnabled(true);
}

void TForm1::FormCreate(TObject*) {
  RestoreFormPlacement(*this, "UNIT1");
  TabControl1->Hide();
  Button2->SetEnabled(false);
  Button3->SetEnabled(false);
  Button7->SetEnabled(false);
  TabControl1->SetTabIndex(0);
  FShownTab = 0;
  FShownSlot = RadioGroup1->ItemIndex();
}

// Load. A cancelled dialog changes nothing.
void TForm1::Button1Click(TObject*) {
  const AnsiString chosen = OpenDialog1->FileName();
  OpenDialog1->SetFileName("");
  // Where the last file loaded lies, also in an earlier run (read only now:
  // a start does not wait for the store).
  if (OpenDialog1->InitialDir().IsEmpty()) OpenDialog1->SetInitialDir(RestoreDialogFolder("UNIT1"));
  const bool picked = OpenDialog1->Execute();
  const AnsiString name = OpenDialog1->FileName();
  OpenDialog1->SetFileName(chosen);
  if (picked) OpenSaveFile(name);
}

void TForm1::OpenSaveFile(const AnsiString& FileName) {
  if (MayDiscardEdits("ファイル \"" + FileName + "\" を読み込む前に")) LoadSaveFile(FileName);
}

void TForm1::OpenHandedFile(const AnsiString& FileName) {
  if (MayDiscardEdits("あとから起動されたプログラムから渡されたファイル \"" + FileName + "\" を読み込む前に"))
    LoadSaveFile(FileName);
}

void TForm1::LoadSaveFile(const AnsiString& FileName) {
  OpenDialog1->SetFileName(FileName);
  // The image keeps belonging to the file it was last loaded from, so that a
  // failed load never lets a later write put it over another file; the
  // status bar goes on naming that file.
  const AnsiString imageFile = QorFileDump1->FileName();
  QorFileDump1->SetFileName(FileName);
  if (!QorFileDump1->LoadFile()) {
    QorFileDump1->SetFileName(imageFile);
    ShowMessage(QorFileDump1->ErrMsg());
    return;
  }
  FWarning = "";
  FNote = "";
  FollowFile();
  Button7->SetEnabled(true);
  UpdateStatus();
  // The next dialog, in this run and the next, opens where this file lies.
  OpenDialog1->SetInitialDir(FolderOf(FileName));
  StoreDialogFolder("UNIT1", FileName);

  if (RadioGroup1->ItemIndex() < 0) {
    RadioGroup1->SetFocus();
    Panel1->SetCaption("セーブ番号を選択して下さい。");
    return;
  }
  StartEditing();
  ShowRecord(RadioGroup1->ItemIndex(), TabControl1->TabIndex());
}

void TForm1::OpenSaveFiles(const std::vector<AnsiString>& FileNames) {
  if (FileNames.empty()) return;
  if (FileNames.size() > 1) {
    ShowMessage(OneFileOnly);
    return;
  }
  OpenSaveFile(FileNames.front());
}

void TForm1::FormDropFiles(TObject*, const std::vector<AnsiString>& FileNames) { OpenSaveFiles(FileNames); }

void TForm1::RadioGroup1Click(TObject*) {
  if (OpenDialog1->FileName().IsEmpty() || RadioGroup1->ItemIndex() < 0) return;
  StartEditing();
  StoreRecord(FShownSlot, FShownTab);
  ShowRecord(RadioGroup1->ItemIndex(), TabControl1->TabIndex());
}

void TForm1::TabControl1Change(TObject*) {
  StoreRecord(FShownSlot, FShownTab);
  ShowRecord(RadioGroup1->ItemIndex(), TabControl1->TabIndex());
}

// Clear: the boxes show the image's values again.
void TForm1::Button2Click(TObject*) { ShowRecord(RadioGroup1->ItemIndex(), TabControl1->TabIndex()); }

// Write.
void TForm1::Button3Click(TObject*) { WriteSave(); }

bool TForm1::WriteSave() {
  // Only the box holding the focus can hold what was never checked (the
  // write may come from a question asked while the player was typing).
  if (!QorFileDump1->FileName().IsEmpty() && !BoxesAccepted()) return false;
  StoreRecord(FShownSlot, FShownTab);
  if (!MayLengthenShortFile()) return false;
  switch (SaveTransaction->Write()) {
    case TSaveTransaction::TResult::Written: break;
    case TSaveTransaction::TResult::Reloaded:
      // The newer file, as another program left it, with the player's
      // edits dropped as they chose.
      ShowRecord(FShownSlot, FShownTab);
      FNote = "";
      FollowFile();
      UpdateStatus();
      return false;
    case TSaveTransaction::TResult::Cancelled: return false;
    case TSaveTransaction::TResult::Failed:
      ShowMessage(SaveTransaction->ErrMsg());
      return false;
  }
  NoteWriteWarnings();
  FNote = WrittenNote(SaveTransaction->BackUpFileName());
  FollowFile();
  // A merge brought the other program's bytes into the image: the boxes
  // show the record as it is on disk now.
  if (SaveTransaction->Merged()) ShowRecord(FShownSlot, FShownTab);
  UpdateStatus();
  ShowMessage(SaveTransaction->Merged()
                  ? AnsiString("データを書き換えました。\n（ほかのプログラムが書き換えたファイルに、変更した値だけを書き込みました。）")
                  : AnsiString("データを書き換えました。"));
  return true;
}

TOutsideChange TForm1::AskAboutOutsideChange() {
  enum { Merge, Reload, Cancel };
  TQuestion question;
  question.Caption = "ファイルが書き換えられています";
  question.Icon = MB_ICONWARNING;
  question.Text = "ファイル \"" + QorFileDump1->FileName() +
                  "\" は、読み込んだ後にほかのプログラム（ゲームなど）に書き換えられています。\n"
                  "「重ねて書き込む」：このウィンドウで変更した値だけを、書き換えられたファイルに書き込みます。\n"
                  "「読み込み直す」：書き換えられたファイルを読み込み直します（このウィンドウでの変更は失われます）。\n"
                  "「キャンセル」：何もしません。";
  question.Buttons = {"重ねて書き込む", "読み込み直す", "キャンセル"};
  // The merge keeps both the other program's bytes and the player's values.
  question.DefaultButton = Merge;
  question.CancelButton = Cancel;
  switch (AskQuestion(question)) {
    case Merge: return TOutsideChange::Merge;
    case Reload: return TOutsideChange::Reload;
    default: return TOutsideChange::Cancel;
  }
}

bool TForm1::AskAboutGoneSave() {
  enum { Create, Cancel };
  TQuestion question;
  question.Caption = "ファイルがありません";
  question.Icon = MB_ICONWARNING;
  question.Text = "ファイル \"" + QorFileDump1->FileName() +
                  "\" は、読み込んだ後に削除されたか、別の場所に移されています。\n"
                  "「新しく作る」：このウィンドウの内容で、ファイルを新しく作ります。\n"
                  "「キャンセル」：何もしません。";
  question.Buttons = {"新しく作る", "キャンセル"};
  // Nothing is on disk to lose: making the file keeps the player's values.
  question.DefaultButton = Create;
  question.CancelButton = Cancel;
  return AskQuestion(question) == Create;
}

void TForm1::NoteWriteWarnings() {
  FWarning = "";
  if (const std::exception_ptr& error = SaveTransaction->HistoryError()) {
    // The system's short reason: the panel has room for little more.
    AnsiString reason = SaveTransaction->HistoryWarning();
    try {
      std::rethrow_exception(error);
    } catch (const EStreamError& e) {
      reason = "バックアップ履歴にコピーできませんでした。" + (e.ErrorCode() ? SysErrorMessage(e.ErrorCode()) : e.Message());
    } catch (...) {
    }
    FWarning = reason;
  } else if (!SaveTransaction->LockWarning().IsEmpty()) {
    FWarning = "ほかの書き込みとの排他なしで書き込みました。" + SaveTransaction->LockWarning();
  }
}

void TForm1::ShowRunFolderProblem(const AnsiString& Problem) {
  if (Problem.IsEmpty()) return;
  FWarning = Problem + "二重起動の確認とファイルの受け渡しは行いません。";
  UpdateStatus();
}

// Help.
void TForm1::Button4Click(TObject*) { Application->HelpContext(1); }

// About: a fresh box per use, owned by this window.
void TForm1::Button5Click(TObject*) {
  struct TForgetAboutBox {
    ~TForgetAboutBox() { frmAboutMan = nullptr; }
  } forget;
  std::unique_ptr<TfrmAboutMan> box(new TfrmAboutMan(this));
  frmAboutMan = box.get();
  box->ShowModal();
}

// Exit. With unsaved edits it asks what the close box asks (write them
// first, throw them away, or stay); without, whether to end the work. The
// close that follows asks nothing more.
void TForm1::Button6Click(TObject*) {
  if (HasUnsavedEdits()) {
    if (!MayDiscardEdits("終了する前に")) return;
  } else if (Application->MessageBox("作業を終了しますか？", "終了", MB_YESNO | MB_ICONQUESTION) != IDYES) {
    return;
  }
  FExitConfirmed = true;
  Close();
  FExitConfirmed = false;
}

// The close box, Alt+F4, and Close() from code.
void TForm1::FormCloseQuery(TObject*, bool& CanClose) {
  if (!FExitConfirmed) CanClose = MayDiscardEdits("終了する前に");
}

bool TForm1::AcceptBox(std::size_t index) {
  TEdit& edit = *FFieldEdits[index];
  const savelayout::Field& field = savelayout::Fields[index];
  const std::optional<int32_t> shown = ShownValue(index);
  // The refused text goes, and what the box showed before comes back, so
  // that a second try stores nothing the player did not type.
  const auto putBack = [&] {
    edit.SetText(shown ? IntToStr(*shown) : AnsiString("0"));
    UpdateStatus();
  };
  int32_t value;
  try {
    value = TypedStrToInt(Trim(edit.Text()));
  } catch (const EConvertError& e) {
    Application->ShowException(e);
    putBack();
    return false;
  }
  // A value the box was filled with is no typing of the player's, even out
  // of range (a byte above 127 shows as a negative number): it goes back
  // into the file as it came.
  if (value == shown || (value >= field.Min && value <= field.Max)) return true;
  Application->MessageBox(AnsiString(savelayout::RangeMessage(field)), "入力確認", MB_OK | MB_ICONINFORMATION);
  putBack();
  return false;
}

bool TForm1::BoxesAccepted() {
  if (!ShownValue(0)) return true;  // no record shown: the boxes are not the player's
  for (std::size_t i = 0; i < savelayout::Fields.size(); ++i)
    if (!AcceptBox(i)) return false;
  return true;
}

void TForm1::CheckRange(TEdit& edit) {
  for (std::size_t i = 0; i < savelayout::Fields.size(); ++i)
    if (FFieldEdits[i] == &edit) AcceptBox(i);
}

void TForm1::Edit1Exit(TObject*) { CheckRange(*Edit1); }

void TForm1::Edit2Exit(TObject* Sender) {
  if (auto* edit = dynamic_cast<TEdit*>(Sender)) CheckRange(*edit);
}

// Typing in a box: the status bar tells whether something is left unsaved.
void TForm1::EditChange(TObject*) { UpdateStatus(); }

void TForm1::FormClose(TObject*, TCloseAction&) { StoreFormPlacement(*this, "UNIT1"); }

// ---- following the file on disk ----

void TForm1::FollowFile() {
  FileWatcher1->SetFileName(QorFileDump1->FileName());
  FileWatcher1->SetKnown(QorFileDump1->LoadedStamp());
}

// The file changed on disk, and it was not this window's own write. What
// the status bar says of it takes the place of the last write's warning,
// as a load's does.
void TForm1::FileWatcher1Change(TObject*) {
  const AnsiString file = QorFileDump1->FileName();
  if (file.IsEmpty()) return;
  const auto tell = [this](const AnsiString& what) {
    FWarning = "";
    FNote = ClockNow() + " に" + what + " ";
    UpdateStatus();
  };
  if (!FileExists(file)) {
    tell("ファイルが削除されたか、別の場所に移されました");
    return;
  }
  std::vector<uint8_t> disk;
  TFileStamp stamp;
  try {
    TFileReader reader(file, TFileRole::UserFile);
    stamp = reader.Stamp();
    if (stamp.Size > std::numeric_limits<int32_t>::max()) throw EReadError(FileTooLargeText(file, INT32_MAX));
    disk.resize(static_cast<std::size_t>(stamp.Size));
    disk.resize(reader.ReadFull(disk.data(), disk.size()));
  } catch (const Exception& e) {
    tell("ファイルが書き換えられましたが、読めません（" + e.Message() + "）");
    return;
  } catch (const std::bad_alloc&) {
    tell("ファイルが書き換えられましたが、メモリが足りず読めません");
    return;
  }

  // Written again with the bytes it had: no change to tell of.
  const int64_t loadedSize = QorFileDump1->LoadedSize();
  bool same = static_cast<int64_t>(disk.size()) == loadedSize;
  const uint8_t* image = QorFileDump1->ImageData();
  std::size_t from = 0;
  for (const auto& change : QorFileDump1->Changes()) {
    if (!same || change.Position >= loadedSize) break;
    const auto at = static_cast<std::size_t>(change.Position);
    same = std::equal(disk.begin() + static_cast<std::ptrdiff_t>(from), disk.begin() + static_cast<std::ptrdiff_t>(at),
                      image + from) &&
           change.Loaded && disk[at] == *change.Loaded;
    from = at + 1;
  }
  if (same && from <= disk.size())
    same = std::equal(disk.begin() + static_cast<std::ptrdiff_t>(from), disk.end(), image + from);
  FileWatcher1->SetKnown(stamp);
  if (same) return;

  if (!HasUnsavedEdits()) {
    // Nothing of the player's to lose: the boxes show the file as it is
    // now, on the same slot and tab, the focus where it was.
    if (!QorFileDump1->LoadFile()) {
      tell("ファイルが書き換えられましたが、読み込めません（" + QorFileDump1->ErrMsg() + "）");
      return;
    }
    FollowFile();
    ShowRecord(FShownSlot, FShownTab);
    tell("ファイルがほかのプログラムに書き換えられたため、読み込み直しました");
    return;
  }
  tell("ファイルがほかのプログラムに書き換えられました（重なる変更: " + ChangedByBoth(disk) + "）");
}

AnsiString TForm1::ChangedByBoth(const std::vector<uint8_t>& disk) {
  // The player's: the bytes changed in the image, and the boxes of the
  // shown record that hold something else than the image.
  std::map<int64_t, std::optional<uint8_t>> loaded;
  for (const auto& change : QorFileDump1->Changes()) loaded[change.Position] = change.Loaded;
  std::set<int64_t> player;
  for (const auto& [position, value] : loaded) player.insert(position);
  if (const auto offset = savelayout::RecordOffset(FShownSlot, FShownTab); offset && TabControl1->Visible())
    for (std::size_t i = 0; i < savelayout::Fields.size(); ++i) {
      const std::optional<int32_t> shown = ShownValue(i);
      bool differs = true;
      try {
        differs = !shown || TypedStrToInt(Trim(FFieldEdits[i]->Text())) != *shown;
      } catch (const EConvertError&) {
      }
      if (differs) player.insert(*offset + savelayout::Fields[i].Position);
    }
  // The other program's: the bytes on disk that differ from the file as
  // it was loaded.
  const uint8_t* image = QorFileDump1->ImageData();
  const int64_t imageSize = QorFileDump1->ImageSize();
  const auto loadedByte = [&](int64_t at) -> uint8_t {
    if (const auto it = loaded.find(at); it != loaded.end()) return it->second.value_or(0);
    return at < imageSize ? image[at] : 0;
  };
  std::vector<AnsiString> names;
  for (int slot = 0; slot < savelayout::SlotCount; ++slot)
    for (int tab = 0; tab < savelayout::TabCount; ++tab)
      for (std::size_t f = 0; f < savelayout::Fields.size(); ++f) {
        const int64_t at = *savelayout::RecordOffset(slot, tab) + savelayout::Fields[f].Position;
        const uint8_t now = at < static_cast<int64_t>(disk.size()) ? disk[static_cast<std::size_t>(at)] : 0;
        if (player.count(at) && now != loadedByte(at)) names.push_back(StatisticPlace(slot, tab, f));
      }
  if (names.empty()) return "なし";
  AnsiString text;
  for (std::size_t i = 0; i < names.size() && i < NamedStatistics; ++i) text += (i ? "、" : "") + names[i];
  if (names.size() > NamedStatistics) text += "、ほか " + IntToStr(static_cast<int64_t>(names.size() - NamedStatistics)) + " 項目";
  return text;
}

// ---- the backup history ----

savehistory::TStatisticBytes TForm1::ShownStatistics() {
  savehistory::TStatisticBytes bytes(static_cast<std::size_t>(savelayout::LastFieldByte) + 1, 0);
  const auto size = std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(QorFileDump1->ImageSize()));
  std::copy(QorFileDump1->ImageData(), QorFileDump1->ImageData() + size, bytes.begin());
  if (const auto offset = savelayout::RecordOffset(FShownSlot, FShownTab); offset && TabControl1->Visible())
    for (std::size_t i = 0; i < savelayout::Fields.size(); ++i) try {
        bytes[static_cast<std::size_t>(*offset + savelayout::Fields[i].Position)] =
            static_cast<uint8_t>(TypedStrToInt(Trim(FFieldEdits[i]->Text())));
      } catch (const EConvertError&) {
        // not a number: the image's value stands
      }
  return bytes;
}

// History: the copies of the file; one the player chooses comes back as
// unsaved edits.
void TForm1::Button7Click(TObject*) {
  if (QorFileDump1->FileName().IsEmpty()) return;
  std::optional<THistoryEntry> chosen;
  {
    std::unique_ptr<TfrmHistoryMan> box(new TfrmHistoryMan(this));
    box->List(SaveTransaction->HistoryRoot(), QorFileDump1->FileName(), ShownStatistics());
    if (box->ShowModal() == mrOk) chosen = box->Chosen();
  }
  if (chosen) RestoreCopy(*chosen);
}

// The copy's content goes into the image as changes of the file loaded:
// nothing is written until ファイル書き込み, which keeps the present
// content in the history in turn.
void TForm1::RestoreCopy(const THistoryEntry& copy) {
  const AnsiString when = AnsiString(savehistory::TimeText(copy.Time, false));
  if (HasUnsavedEdits()) {
    enum { Restore, Cancel };
    TQuestion question;
    question.Caption = "バックアップの内容に戻す";
    question.Text = "まだ書き込んでいない変更は、" + when + " のバックアップの内容に置き換わります。\n"
                    "「戻す」：バックアップの内容に戻します（書き込んでいない変更は失われます）。\n"
                    "「キャンセル」：何もしません。";
    question.Buttons = {"戻す", "キャンセル"};
    // The unsaved edits would go: Enter keeps them.
    question.DefaultButton = Cancel;
    question.CancelButton = Cancel;
    if (AskQuestion(question) != Restore) return;
  }
  if (!QorFileDump1->LoadContentOf(copy.FileName)) {
    ShowMessage(QorFileDump1->ErrMsg());
    return;
  }
  ShowRecord(FShownSlot, FShownTab);
  FNote = when + " のバックアップの内容に戻しました（書き込むまでファイルは変わりません） ";
  UpdateStatus();
}

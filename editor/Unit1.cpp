#include "editor/Unit1.h"

#include <ctime>
#include <memory>

#include "about/Aboutman.h"
#include "classes/file.h"
#include "components/backuphistory.h"
#include "components/dialogfolder.h"
#include "components/placement.h"
#include "embedded/unit1_layout.h"
#include "forms/layout.h"
#include "rtl/pathsplit.h"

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

// What the status bar says after a write: when, and the backup's name.
AnsiString WrittenNote(const AnsiString& backUpName) {
  const std::time_t now = std::time(nullptr);
  char clock[16] = "";
  if (const std::tm* local = std::localtime(&now)) std::strftime(clock, sizeof clock, "%H:%M:%S", local);
  // A save made anew has no backup of its own.
  if (backUpName.IsEmpty()) return AnsiString(clock) + " に書き込みました（新しいファイル） ";
  const TPathParts backUp = SplitPath(Trim(backUpName), TPathLimits::None);
  return AnsiString(clock) + " に書き込みました（バックアップ: " + backUp.Name + backUp.Ext + "） ";
}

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
  StatusBar1 = Find<TStatusBar>("StatusBar1");
  OpenDialog1 = Find<TOpenDialog>("OpenDialog1");
  QorBackUpFile1 = Find<TQorBackUpFile>("QorBackUpFile1");
  QorFileDump1 = Find<TQorFileDump>("QorFileDump1");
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
  else if (!file.IsEmpty()) text += FWrittenNote + ShortFileMark(QorFileDump1->LoadedSize()) + file;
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
  FWrittenNote = "";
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
      FWrittenNote = "";
      UpdateStatus();
      return false;
    case TSaveTransaction::TResult::Cancelled: return false;
    case TSaveTransaction::TResult::Failed:
      ShowMessage(SaveTransaction->ErrMsg());
      return false;
  }
  NoteWriteWarnings();
  FWrittenNote = WrittenNote(SaveTransaction->BackUpFileName());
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

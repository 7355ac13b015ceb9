#include "editor/Unit1.h"

#include <ctime>
#include <memory>

#include "about/Aboutman.h"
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
        .Close("FormClose", &TForm1::FormClose)
        .DropFiles("FormDropFiles", &TForm1::FormDropFiles);
    return t;
  }();
  return table;
}

// What the status bar says of a loaded file: its name, and for a file too
// short to hold every record (another kind of file, perhaps) that a write
// lengthens it up to a value stored beyond its end.
AnsiString LoadedFileStatus(const AnsiString& fileName, int32_t size) {
  if (size > savelayout::LastFieldByte) return fileName;
  return fileName + "（" + IntToStr(size) +
         " バイト。セーブデータより短いファイルで、末尾より後ろの値を書き込むと伸びます）";
}

// What the status bar says after a write: when, the backup's name, and the
// file.
AnsiString WrittenStatus(const AnsiString& fileName, const AnsiString& backUpName) {
  const std::time_t now = std::time(nullptr);
  char clock[16] = "";
  if (const std::tm* local = std::localtime(&now)) std::strftime(clock, sizeof clock, "%H:%M:%S", local);
  const TPathParts backUp = SplitPath(Trim(backUpName), TPathLimits::None);
  return AnsiString(clock) + " に書き込みました（バックアップ: " + backUp.Name + backUp.Ext + "） " + fileName;
}

// The help file lies beside the program, named after it. The path is never
// cut, so that a program deep in a folder tree still finds its help.
AnsiString HelpFileFor(const AnsiString& exeName) {
  const TPathParts parts = SplitPath(exeName, TPathLimits::None);
  return parts.Drive + parts.Dir + parts.Name + ".HLP";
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
}

void TForm1::StoreRecord(int32_t slot, int32_t tab) {
  const auto offset = savelayout::RecordOffset(slot, tab);
  if (!offset) return;
  QorFileDump1->SetOffset(*offset);
  for (std::size_t i = 0; i < savelayout::Fields.size(); ++i)
    QorFileDump1->WriteInt8(StrToInt(Trim(FFieldEdits[i]->Text())), savelayout::Fields[i].Position);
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
  if (!OpenDialog1->Execute()) {
    OpenDialog1->SetFileName(chosen);
    return;
  }
  OpenSaveFile(OpenDialog1->FileName());
}

void TForm1::OpenSaveFile(const AnsiString& FileName) {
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
  StatusBar1->Panels()->Items(0)->SetText(LoadedFileStatus(FileName, QorFileDump1->ImageSize()));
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
void TForm1::Button3Click(TObject*) {
  const AnsiString target = QorFileDump1->FileName();
  if (target.IsEmpty()) {
    ShowMessage("ファイルを読み込んで下さい");
    return;
  }
  // The backup takes the name with blanks and control characters at its
  // ends stripped: for a name that has some it would copy another file than
  // the one written.
  if (Trim(target) != target) {
    ShowMessage("ファイル名の前後に空白か制御文字があるため、バックアップを作れません。書き込みませんでした。");
    return;
  }
  // After a failed save the file on disk may not be what was loaded; the
  // backup made before that save is the one to keep.
  if (FBackUpKeptFor != target) {
    QorBackUpFile1->SetOrgFileName(Trim(target));
    QorBackUpFile1->SetBackUpFileName("");
    if (!QorBackUpFile1->BackUp()) {
      ShowMessage(QorBackUpFile1->ErrMsg());
      return;
    }
    KeepInHistory(Trim(target));
  }
  StoreRecord(FShownSlot, FShownTab);
  if (QorFileDump1->SaveFile()) {
    FBackUpKeptFor = "";
    // A failed history copy keeps its warning in the bar.
    if (FHistoryWarning.IsEmpty())
      StatusBar1->Panels()->Items(0)->SetText(WrittenStatus(target, QorBackUpFile1->BackUpFileName()));
    ShowMessage("データを書き換えました。");
  } else {
    FBackUpKeptFor = target;
    ShowMessage(QorFileDump1->ErrMsg());
  }
}

void TForm1::KeepInHistory(const AnsiString& fileName) {
  TStatusPanel* panel = StatusBar1->Panels()->Items(0);
  try {
    TBackUpHistory().Keep(fileName);
    if (!FHistoryWarning.IsEmpty() && panel->Text() == FHistoryWarning) panel->SetText(fileName);
    FHistoryWarning = "";
  } catch (const Exception& e) {
    // The reason first: the panel has room for little more.
    const auto* fileError = dynamic_cast<const EStreamError*>(&e);
    const AnsiString reason = fileError && fileError->ErrorCode() ? SysErrorMessage(fileError->ErrorCode()) : e.Message();
    FHistoryWarning = "バックアップ履歴にコピーできませんでした。" + reason;
    panel->SetText(FHistoryWarning);
  }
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

// Exit.
void TForm1::Button6Click(TObject*) {
  if (Application->MessageBox("作業を終了しますか？", "終了", MB_YESNO | MB_ICONQUESTION) == IDYES) Close();
}

void TForm1::CheckRange(TEdit& edit) {
  for (std::size_t i = 0; i < savelayout::Fields.size(); ++i) {
    if (FFieldEdits[i] != &edit) continue;
    const savelayout::Field& field = savelayout::Fields[i];
    const int32_t value = StrToInt(Trim(edit.Text()));
    if (value < field.Min || value > field.Max) {
      Application->MessageBox(AnsiString(savelayout::RangeMessage(field)), "入力確認", MB_OK | MB_ICONINFORMATION);
      edit.SetText("0");
    }
    return;
  }
}

void TForm1::Edit1Exit(TObject*) { CheckRange(*Edit1); }

void TForm1::Edit2Exit(TObject* Sender) {
  if (auto* edit = dynamic_cast<TEdit*>(Sender)) CheckRange(*edit);
}

void TForm1::FormClose(TObject*, TCloseAction&) { StoreFormPlacement(*this, "UNIT1"); }

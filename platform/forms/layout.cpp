#include "forms/layout.h"

#include <utility>

#include "forms/dfmparse.h"

std::optional<TNotifyEvent> THandlerTable::FindNotify(TForm& form, const std::string& name) const {
  const auto it = FNotify.find(name);
  if (it == FNotify.end()) return std::nullopt;
  return it->second(form);
}

std::optional<TCloseEvent> THandlerTable::FindClose(TForm& form, const std::string& name) const {
  const auto it = FClose.find(name);
  if (it == FClose.end()) return std::nullopt;
  return it->second(form);
}

std::optional<TDropFilesEvent> THandlerTable::FindDropFiles(TForm& form, const std::string& name) const {
  const auto it = FDropFiles.find(name);
  if (it == FDropFiles.end()) return std::nullopt;
  return it->second(form);
}

std::string_view THandlerTable::FindResource(std::string_view name) const {
  return FResources ? FResources(name) : std::string_view();
}

namespace {

std::map<std::string, TComponentFactory>& ClassRegistry() {
  static std::map<std::string, TComponentFactory> classes = [] {
    std::map<std::string, TComponentFactory> m;
    const auto add = [&m]<class T>(const char* name, T*) {
      m[name] = [](TComponent* owner) -> TComponent* { return new T(owner); };
    };
    add("TButton", static_cast<TButton*>(nullptr));
    add("TEdit", static_cast<TEdit*>(nullptr));
    add("TLabel", static_cast<TLabel*>(nullptr));
    add("TMemo", static_cast<TMemo*>(nullptr));
    add("TPanel", static_cast<TPanel*>(nullptr));
    add("TRadioGroup", static_cast<TRadioGroup*>(nullptr));
    add("TImage", static_cast<TImage*>(nullptr));
    add("TPaintBox", static_cast<TPaintBox*>(nullptr));
    add("TTimer", static_cast<TTimer*>(nullptr));
    add("TTabControl", static_cast<TTabControl*>(nullptr));
    add("TStatusBar", static_cast<TStatusBar*>(nullptr));
    add("TOpenDialog", static_cast<TOpenDialog*>(nullptr));
    return m;
  }();
  return classes;
}

// Reads one layout into a form; keeps what errors need to name.
class TLayoutReader {
public:
  TLayoutReader(TForm& form, const std::string& fileName, const THandlerTable& handlers)
      : FForm(form), FFile(fileName), FHandlers(handlers) {}

  void ReadRoot(const dfm::Object& root) {
    FForm.SetName(AnsiString(root.name));
    for (const auto& p : root.properties) Apply(FForm, p);
    for (const auto& child : root.children) ReadChild(child, &FForm);
  }

private:
  [[noreturn]] void Fail(int line, const std::string& what) const {
    throw ELayoutError(AnsiString(FFile + "(" + std::to_string(line) + "): " + what));
  }

  void ReadChild(const dfm::Object& object, TWinControl* parent) {
    const auto it = ClassRegistry().find(object.className);
    if (it == ClassRegistry().end()) Fail(object.line, "不明なクラス \"" + object.className + "\"");
    if (FForm.FindComponent(AnsiString(object.name)))
      Fail(object.line, "名前 \"" + object.name + "\" が重複しています");
    TComponent* component = it->second(&FForm);
    component->SetName(AnsiString(object.name));
    auto* control = dynamic_cast<TControl*>(component);
    if (control) control->SetParent(parent);
    for (const auto& p : object.properties) Apply(*component, p);
    auto* container = dynamic_cast<TWinControl*>(component);
    for (const auto& child : object.children) {
      if (!container) Fail(child.line, "\"" + object.name + "\" はコントロールを持てません");
      ReadChild(child, container);
    }
  }

  // Value conversions; each names the property on a type mismatch.
  int64_t Int(const dfm::Property& p) const {
    if (p.value.kind != dfm::Value::Kind::Integer) Fail(p.line, "\"" + p.name + "\" には整数を指定して下さい");
    return p.value.integer;
  }
  AnsiString Str(const dfm::Property& p) const {
    if (p.value.kind != dfm::Value::Kind::String) Fail(p.line, "\"" + p.name + "\" には文字列を指定して下さい");
    return AnsiString(p.value.text);
  }
  const std::string& Ident(const dfm::Property& p) const {
    if (p.value.kind != dfm::Value::Kind::Identifier) Fail(p.line, "\"" + p.name + "\" には識別子を指定して下さい");
    return p.value.text;
  }
  bool Bool(const dfm::Property& p) const {
    const std::string& v = Ident(p);
    if (v == "True") return true;
    if (v == "False") return false;
    Fail(p.line, "\"" + p.name + "\" には True か False を指定して下さい");
  }
  std::vector<AnsiString> Strings(const dfm::Property& p) const {
    if (p.value.kind != dfm::Value::Kind::List) Fail(p.line, "\"" + p.name + "\" には文字列の並びを指定して下さい");
    std::vector<AnsiString> out;
    for (const auto& item : p.value.items) {
      if (item.kind != dfm::Value::Kind::String) Fail(item.line, "\"" + p.name + "\" には文字列の並びを指定して下さい");
      out.emplace_back(item.text);
    }
    return out;
  }
  template <class E>
  E Enum(const dfm::Property& p, std::initializer_list<std::pair<const char*, E>> names) const {
    const std::string& v = Ident(p);
    for (const auto& [name, value] : names)
      if (v == name) return value;
    Fail(p.line, "\"" + p.name + "\" の値 \"" + v + "\" は使えません");
  }
  TColor Color(const dfm::Property& p) const {
    if (p.value.kind == dfm::Value::Kind::Integer) return static_cast<TColor>(p.value.integer);
    return Enum<TColor>(p, {{"clBlack", clBlack}, {"clGray", clGray}, {"clSilver", clSilver}, {"clWhite", clWhite},
                            {"clNavy", clNavy}, {"clBtnFace", clBtnFace}, {"clWindow", clWindow},
                            {"clWindowText", clWindowText}});
  }
  // The handler the property names, looked up by Find in the form's table.
  template <class E>
  E Bound(const dfm::Property& p, std::optional<E> (THandlerTable::*find)(TForm&, const std::string&) const) const {
    const std::string& name = Ident(p);
    auto h = (FHandlers.*find)(FForm, name);
    if (!h) Fail(p.line, "不明なイベントハンドラ \"" + name + "\"");
    return *h;
  }
  TNotifyEvent Handler(const dfm::Property& p) const { return Bound(p, &THandlerTable::FindNotify); }
  TBevelCut Bevel(const dfm::Property& p) const {
    return Enum<TBevelCut>(p, {{"bvNone", TBevelCut::bvNone}, {"bvLowered", TBevelCut::bvLowered},
                               {"bvRaised", TBevelCut::bvRaised}, {"bvSpace", TBevelCut::bvSpace}});
  }
  TAlignment Alignment(const dfm::Property& p) const {
    return Enum<TAlignment>(p, {{"taLeftJustify", TAlignment::taLeftJustify},
                                {"taRightJustify", TAlignment::taRightJustify}, {"taCenter", TAlignment::taCenter}});
  }

  bool ApplyFont(TFont& font, const dfm::Property& p) const {
    if (p.name == "Font.Name") font.SetName(Str(p));
    else if (p.name == "Font.Height") font.SetHeight(static_cast<int>(Int(p)));
    else if (p.name == "Font.Size") font.SetSize(static_cast<int>(Int(p)));
    else if (p.name == "Font.Color") font.SetColor(Color(p));
    else if (p.name == "Font.Charset")
      font.SetCharset(p.value.kind == dfm::Value::Kind::Integer
                          ? static_cast<int>(p.value.integer)
                          : Enum<int>(p, {{"DEFAULT_CHARSET", DEFAULT_CHARSET}, {"SHIFTJIS_CHARSET", SHIFTJIS_CHARSET},
                                          {"ANSI_CHARSET", 0}}));
    else if (p.name == "Font.Style") {
      if (p.value.kind != dfm::Value::Kind::Set) Fail(p.line, "\"Font.Style\" には [ ] の集合を指定して下さい");
      TFontStyles styles = 0;
      for (const auto& s : p.value.set) {
        if (s == "fsBold") styles |= fsBold;
        else if (s == "fsItalic") styles |= fsItalic;
        else if (s == "fsUnderline") styles |= fsUnderline;
        else if (s == "fsStrikeOut") styles |= fsStrikeOut;
        else Fail(p.line, "\"Font.Style\" の値 \"" + s + "\" は使えません");
      }
      font.SetStyle(styles);
    } else return false;
    return true;
  }

  bool ApplyControl(TControl& c, const dfm::Property& p) const {
    const std::string& n = p.name;
    if (n == "Left") c.SetLeft(static_cast<int>(Int(p)));
    else if (n == "Top") c.SetTop(static_cast<int>(Int(p)));
    else if (n == "Width") c.SetWidth(static_cast<int>(Int(p)));
    else if (n == "Height") c.SetHeight(static_cast<int>(Int(p)));
    else if (n == "Caption" || n == "Text") c.SetText(Str(p));
    else if (n == "Visible") c.SetVisible(Bool(p));
    else if (n == "Enabled") c.SetEnabled(Bool(p));
    else if (n == "Color") c.SetColor(Color(p));
    else if (n == "ParentFont") c.SetParentFont(Bool(p));
    else if (n == "Tag") c.SetTag(static_cast<int>(Int(p)));
    else if (n == "OnClick") c.OnClick = Handler(p);
    else if (n == "Align")
      c.SetAlign(Enum<TAlign>(p, {{"alNone", TAlign::alNone}, {"alTop", TAlign::alTop}, {"alBottom", TAlign::alBottom},
                                  {"alLeft", TAlign::alLeft}, {"alRight", TAlign::alRight}, {"alClient", TAlign::alClient}}));
    else if (n.rfind("Font.", 0) == 0) return ApplyFont(*c.Font(), p);
    else return false;
    return true;
  }

  bool ApplyWinControl(TWinControl& c, const dfm::Property& p) const {
    if (p.name == "TabOrder") c.SetTabOrder(static_cast<int>(Int(p)));
    else if (p.name == "TabStop") c.SetTabStop(Bool(p));
    else if (p.name == "OnEnter") c.OnEnter = Handler(p);
    else if (p.name == "OnExit") c.OnExit = Handler(p);
    else return ApplyControl(c, p);
    return true;
  }

  bool ApplyForm(TForm& f, const dfm::Property& p) const {
    const std::string& n = p.name;
    if (n == "ClientWidth") f.SetClientWidth(static_cast<int>(Int(p)));
    else if (n == "ClientHeight") f.SetClientHeight(static_cast<int>(Int(p)));
    else if (n == "Position")
      f.SetPosition(Enum<TPosition>(p, {{"poDesigned", TPosition::poDesigned}, {"poDefault", TPosition::poDefault},
                                        {"poScreenCenter", TPosition::poScreenCenter},
                                        {"poDesktopCenter", TPosition::poDesktopCenter},
                                        {"poMainFormCenter", TPosition::poMainFormCenter},
                                        {"poOwnerFormCenter", TPosition::poOwnerFormCenter}}));
    else if (n == "BorderStyle")
      f.SetBorderStyle(Enum<TFormBorderStyle>(
          p, {{"bsNone", TFormBorderStyle::bsNone}, {"bsSingle", TFormBorderStyle::bsSingle},
              {"bsSizeable", TFormBorderStyle::bsSizeable}, {"bsDialog", TFormBorderStyle::bsDialog},
              {"bsToolWindow", TFormBorderStyle::bsToolWindow}, {"bsSizeToolWin", TFormBorderStyle::bsSizeToolWin}}));
    else if (n == "OnCreate") f.OnCreate = Handler(p);
    else if (n == "OnShow") f.OnShow = Handler(p);
    else if (n == "OnClose") f.OnClose = Bound(p, &THandlerTable::FindClose);
    else if (n == "AllowDropFiles") f.SetAllowDropFiles(Bool(p));
    else if (n == "OnDropFiles") f.OnDropFiles = Bound(p, &THandlerTable::FindDropFiles);
    else return ApplyWinControl(f, p);
    return true;
  }

  void Apply(TComponent& component, const dfm::Property& p) {
    if (!ApplyTo(component, p))
      Fail(p.line, "\"" + std::string(component.Name().c_str()) + "\" に不明なプロパティ \"" + p.name + "\"");
  }

  bool ApplyTo(TComponent& component, const dfm::Property& p) {
    const std::string& n = p.name;
    if (auto* f = dynamic_cast<TForm*>(&component)) return ApplyForm(*f, p);
    if (auto* b = dynamic_cast<TButton*>(&component)) {
      if (n == "ModalResult") b->SetModalResult(static_cast<int>(Int(p)));
      else if (n == "Default") b->SetDefault(Bool(p));
      else if (n == "Cancel") b->SetCancel(Bool(p));
      else return ApplyWinControl(*b, p);
      return true;
    }
    if (auto* e = dynamic_cast<TEdit*>(&component)) {
      if (n == "MaxLength") e->SetMaxLength(static_cast<int>(Int(p)));
      else if (n == "ReadOnly") e->SetReadOnly(Bool(p));
      else if (n == "OnChange") e->OnChange = Handler(p);
      else return ApplyWinControl(*e, p);
      return true;
    }
    if (auto* l = dynamic_cast<TLabel*>(&component)) {
      if (n == "AutoSize") l->SetAutoSize(Bool(p));
      else if (n == "Transparent") l->SetTransparent(Bool(p));
      else if (n == "Alignment") l->SetAlignment(Alignment(p));
      else return ApplyControl(*l, p);
      return true;
    }
    if (auto* m = dynamic_cast<TMemo*>(&component)) {
      if (n == "Lines.Strings") m->Lines()->Assign(Strings(p));
      else if (n == "ReadOnly") m->SetReadOnly(Bool(p));
      else return ApplyWinControl(*m, p);
      return true;
    }
    if (auto* pn = dynamic_cast<TPanel*>(&component)) {
      if (n == "BevelInner") pn->SetBevelInner(Bevel(p));
      else if (n == "BevelOuter") pn->SetBevelOuter(Bevel(p));
      else if (n == "BevelWidth") pn->SetBevelWidth(static_cast<int>(Int(p)));
      else if (n == "Alignment") pn->SetAlignment(Alignment(p));
      else return ApplyWinControl(*pn, p);
      return true;
    }
    if (auto* r = dynamic_cast<TRadioGroup*>(&component)) {
      if (n == "Items.Strings") r->Items()->Assign(Strings(p));
      else if (n == "ItemIndex") r->SetItemIndex(static_cast<int>(Int(p)));
      else if (n == "Columns") r->SetColumns(static_cast<int>(Int(p)));
      else return ApplyWinControl(*r, p);
      return true;
    }
    if (auto* t = dynamic_cast<TTabControl*>(&component)) {
      if (n == "Tabs.Strings") t->Tabs()->Assign(Strings(p));
      else if (n == "TabIndex") t->SetTabIndex(static_cast<int>(Int(p)));
      else if (n == "MultiLine") t->SetMultiLine(Bool(p));
      else if (n == "OnChange") t->OnChange = Handler(p);
      else return ApplyWinControl(*t, p);
      return true;
    }
    if (auto* s = dynamic_cast<TStatusBar*>(&component)) {
      if (n == "SizeGrip") s->SetSizeGrip(Bool(p));
      else if (n == "SimplePanel") s->SetSimplePanel(Bool(p));
      else if (n == "Panels") {
        if (p.value.kind != dfm::Value::Kind::Collection) Fail(p.line, "\"Panels\" には < item ... end > を指定して下さい");
        s->Panels()->Clear();
        for (const auto& item : p.value.collection) {
          TStatusPanel* panel = s->Panels()->Add();
          for (const auto& ip : item) {
            if (ip.name == "Width") panel->SetWidth(static_cast<int>(Int(ip)));
            else if (ip.name == "Text") panel->SetText(Str(ip));
            else Fail(ip.line, "パネルに不明なプロパティ \"" + ip.name + "\"");
          }
        }
      } else return ApplyWinControl(*s, p);
      return true;
    }
    if (auto* img = dynamic_cast<TImage*>(&component)) {
      if (n == "AutoSize") img->SetAutoSize(Bool(p));
      else if (n == "Transparent") img->SetTransparent(Bool(p));
      else if (n == "Picture.Name") {
        const AnsiString name = Str(p);
        const std::string_view bytes = FHandlers.FindResource(name.view());
        if (bytes.empty()) Fail(p.line, "画像 \"" + name.str() + "\" が見つかりません");
        try {
          img->LoadPicture(bytes);
        } catch (const EInvalidGraphic& e) {
          Fail(p.line, "画像 \"" + name.str() + "\": " + e.Message().str());
        }
      } else return ApplyControl(*img, p);
      return true;
    }
    if (auto* pb = dynamic_cast<TPaintBox*>(&component)) {
      if (n == "OnPaint") pb->OnPaint = Handler(p);
      else return ApplyControl(*pb, p);
      return true;
    }
    if (auto* tm = dynamic_cast<TTimer*>(&component)) {
      if (n == "Interval") tm->SetInterval(static_cast<unsigned>(Int(p)));
      else if (n == "Enabled") tm->SetEnabled(Bool(p));
      else if (n == "OnTimer") tm->OnTimer = Handler(p);
      else return false;
      return true;
    }
    if (auto* od = dynamic_cast<TOpenDialog*>(&component)) {
      if (n == "Filter") od->SetFilter(Str(p));
      else if (n == "FileName") od->SetFileName(Str(p));
      else if (n == "FilterIndex") od->SetFilterIndex(static_cast<int>(Int(p)));
      else if (n == "InitialDir") od->SetInitialDir(Str(p));
      else if (n == "Title") od->SetTitle(Str(p));
      else return false;
      return true;
    }
    return false;  // registered non-visual components take no properties
  }

  TForm& FForm;
  std::string FFile;
  const THandlerTable& FHandlers;
};

}  // namespace

void RegisterLayoutClass(const std::string& className, TComponentFactory factory) {
  ClassRegistry()[className] = std::move(factory);
}

void TForm::ReadLayout(std::string_view text, const std::string& fileName, const THandlerTable& handlers) {
  const dfm::Object root = dfm::Parse(text, fileName);
  TLayoutReader(*this, fileName, handlers).ReadRoot(root);
}

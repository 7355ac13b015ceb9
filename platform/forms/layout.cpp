#include "forms/layout.h"

#include <utility>

#include "forms/dfmparse.h"
#include "forms/dialogs.h"
#include "forms/filewatcher.h"

namespace {

template <class Event>
std::optional<Event> Bind(const std::map<std::string, std::function<Event(TForm&)>>& handlers, TForm& form,
                          const std::string& name) {
  const auto it = handlers.find(name);
  if (it == handlers.end()) return std::nullopt;
  return it->second(form);
}

}  // namespace

std::optional<TNotifyEvent> THandlerTable::FindNotify(TForm& form, const std::string& name) const {
  return Bind(FNotify, form, name);
}

std::optional<TCloseEvent> THandlerTable::FindClose(TForm& form, const std::string& name) const {
  return Bind(FClose, form, name);
}

std::optional<TCloseQueryEvent> THandlerTable::FindCloseQuery(TForm& form, const std::string& name) const {
  return Bind(FCloseQuery, form, name);
}

std::optional<TDropFilesEvent> THandlerTable::FindDropFiles(TForm& form, const std::string& name) const {
  return Bind(FDropFiles, form, name);
}

// With no lookup set, the result is an empty view, the same as for a picture of no bytes.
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
    add("TListBox", static_cast<TListBox*>(nullptr));
    add("TPanel", static_cast<TPanel*>(nullptr));
    add("TRadioGroup", static_cast<TRadioGroup*>(nullptr));
    add("TImage", static_cast<TImage*>(nullptr));
    add("TPaintBox", static_cast<TPaintBox*>(nullptr));
    add("TTimer", static_cast<TTimer*>(nullptr));
    add("TFileWatcher", static_cast<TFileWatcher*>(nullptr));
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

  // The root's class name is not looked up, since the form already exists. Its own properties are
  // set before any child is created, so they cannot count on the children being there.
  void ReadRoot(const dfm::Object& root) {
    FForm.SetName(AnsiString(root.name));
    for (const auto& p : root.properties) Apply(FForm, p);
    for (const auto& child : root.children) ReadChild(child, &FForm);
  }

  // Gives the message a form such as "main.dfm(12): ...". It returns the exception instead of
  // throwing it, because TLayoutProperty::Fail throws what its Error returns.
  ELayoutError Error(int line, const std::string& what) const {
    return ELayoutError(AnsiString(FFile + "(" + std::to_string(line) + "): " + what));
  }
  [[noreturn]] void Fail(int line, const std::string& what) const { throw Error(line, what); }

  // The handler a property names, looked up by Find in the form's table.
  template <class E>
  E Bound(const dfm::Property& p, const std::string& name,
          std::optional<E> (THandlerTable::*find)(TForm&, const std::string&) const) const {
    // The member pointer selects the table to search, and E follows from it, so one function
    // serves all three event types.
    auto h = (FHandlers.*find)(FForm, name);
    if (!h) Fail(p.line, "不明なイベントハンドラ \"" + name + "\"");
    return *h;
  }
  std::string_view Resource(std::string_view name) const { return FHandlers.FindResource(name); }

private:
  void ReadChild(const dfm::Object& object, TWinControl* parent) {
    const auto it = ClassRegistry().find(object.className);
    if (it == ClassRegistry().end()) Fail(object.line, "不明なクラス \"" + object.className + "\"");
    // Names are checked across the whole form, not just among siblings, so two panels cannot each
    // hold a child of the same name.
    if (FForm.FindComponent(AnsiString(object.name)))
      Fail(object.line, "名前 \"" + object.name + "\" が重複しています");
    // The form is the owner at every nesting depth; the enclosing control becomes only the parent.
    TComponent* component = it->second(&FForm);
    component->SetName(AnsiString(object.name));
    auto* control = dynamic_cast<TControl*>(component);
    // The parent is set before the properties are applied, so a property setter can already reach
    // it. A component that is not a TControl gets no parent.
    if (control) control->SetParent(parent);
    for (const auto& p : object.properties) Apply(*component, p);
    auto* container = dynamic_cast<TWinControl*>(component);
    for (const auto& child : object.children) {
      // Checked per child, so a component that cannot hold controls is accepted as long as nothing
      // is nested in it. A control nested in a TLabel fails here, at the nested control's line,
      // because TLabel is not a TWinControl.
      if (!container) Fail(child.line, "\"" + object.name + "\" はコントロールを持てません");
      ReadChild(child, container);
    }
  }

  // Every class reads its own properties; a component that reads none (a
  // program's non-visual component) takes no properties.
  void Apply(TComponent& component, const dfm::Property& p);

  TForm& FForm;
  std::string FFile;
  const THandlerTable& FHandlers;
};

// One property of the layout with the reader's conversions, as classes see
// it; each conversion names the property on a type mismatch.
class TProperty : public TLayoutProperty {
public:
  TProperty(const TLayoutReader& reader, const dfm::Property& p) : FReader(reader), FP(p) {}

  const std::string& Name() const override { return FP.name; }
  bool IsInt() const override { return FP.value.kind == dfm::Value::Kind::Integer; }
  int Int() const override {
    if (!IsInt()) Fail("\"" + FP.name + "\" には整数を指定して下さい");
    return static_cast<int>(FP.value.integer);
  }
  AnsiString Str() const override {
    if (FP.value.kind != dfm::Value::Kind::String) Fail("\"" + FP.name + "\" には文字列を指定して下さい");
    return AnsiString(FP.value.text);
  }
  const std::string& Ident() const override {
    if (FP.value.kind != dfm::Value::Kind::Identifier) Fail("\"" + FP.name + "\" には識別子を指定して下さい");
    return FP.value.text;
  }
  bool Bool() const override {
    const std::string& v = Ident();
    if (v == "True") return true;
    if (v == "False") return false;
    Fail("\"" + FP.name + "\" には True か False を指定して下さい");
  }
  std::vector<AnsiString> Strings() const override {
    if (FP.value.kind != dfm::Value::Kind::List) Fail("\"" + FP.name + "\" には文字列の並びを指定して下さい");
    std::vector<AnsiString> out;
    for (const auto& item : FP.value.items) {
      if (item.kind != dfm::Value::Kind::String)
        FReader.Fail(item.line, "\"" + FP.name + "\" には文字列の並びを指定して下さい");
      out.emplace_back(item.text);
    }
    return out;
  }
  TColor Color() const override {
    if (IsInt()) return static_cast<TColor>(FP.value.integer);
    return Enum<TColor>({{"clBlack", clBlack}, {"clGray", clGray}, {"clSilver", clSilver}, {"clWhite", clWhite},
                         {"clNavy", clNavy}, {"clBtnFace", clBtnFace}, {"clWindow", clWindow},
                         {"clWindowText", clWindowText}});
  }
  TFontStyles FontStyles() const override {
    if (FP.value.kind != dfm::Value::Kind::Set) Fail("\"" + FP.name + "\" には [ ] の集合を指定して下さい");
    TFontStyles styles = 0;
    for (const auto& s : FP.value.set) {
      if (s == "fsBold") styles |= fsBold;
      else if (s == "fsItalic") styles |= fsItalic;
      else if (s == "fsUnderline") styles |= fsUnderline;
      else if (s == "fsStrikeOut") styles |= fsStrikeOut;
      else Fail("\"" + FP.name + "\" の値 \"" + s + "\" は使えません");
    }
    return styles;
  }
  TNotifyEvent Handler() const override { return FReader.Bound(FP, Ident(), &THandlerTable::FindNotify); }
  TCloseEvent CloseHandler() const override { return FReader.Bound(FP, Ident(), &THandlerTable::FindClose); }
  TCloseQueryEvent CloseQueryHandler() const override {
    return FReader.Bound(FP, Ident(), &THandlerTable::FindCloseQuery);
  }
  TDropFilesEvent DropFilesHandler() const override {
    return FReader.Bound(FP, Ident(), &THandlerTable::FindDropFiles);
  }
  std::string_view Resource() const override { return FReader.Resource(Str().view()); }
  std::string_view Resource(std::string_view name) const override { return FReader.Resource(name); }
  void ReadCollection(const std::function<void()>& newItem, const std::function<bool(const TLayoutProperty&)>& read,
                      const char* what) const override {
    if (FP.value.kind != dfm::Value::Kind::Collection)
      Fail("\"" + FP.name + "\" には < item ... end > を指定して下さい");
    for (const auto& item : FP.value.collection) {
      newItem();
      for (const auto& ip : item)
        if (!read(TProperty(FReader, ip))) FReader.Fail(ip.line, std::string(what) + "に不明なプロパティ \"" + ip.name + "\"");
    }
  }
  ELayoutError Error(const std::string& message) const override { return FReader.Error(FP.line, message); }

private:
  // Both are borrowed from the running read. A ReadProperty must take its values during the call
  // and not keep the TLayoutProperty reference.
  const TLayoutReader& FReader;
  const dfm::Property& FP;
};

void TLayoutReader::Apply(TComponent& component, const dfm::Property& p) {
  auto* readable = dynamic_cast<TLayoutReadable*>(&component);
  // A component that reads no properties and one that refuses this name end in the same error.
  if (!readable || !readable->ReadProperty(TProperty(*this, p)))
    Fail(p.line, "\"" + std::string(component.Name().c_str()) + "\" に不明なプロパティ \"" + p.name + "\"");
}

}  // namespace

// Registering a name again replaces the earlier factory, standard controls included. It must
// happen before a layout using the class is read.
void RegisterLayoutClass(const std::string& className, TComponentFactory factory) {
  ClassRegistry()[className] = std::move(factory);
}

void TForm::ReadLayout(std::string_view text, const std::string& fileName, const THandlerTable& handlers) {
  const dfm::Object root = dfm::Parse(text, fileName);
  TLayoutReader(*this, fileName, handlers).ReadRoot(root);
  SetMinClientWidth(ClientWidth());
  SetMinClientHeight(ClientHeight());
}

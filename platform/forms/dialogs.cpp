/*
 * Carries the platform-neutral side of the dialogs: it reads a dialog's layout properties, splits
 * its filter string into patterns and matches file names against a pattern, while showing anything
 * is handed to the widget set or to Application.
 */
#include "forms/dialogs.h"

#include "forms/forms.h"
#include "forms/widgetset.h"

namespace {

// Gives one part more than there are separators, so an empty text yields one empty part, never an
// empty list.
std::vector<AnsiString> Split(const std::string& text, char sep) {
  std::vector<AnsiString> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(sep, start);
    parts.emplace_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
    if (at == std::string::npos) return parts;
    start = at + 1;
  }
}

}  // namespace

std::vector<TFileFilter> TOpenDialog::Filters() const {
  std::vector<TFileFilter> filters;
  // Split would turn an empty string into one filter without a description.
  if (FFilter.IsEmpty()) return filters;
  const auto parts = Split(FFilter.str(), '|');
  // Parts come in pairs: "Text|*.txt;*.log|All|*" gives Text with two patterns and All with one. A
  // last description without a partner gets no patterns.
  for (std::size_t i = 0; i < parts.size(); i += 2) {
    TFileFilter f;
    f.Description = parts[i];
    if (i + 1 < parts.size())
      for (const auto& p : Split(parts[i + 1].str(), ';'))
        if (!Trim(p).IsEmpty()) f.Patterns.push_back(Trim(p));
    filters.push_back(std::move(f));
  }
  return filters;
}

bool TOpenDialog::Execute() {
  TForm* owner = Application ? Application->MainForm() : nullptr;
  return WidgetSet().ExecuteOpenDialog(*this, owner);
}

bool MatchesMask(const AnsiString& name, const AnsiString& pattern) {
  const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
  const std::string& n = name.str();
  const std::string& p = pattern.str();
  // Iterative wildcard match with one backtracking point for '*'.
  std::size_t ni = 0, pi = 0, starP = std::string::npos, starN = 0;
  while (ni < n.size()) {
    if (pi < p.size() && (p[pi] == '?' || lower(p[pi]) == lower(n[ni]))) {
      ++ni;
      ++pi;
    } else if (pi < p.size() && p[pi] == '*') {
      starP = pi++;
      starN = ni;
    } else if (starP != std::string::npos) {
      // On a mismatch the last '*' takes one more byte and matching resumes behind it. For
      // "a.b.txt" and "*.txt" it grows from nothing to "a.b", after which ".txt" fits.
      pi = starP + 1;
      ni = ++starN;
    } else {
      return false;
    }
  }
  while (pi < p.size() && p[pi] == '*') ++pi;
  return pi == p.size();
}

// Needs Application to exist, as does AskQuestion; only Execute copes without it.
void ShowMessage(const AnsiString& text) {
  Application->MessageBox(text, Application->Title(), MB_OK);
}

std::size_t AskQuestion(const TQuestion& question) { return Application->Ask(question); }

bool TOpenDialog::ReadProperty(const TLayoutProperty& p) {
  const std::string& n = p.Name();
  if (n == "Filter") SetFilter(p.Str());
  else if (n == "FileName") SetFileName(p.Str());
  else if (n == "FilterIndex") SetFilterIndex(p.Int());
  else if (n == "InitialDir") SetInitialDir(p.Str());
  else if (n == "Title") SetTitle(p.Str());
  else return false;
  return true;
}

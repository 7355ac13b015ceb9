/*
 * Reads HTML in one pass into a flat list of blocks, and words the refusal for a file that is no
 * page. Run splits the input into text and tags. Tag opens and ends blocks and keeps the state
 * (face depths, lists, current cell) by which Text then files each character into a run. Unknown
 * tags are skipped while the text between them stays, and text outside a block opens a paragraph.
 * NotAPage stands apart from the parser and looks at the bytes alone.
 */
#include "helppage/parser.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "rtl/unicode.h"

namespace helppage {

namespace {

std::string Lower(std::string_view s) {
  // The cast is needed because tolower is undefined for negative values, which UTF-8 bytes are
  // where char is signed.
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The value of attribute Name in a tag's attribute text, "" if absent.
std::string Attribute(std::string_view attrs, std::string_view name) {
  // The search runs on the lower-case copy, so name must be given in lower case; the value is cut
  // from attrs at the same offsets and keeps its case.
  const std::string lower = Lower(attrs);
  std::size_t at = 0;
  while ((at = lower.find(name, at)) != std::string::npos) {
    // A match must follow a blank or begin the text, so "name" is not found inside "data-name".
    const bool starts = at == 0 || IsSpace(lower[at - 1]);
    std::size_t p = at + name.size();
    while (p < lower.size() && IsSpace(lower[p])) ++p;
    if (!starts || p >= lower.size() || lower[p] != '=') {
      at += name.size();
      continue;
    }
    ++p;
    while (p < attrs.size() && IsSpace(attrs[p])) ++p;
    if (p < attrs.size() && (attrs[p] == '"' || attrs[p] == '\'')) {
      const std::size_t end = attrs.find(attrs[p], p + 1);
      return std::string(attrs.substr(p + 1, end == std::string_view::npos ? end : end - p - 1));
    }
    std::size_t end = p;
    while (end < attrs.size() && !IsSpace(attrs[end]) && attrs[end] != '>') ++end;
    return std::string(attrs.substr(p, end - p));
  }
  return "";
}

// The character an entity stands for (after its '&', up to and including
// its ';'); false when it is none we know.
bool Entity(std::string_view s, std::string& out, std::size_t& length) {
  const std::size_t semi = s.find(';');
  // A bare '&' whose next ';' is far off stays plain text. For "&amp;" semi is 3 and length
  // becomes 4, the characters after the '&'.
  if (semi == std::string_view::npos || semi > 10) return false;
  const std::string name = Lower(s.substr(0, semi));
  uint32_t cp = 0;
  if (name == "amp") cp = '&';
  else if (name == "lt") cp = '<';
  else if (name == "gt") cp = '>';
  else if (name == "quot") cp = '"';
  else if (name == "apos") cp = '\'';
  else if (name == "nbsp") cp = 0xA0;
  else if (name.size() > 2 && name[0] == '#' && name[1] == 'x') cp = static_cast<uint32_t>(std::strtoul(name.c_str() + 2, nullptr, 16));
  else if (name.size() > 1 && name[0] == '#') cp = static_cast<uint32_t>(std::strtoul(name.c_str() + 1, nullptr, 10));
  // Zero covers unknown names and numbers that do not parse; surrogates and values above 0x10FFFF
  // have no valid UTF-8 form. The caller then keeps the '&' as it stands.
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  AppendUtf8(out, cp);
  length = semi + 1;
  return true;
}

class TParser {
public:
  // Good for one call per parser, as the document is moved out at the end. An unclosed comment
  // swallows the rest of the input, and a tag without '>' ends the parse with what was read so
  // far.
  TDocument Run(std::string_view html) {
    std::size_t i = 0;
    while (i < html.size()) {
      if (html[i] != '<') {
        const std::size_t end = std::min(html.find('<', i), html.size());
        Text(html.substr(i, end - i));
        i = end;
        continue;
      }
      if (html.compare(i, 4, "<!--") == 0) {
        const std::size_t end = html.find("-->", i + 4);
        i = end == std::string_view::npos ? html.size() : end + 3;
        continue;
      }
      const std::size_t end = html.find('>', i);
      if (end == std::string_view::npos) break;
      Tag(html.substr(i + 1, end - i - 1));
      i = end + 1;
    }
    EndBlock();
    while (!FDoc.title.empty() && FDoc.title.back() == ' ') FDoc.title.pop_back();
    return std::move(FDoc);
  }

private:
  struct TList {
    bool ordered;
    int count = 0;
  };

  void Tag(std::string_view body) {
    const bool closing = !body.empty() && body[0] == '/';
    if (closing) body.remove_prefix(1);
    std::size_t n = 0;
    while (n < body.size() && !IsSpace(body[n]) && body[n] != '/') ++n;
    const std::string name = Lower(body.substr(0, n));
    const std::string_view attrs = body.substr(n);
    // Bold and mono are depths rather than flags, so the inner end tag of nested ones does not end
    // the outer; a stray end tag leaves them at 0.
    if (name == "title") FInTitle = !closing;
    else if (name == "head") FInHead = !closing;
    else if (name == "b" || name == "strong") FBold += closing ? (FBold > 0 ? -1 : 0) : 1;
    else if (name == "tt" || name == "code" || name == "kbd") FMono += closing ? (FMono > 0 ? -1 : 0) : 1;
    else if (name == "br") Break();
    else if (name == "p") Paragraph(closing);
    else if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
      EndBlock();
      if (!closing) Begin(name[1] <= '2' ? TBlockKind::Title : TBlockKind::Heading);
    } else if (name == "ul" || name == "ol") {
      EndBlock();
      if (closing) {
        if (!FLists.empty()) FLists.pop_back();
      } else {
        FLists.push_back(TList{name == "ol"});
      }
    } else if (name == "li") {
      EndBlock();
      if (!closing) Item();
    } else if (name == "table") {
      EndBlock();
      if (!closing) Begin(TBlockKind::Table);
    } else if (name == "tr") {
      // Dropped before rows or cells are added, since a growing vector moves its elements and
      // FCell would dangle.
      FCell = nullptr;
      if (!closing && InTable()) FDoc.blocks.back().rows.emplace_back();
    } else if (name == "td" || name == "th") {
      FCell = nullptr;
      if (!closing && InTable()) {
        auto& rows = FDoc.blocks.back().rows;
        // A cell without a row tag before it gets a row of its own, so back() below has one.
        if (rows.empty()) rows.emplace_back();
        rows.back().push_back(TCell{{}, name == "th"});
        FCell = &rows.back().back();
      }
    } else if (name == "a" && !closing) {
      std::string anchor = Attribute(attrs, "name");
      if (anchor.empty()) anchor = Attribute(attrs, "id");
      if (!anchor.empty()) Anchor(anchor);
    }
  }

  bool InTable() const { return FOpen && FDoc.blocks.back().kind == TBlockKind::Table; }

  void Begin(TBlockKind kind) {
    TBlock block;
    block.kind = kind;
    // Anchors met while no block was open go to the block that follows them.
    block.anchors = std::move(FAnchors);
    FAnchors.clear();
    FDoc.blocks.push_back(std::move(block));
    FOpen = true;
    FCell = nullptr;
    FSpace = false;
  }
  void EndBlock() {
    // The block stays in the document; it merely takes no more text.
    FOpen = false;
    FCell = nullptr;
  }
  void Item() {
    // An item outside any list gets an unordered one, which stays for the items after it, so they
    // share depth 1.
    if (FLists.empty()) FLists.push_back(TList{false});
    Begin(TBlockKind::ListItem);
    TList& list = FLists.back();
    TBlock& block = FDoc.blocks.back();
    block.marker = list.ordered ? std::to_string(++list.count) + "." : "・";
    block.depth = static_cast<int>(FLists.size());
  }
  // A paragraph inside a list item or a cell only starts a new line there.
  void Paragraph(bool closing) {
    if (FOpen && (FDoc.blocks.back().kind == TBlockKind::ListItem || InTable())) {
      // Breaks only when there is text already, so a paragraph tag right after an item's tag
      // leaves no blank line.
      if (!closing && Runs() && !Runs()->empty()) Break();
      return;
    }
    EndBlock();
    if (!closing) Begin(TBlockKind::Paragraph);
  }
  void Anchor(const std::string& name) {
    if (FOpen) FDoc.blocks.back().anchors.push_back(name);
    else FAnchors.push_back(name);
  }

  // Where text goes now; null inside a table but outside its cells.
  std::vector<TRun>* Runs() {
    if (!FOpen) return nullptr;
    TBlock& block = FDoc.blocks.back();
    if (block.kind == TBlockKind::Table) return FCell ? &FCell->runs : nullptr;
    return &block.runs;
  }
  TFace Face() {
    // Needs a block to exist, which Break and Append see to. The block's kind outranks mono, and
    // mono outranks bold: code inside bold text comes out as Mono.
    const TBlockKind kind = FDoc.blocks.back().kind;
    if (kind == TBlockKind::Title) return TFace::Title;
    if (kind == TBlockKind::Heading) return TFace::Heading;
    if (FMono > 0) return TFace::Mono;
    if (FBold > 0 || (FCell && FCell->header)) return TFace::Bold;
    return TFace::Text;
  }

  void Break() {
    if (InTable() && !FCell) return;
    if (!FOpen) Begin(TBlockKind::Paragraph);
    if (std::vector<TRun>* runs = Runs()) runs->push_back(TRun{"\n", Face()});
    FSpace = false;
  }

  void Text(std::string_view raw) {
    std::string text;
    // Tags were split off before entities are decoded here, so "&lt;" yields a plain '<' and
    // cannot open a tag. A no-break space becomes two bytes that IsSpace does not match, and so is
    // not collapsed.
    for (std::size_t i = 0; i < raw.size(); ++i) {
      std::size_t length = 0;
      if (raw[i] == '&' && Entity(raw.substr(i + 1), text, length)) i += length;
      else text += raw[i];
    }
    if (FInTitle) {
      for (char c : text) {
        if (IsSpace(c)) {
          if (!FDoc.title.empty() && FDoc.title.back() != ' ') FDoc.title += ' ';
        } else {
          FDoc.title += c;
        }
      }
      return;
    }
    if (FInHead) return;
    for (char c : text) {
      if (IsSpace(c)) {
        // A blank is only noted; Append writes one space when the next character comes. Several
        // blanks thus become one, and those at the end of a block vanish.
        FSpace = true;
        FNewline = FNewline || c == '\n';
        continue;
      }
      if (!Runs()) {
        if (InTable()) continue;  // text between cells
        Begin(TBlockKind::Paragraph);
      }
      Append(c);
    }
  }

  void Append(char c) {
    std::vector<TRun>& runs = *Runs();
    const TFace face = Face();
    // Text arrives byte by byte. A space may go in only before a lead byte, else it would split a
    // UTF-8 character.
    const bool lead = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (FSpace && lead && !runs.empty() && runs.back().text != "\n") {
      // A line break in the source between two Japanese characters is no
      // space: the text was only wrapped there.
      const unsigned char before = static_cast<unsigned char>(runs.back().text.back());
      // Compares the last byte before the blank with the first after it: "日本", newline, "語" is
      // joined, while "Word", newline, "語" gets a space, as 'd' is below 0x80.
      const bool wide = before >= 0x80 && static_cast<unsigned char>(c) >= 0x80;
      if (!(FNewline && wide)) AppendTo(runs, face, ' ');
    }
    if (lead) FSpace = FNewline = false;
    AppendTo(runs, face, c);
  }
  static void AppendTo(std::vector<TRun>& runs, TFace face, char c) {
    // A "\n" run is left alone, because the line breaker knows a forced break by a run holding
    // nothing else.
    if (runs.empty() || runs.back().face != face || runs.back().text == "\n") runs.push_back(TRun{"", face});
    runs.back().text += c;
  }

  TDocument FDoc;
  bool FOpen = false;
  // Points into the last block's rows; null outside a cell.
  TCell* FCell = nullptr;
  std::vector<TList> FLists;
  // Names waiting for the next block to begin.
  std::vector<std::string> FAnchors;
  int FBold = 0, FMono = 0;
  bool FInTitle = false, FInHead = false;
  // A blank seen since the last character and not yet written, and whether a newline was among
  // such blanks.
  bool FSpace = false, FNewline = false;
};

}  // namespace

TDocument Parse(std::string_view html) { return TParser().Run(html); }

// Returns the message for the user, or "" when the file can be shown.
std::string NotAPage(std::string_view bytes, const std::string& path) {
  // The classic help compiler's files begin with this magic number.
  if (bytes.substr(0, 4) == std::string_view("\x3F\x5F\x03\x00", 4))
    return "ヘルプファイル \"" + path + "\" は Windows ヘルプ形式のファイルです。このプログラムのヘルプは HTML のページなので、表示できません。";
  // HTML is text: no control characters but blanks and line ends, and a tag
  // (or a comment) first, after a byte order mark and blanks.
  const bool text = std::none_of(bytes.begin(), bytes.end(), [](char c) {
    const auto b = static_cast<unsigned char>(c);
    return (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f') || b == 0x7F;
  });
  std::string_view rest = bytes;
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
  // A file that is empty or all blanks is refused as well. Bytes from 0x80 up pass, whatever their
  // encoding.
  if (text && !rest.empty() && rest.front() == '<') return "";
  return "ヘルプファイル \"" + path + "\" はヘルプのページ（HTML）ではないため、表示できません。";
}

}  // namespace helppage

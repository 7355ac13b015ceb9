/*
 * Turns an HTML help page into text placed at pixel positions. Parse reads the markup into a
 * document of blocks, each holding runs of text in one face, or rows of cells for a table. Lay
 * then walks the blocks downwards, breaks their runs into lines with widths from the caller's
 * TMeasure, and records texts, rules, header shades and anchor positions. NotAPage tells
 * beforehand whether a file can be shown at all, and FontFor gives the font for a face, which has
 * to match what the measure used or the placed texts will not line up.
 */
#include "forms/helppage.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>

#include "rtl/unicode.h"

namespace helppage {

namespace {

// --- parsing -----------------------------------------------------------------

std::string Lower(std::string_view s) {
  std::string out(s);
  // The cast is needed because tolower is undefined for negative values, which bytes of UTF-8 text
  // can be as plain char. The length stays the same, so Attribute can use positions found in the
  // lowered copy on the original.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Bytes of multi-byte characters never match, so a no-break space is not a blank here and survives
// the collapsing of blanks.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }

// The value of attribute Name in a tag's attribute text, "" if absent.
std::string Attribute(std::string_view attrs, std::string_view name) {
  // Names are sought in the lowered text, while the value is cut from the original to keep its
  // case. The name passed in must be lower case and not empty.
  const std::string lower = Lower(attrs);
  std::size_t at = 0;
  while ((at = lower.find(name, at)) != std::string::npos) {
    const bool starts = at == 0 || IsSpace(lower[at - 1]);
    std::size_t p = at + name.size();
    while (p < lower.size() && IsSpace(lower[p])) ++p;
    // A hit counts only as a whole name with a value: in data-name="x" the hit follows a hyphen,
    // so the search moves on.
    if (!starts || p >= lower.size() || lower[p] != '=') {
      at += name.size();
      continue;
    }
    ++p;
    while (p < attrs.size() && IsSpace(attrs[p])) ++p;
    if (p < attrs.size() && (attrs[p] == '"' || attrs[p] == '\'')) {
      const std::size_t end = attrs.find(attrs[p], p + 1);
      // A quote that is never closed takes the rest of the tag.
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
  // The limit keeps a stray ampersand from pairing with a semicolon much further on.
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
  // Zero covers unknown names and numbers that do not parse; surrogates and values past 0x10FFFF
  // have no UTF-8 form. On false nothing is appended, and the caller keeps the ampersand as plain
  // text.
  if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  AppendUtf8(out, cp);
  // Counted from after the ampersand: for "#x3042;" the semicolon is at 6, so the length is 7.
  length = semi + 1;
  return true;
}

// Builds the document in one pass, without a tree. The last block is the one being filled while
// FOpen is set, and FCell is the table cell being filled. Unknown tags are ignored but their text
// is kept, and a missing end tag does little harm because each new block closes the one before.
class TParser {
public:
  // Good for one page per parser, since the document is moved out at the end and the state is not
  // reset.
  TDocument Run(std::string_view html) {
    std::size_t i = 0;
    while (i < html.size()) {
      if (html[i] != '<') {
        const std::size_t end = std::min(html.find('<', i), html.size());
        Text(html.substr(i, end - i));
        i = end;
        continue;
      }
      // Comments are skipped before tags are looked at, since a comment may hold a '>' that would
      // end a tag early. One that is never closed swallows the rest of the page.
      if (html.compare(i, 4, "<!--") == 0) {
        const std::size_t end = html.find("-->", i + 4);
        i = end == std::string_view::npos ? html.size() : end + 3;
        continue;
      }
      const std::size_t end = html.find('>', i);
      // A tag cut off by the end of the text is dropped.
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

  // Takes what stands between the angle brackets. The name also ends at a slash, so "br/" is read
  // as br.
  void Tag(std::string_view body) {
    const bool closing = !body.empty() && body[0] == '/';
    if (closing) body.remove_prefix(1);
    std::size_t n = 0;
    while (n < body.size() && !IsSpace(body[n]) && body[n] != '/') ++n;
    const std::string name = Lower(body.substr(0, n));
    const std::string_view attrs = body.substr(n);
    if (name == "title") FInTitle = !closing;
    else if (name == "head") FInHead = !closing;
    else if (name == "b" || name == "strong") FBold += closing ? (FBold > 0 ? -1 : 0) : 1;
    else if (name == "tt" || name == "code" || name == "kbd") FMono += closing ? (FMono > 0 ? -1 : 0) : 1;
    else if (name == "br") Break();
    else if (name == "p") Paragraph(closing);
    else if (name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6') {
      EndBlock();
      // Levels 1 and 2 become titles, 3 to 6 headings.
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
      // The pointer is cleared before the rows grow, as their growth may move the cells it points
      // into.
      FCell = nullptr;
      if (!closing && InTable()) FDoc.blocks.back().rows.emplace_back();
    } else if (name == "td" || name == "th") {
      FCell = nullptr;
      if (!closing && InTable()) {
        auto& rows = FDoc.blocks.back().rows;
        // A cell without a row before it gets one.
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

  // FOpen is set only after a block has been added, so back() is valid whenever it is reached.
  bool InTable() const { return FOpen && FDoc.blocks.back().kind == TBlockKind::Table; }

  // Starts a block and hands it the anchors met since the last one closed. Adding a block can move
  // the others, so FCell must not outlast it; clearing FSpace keeps a blank left from earlier text
  // out of the new block.
  void Begin(TBlockKind kind) {
    TBlock block;
    block.kind = kind;
    block.anchors = std::move(FAnchors);
    FAnchors.clear();
    FDoc.blocks.push_back(std::move(block));
    FOpen = true;
    FCell = nullptr;
    FSpace = false;
  }
  void EndBlock() {
    FOpen = false;
    FCell = nullptr;
  }
  void Item() {
    // An item outside any list is treated as part of a bulleted one.
    if (FLists.empty()) FLists.push_back(TList{false});
    Begin(TBlockKind::ListItem);
    TList& list = FLists.back();
    TBlock& block = FDoc.blocks.back();
    // The number is counted per list, so a nested ordered list starts again at 1 and the outer one
    // carries on after it.
    block.marker = list.ordered ? std::to_string(++list.count) + "." : "・";
    block.depth = static_cast<int>(FLists.size());
  }
  // A paragraph inside a list item or a cell only starts a new line there.
  void Paragraph(bool closing) {
    if (FOpen && (FDoc.blocks.back().kind == TBlockKind::ListItem || InTable())) {
      // The break is added only after some text, so a cell or item that opens with a paragraph
      // does not start with an empty line.
      if (!closing && Runs() && !Runs()->empty()) Break();
      return;
    }
    EndBlock();
    if (!closing) Begin(TBlockKind::Paragraph);
  }
  void Anchor(const std::string& name) {
    // An anchor within an open block leads to the top of that block, for a table the top of the
    // whole table; one between blocks waits for the next Begin.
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
  // Needs at least one block. The kind of block decides first, so bold or code in a heading keeps
  // the heading's face, and fixed width wins over bold.
  TFace Face() {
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
    // A run of exactly "\n" is the sign for a forced break that Pieces looks for. It cannot arise
    // from page text, because Text takes newlines as blanks.
    if (std::vector<TRun>* runs = Runs()) runs->push_back(TRun{"\n", Face()});
    FSpace = false;
  }

  // Entities are decoded before blanks are collapsed, so a newline written as an entity counts as
  // a blank as well.
  void Text(std::string_view raw) {
    std::string text;
    for (std::size_t i = 0; i < raw.size(); ++i) {
      std::size_t length = 0;
      if (raw[i] == '&' && Entity(raw.substr(i + 1), text, length)) i += length;
      else text += raw[i];
    }
    // Tested before the head, since the title stands inside it and its text would otherwise be
    // dropped.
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
        // A blank is only noted here; Append writes it when the next character arrives. Runs of
        // blanks thus shrink to one, and blanks at the end of a block vanish.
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

  // Takes one byte at a time; Runs must not be null. Only the first byte of a character may bring
  // the pending blank with it, so a character is never split by a space.
  void Append(char c) {
    std::vector<TRun>& runs = *Runs();
    const TFace face = Face();
    const bool lead = (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (FSpace && lead && !runs.empty() && runs.back().text != "\n") {
      // A line break in the source between two Japanese characters is no
      // space: the text was only wrapped there.
      const unsigned char before = static_cast<unsigned char>(runs.back().text.back());
      const bool wide = before >= 0x80 && static_cast<unsigned char>(c) >= 0x80;
      // "foo", newline, "bar" becomes "foo bar", while two Japanese characters split by a newline
      // are joined. Parted by blanks alone, they keep one space.
      if (!(FNewline && wide)) AppendTo(runs, face, ' ');
    }
    if (lead) FSpace = FNewline = false;
    AppendTo(runs, face, c);
  }
  static void AppendTo(std::vector<TRun>& runs, TFace face, char c) {
    // Starts a new run on a change of face and after a break, so the break's run stays exactly
    // "\n".
    if (runs.empty() || runs.back().face != face || runs.back().text == "\n") runs.push_back(TRun{"", face});
    runs.back().text += c;
  }

  TDocument FDoc;
  bool FOpen = false;
  // Points into the rows of the last block; valid only until a cell, row or block is added.
  TCell* FCell = nullptr;
  std::vector<TList> FLists;
  std::vector<std::string> FAnchors;
  int FBold = 0, FMono = 0;
  bool FInTitle = false, FInHead = false;
  bool FSpace = false, FNewline = false;
};

// --- line breaking -----------------------------------------------------------

uint32_t CodePoint(std::string_view ch) {
  // Expects the bytes of one character and gives 0 if nothing comes out. Characters beyond 0xFFFF
  // arrive as a surrogate pair: D842 DFB7 gives 0x10000 + 0x10800 + 0x3B7 = 0x20BB7.
  const std::u16string u = Utf8ToUtf16(ch);
  if (u.empty()) return 0;
  if (u.size() == 2 && u[0] >= 0xD800 && u[0] <= 0xDBFF) return 0x10000 + ((u[0] - 0xD800u) << 10) + (u[1] - 0xDC00u);
  return u[0];
}

bool IsWide(uint32_t cp) {
  // Characters a line may break beside without a space, such as kana, Chinese characters, Hangul
  // and full-width forms.
  return (cp >= 0x2E80 && cp <= 0x9FFF) || (cp >= 0xAC00 && cp <= 0xD7AF) || (cp >= 0xF900 && cp <= 0xFAFF) ||
         (cp >= 0xFE30 && cp <= 0xFE4F) || (cp >= 0xFF00 && cp <= 0xFFEF) || (cp >= 0x20000 && cp <= 0x3FFFF);
}

// The bound comes first because the cast would cut larger values down: 0x23001 would pass for
// 0x3001, the Japanese comma.
bool OneOf(uint32_t cp, std::u16string_view set) { return cp < 0x10000 && set.find(static_cast<char16_t>(cp)) != set.npos; }

// Characters that do not begin a line, and those that do not end one.
bool NoBreakBefore(uint32_t cp) {
  return OneOf(cp, u"、。，．・：；？！ー）」』】〕｝〉》’”ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ～〜ゝゞヽヾ々)]},.;:!?%");
}
bool NoBreakAfter(uint32_t cp) { return OneOf(cp, u"（「『【〔｛〈《‘“([{"); }

bool BreakBetween(uint32_t a, uint32_t b) {
  // The bans win over the permission below, so a full stop stays with the character before it. Two
  // Latin letters allow no break, which keeps words whole.
  if (NoBreakAfter(a) || NoBreakBefore(b)) return false;
  return IsWide(a) || IsWide(b);
}

// Bytes from at to the next character start. The result is at least 1, even on malformed text, so
// the loops that step by it move forward.
std::size_t CharLength(std::string_view s, std::size_t at) {
  std::size_t n = 1;
  while (at + n < s.size() && (static_cast<unsigned char>(s[at + n]) & 0xC0) == 0x80) ++n;
  return n;
}

// The smallest unit a line is not broken in: a word, one Japanese
// character with the punctuation that clings to it, a space, or a forced
// break. It may hold text of several faces.
struct TPiece {
  std::vector<TRun> parts;
  int width = 0;
  // A forced piece has no width and one empty run, whose face sets the height of the line if
  // nothing else stands on it.
  bool space = false, forced = false;
};

void AddTo(TPiece& piece, TFace face, std::string_view ch) {
  if (piece.parts.empty() || piece.parts.back().face != face) piece.parts.push_back(TRun{"", face});
  piece.parts.back().text += ch;
}

// Measures each run as a whole string, since the widths of single characters need not add up to
// it.
int Measure(const TPiece& piece, TMeasure& measure) {
  int w = 0;
  for (const TRun& r : piece.parts) w += measure.Width(r.text, r.face);
  return w;
}

// Splits runs into pieces. The piece being built and the previous character carry over from run to
// run, so a bold word followed by a plain comma stays one piece.
std::vector<TPiece> Pieces(const std::vector<TRun>& runs, TMeasure& measure) {
  std::vector<TPiece> pieces;
  TPiece current;
  uint32_t previous = 0;
  // Closes the piece being built, if there is one; the width is measured here, once the piece is
  // complete.
  const auto finish = [&] {
    if (current.parts.empty()) return;
    current.width = Measure(current, measure);
    pieces.push_back(std::move(current));
    current = TPiece{};
  };
  for (const TRun& run : runs) {
    if (run.text == "\n") {
      finish();
      TPiece forced;
      forced.forced = true;
      forced.parts.push_back(TRun{"", run.face});
      pieces.push_back(std::move(forced));
      previous = 0;
      continue;
    }
    for (std::size_t i = 0; i < run.text.size();) {
      const std::size_t n = CharLength(run.text, i);
      const std::string_view ch = std::string_view(run.text).substr(i, n);
      i += n;
      // A no-break space is a different character, so it takes the path below and ties its
      // neighbours into one piece.
      if (ch == " ") {
        finish();
        TPiece space;
        space.space = true;
        AddTo(space, run.face, ch);
        space.width = Measure(space, measure);
        pieces.push_back(std::move(space));
        previous = ' ';
        continue;
      }
      const uint32_t cp = CodePoint(ch);
      if (!current.parts.empty() && BreakBetween(previous, cp)) finish();
      AddTo(current, run.face, ch);
      previous = cp;
    }
  }
  finish();
  return pieces;
}

// A piece wider than the line is cut between any two characters.
std::vector<TPiece> CutToFit(const TPiece& piece, int width, TMeasure& measure) {
  // Begins with one empty piece to fill. With a width of 30 and characters of 10, each piece takes
  // three.
  std::vector<TPiece> out(1);
  for (const TRun& part : piece.parts) {
    for (std::size_t i = 0; i < part.text.size();) {
      const std::size_t n = CharLength(part.text, i);
      TPiece trial = out.back();
      AddTo(trial, part.face, std::string_view(part.text).substr(i, n));
      trial.width = Measure(trial, measure);
      // A character is accepted into an empty piece even if it is wider than the line, so the
      // cutting moves on at any width.
      if (trial.width > width && !out.back().parts.empty()) {
        out.emplace_back();
        AddTo(out.back(), part.face, std::string_view(part.text).substr(i, n));
        out.back().width = Measure(out.back(), measure);
      } else {
        out.back() = std::move(trial);
      }
      i += n;
    }
  }
  return out;
}

class TLayouter {
public:
  TLayouter(TLayout& out, TMeasure& measure) : FOut(out), FMeasure(measure) {}

  // Lays Runs out in Width pixels from (X, Y); returns the height used and
  // the widest line.
  struct TExtent {
    int height = 0, width = 0;
  };
  // With place false it only measures, which Lay uses to find the height of a table row before
  // placing its cells. Both calls must get the same width, or the heights differ.
  TExtent Flow(const std::vector<TRun>& runs, int x, int y, int width, bool place) {
    std::vector<TPiece> pieces;
    for (TPiece& p : Pieces(runs, FMeasure)) {
      if (!p.space && !p.forced && p.width > width) {
        for (TPiece& cut : CutToFit(p, width, FMeasure)) pieces.push_back(std::move(cut));
      } else {
        pieces.push_back(std::move(p));
      }
    }
    TExtent extent;
    // Holds pointers into pieces, so that list must be complete by now and must not grow.
    std::vector<const TPiece*> line;
    int lineWidth = 0;
    const auto endLine = [&](TFace emptyFace) {
      // Spaces at the end of a line are taken off, so they do not count towards its width.
      while (!line.empty() && line.back()->space) {
        lineWidth -= line.back()->width;
        line.pop_back();
      }
      int height = 0;
      for (const TPiece* p : line)
        for (const TRun& r : p->parts) height = std::max(height, FMeasure.LineHeight(r.face));
      // An empty line, from two breaks in a row, is as high as the face of its break.
      if (height == 0) height = FMeasure.LineHeight(emptyFace);
      if (place) Place(line, x, y + extent.height, height);
      extent.height += height;
      extent.width = std::max(extent.width, lineWidth);
      line.clear();
      lineWidth = 0;
    };
    for (const TPiece& p : pieces) {
      if (p.forced) {
        endLine(p.parts.front().face);
        continue;
      }
      // A space never begins a line, whether it follows a wrap or a break.
      if (p.space && line.empty()) continue;
      // With a width of 100 and pieces of 60, a space of 5 and 40, the last would reach 105; the
      // line ends at 60 without its space and the 40 starts the next. Spaces themselves may pass
      // the edge, as they are trimmed if the line ends there.
      if (!p.space && !line.empty() && lineWidth + p.width > width) {
        endLine(TFace::Text);
      }
      line.push_back(&p);
      lineWidth += p.width;
    }
    // A break at the very end closes its own line and adds no empty one after it.
    if (!line.empty()) endLine(TFace::Text);
    return extent;
  }

  // The widest line Runs make when nothing has to wrap, and their widest
  // unbreakable piece.
  std::pair<int, int> Widths(const std::vector<TRun>& runs) {
    // Gives a table column its upper and lower limit: at widest no line has to wrap, and at
    // longest no word has to be cut.
    int widest = 0, longest = 0, line = 0;
    for (const TPiece& p : Pieces(runs, FMeasure)) {
      if (p.forced) {
        line = 0;
        continue;
      }
      line += p.width;
      widest = std::max(widest, line);
      if (!p.space) longest = std::max(longest, p.width);
    }
    return {widest, longest};
  }

private:
  void Place(const std::vector<const TPiece*>& line, int x, int y, int height) {
    TPlacedText text;
    // Writes out the text gathered so far and moves x past it. Neighbouring pieces of one face are
    // joined first, so a line in a single face becomes one placed text.
    const auto flush = [&] {
      if (text.text.empty()) return;
      const int w = FMeasure.Width(text.text, text.face);
      FOut.texts.push_back(text);
      x += w;
      text.text.clear();
    };
    for (const TPiece* p : line)
      for (const TRun& r : p->parts) {
        if (r.face != text.face) flush();
        if (text.text.empty()) text = TPlacedText{x, y, height, r.face, ""};
        text.text += r.text;
      }
    flush();
  }

  TLayout& FOut;
  TMeasure& FMeasure;
};

}  // namespace

// Each call gets a fresh parser, as one parser serves only one page.
TDocument Parse(std::string_view html) { return TParser().Run(html); }

// Returns an empty string for a page that can be shown, else the message for the user. An empty
// file has no tag and gets the message too.
std::string NotAPage(std::string_view bytes, const std::string& path) {
  // The classic help compiler's files begin with this magic number.
  if (bytes.substr(0, 4) == std::string_view("\x3F\x5F\x03\x00", 4))
    return "ヘルプファイル \"" + path + "\" は Windows ヘルプ形式のファイルです。このプログラムのヘルプは HTML のページなので、表示できません。";
  // HTML is text: no control characters but blanks and line ends, and a tag
  // (or a comment) first, after a byte order mark and blanks.
  const bool text = std::none_of(bytes.begin(), bytes.end(), [](char c) {
    // Without the cast, bytes from 0x80 up could be negative and count as control characters,
    // which would refuse pages with Japanese text.
    const auto b = static_cast<unsigned char>(c);
    return (b < 0x20 && b != '\t' && b != '\n' && b != '\r' && b != '\f') || b == 0x7F;
  });
  std::string_view rest = bytes;
  if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
  while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
  if (text && !rest.empty() && rest.front() == '<') return "";
  return "ヘルプファイル \"" + path + "\" はヘルプのページ（HTML）ではないため、表示できません。";
}

TLayout Lay(const TDocument& doc, int width, TMeasure& measure) {
  TLayout out;
  TLayouter flow(out, measure);
  const int line = measure.LineHeight(TFace::Text);
  const int margin = std::max(8, line * 4 / 5), top = std::max(6, line * 2 / 3);
  // Kept at 1 or more so that a very narrow view still gives the line breaking a positive width.
  const int room = std::max(1, width - 2 * margin);
  const int em = std::max(1, measure.Width("あ", TFace::Text));
  out.lineStep = line;
  out.width = width;

  int y = top;
  int gap = 0;  // the space owed before the next block
  bool first = true;
  for (const TBlock& block : doc.blocks) {
    int before = line / 2, after = line / 2;
    switch (block.kind) {
      case TBlockKind::Title: before = line; after = line / 2; break;
      case TBlockKind::Heading: before = line; after = line / 3; break;
      case TBlockKind::ListItem: before = after = line / 4; break;
      default: break;
    }
    // The gap between blocks is the larger of the two wishes, not their sum: with a line of 20, a
    // heading asks for 6 below and a paragraph for 10 above, so 10 is used.
    if (!first) y += std::max(gap, before);
    first = false;
    // Taken after the gap is added, so an anchor leads to the block's own top.
    for (const std::string& name : block.anchors) out.anchors.emplace(name, y);

    if (block.kind == TBlockKind::Table) {
      const int padX = std::max(4, line * 2 / 5), padY = std::max(2, line / 5);
      std::size_t columns = 0;
      // Rows may differ in length; the longest sets the number of columns.
      for (const auto& row : block.rows) columns = std::max(columns, row.size());
      std::vector<int> natural(columns, 0), least(columns, 0);
      for (const auto& row : block.rows)
        for (std::size_t c = 0; c < row.size(); ++c) {
          const auto [widest, longest] = flow.Widths(row[c].runs);
          natural[c] = std::max(natural[c], widest);
          least[c] = std::max(least[c], longest);
        }
      // Every column as wide as its longest line where the view allows;
      // else the room left above the narrowest is shared out by need.
      const int frame = static_cast<int>(columns) * (2 * padX + 1) + 1;
      int sumNatural = 0, sumLeast = 0;
      for (std::size_t c = 0; c < columns; ++c) {
        sumNatural += natural[c];
        sumLeast += least[c];
      }
      std::vector<int> widths = natural;
      if (sumNatural + frame > room) {
        // Suppose room 235, frame 35, natural widths 300 and 100, and least widths 60 and 40. Then
        // extra is 100 and need 300, so the columns get 60 + 80 = 140 and 40 + 20 = 60, which
        // fills the room exactly. If even the least widths do not fit, extra is 0 and the table
        // becomes wider than the room.
        const int extra = std::max(0, room - frame - sumLeast);
        const int need = sumNatural - sumLeast;
        for (std::size_t c = 0; c < columns; ++c)
          widths[c] = least[c] + (need > 0 ? static_cast<int>(static_cast<long long>(extra) * (natural[c] - least[c]) / need) : 0);
      }
      int tableWidth = 1;
      for (int w : widths) tableWidth += w + 2 * padX + 1;
      const int tableTop = y;
      for (const auto& row : block.rows) {
        // The tallest cell sets the height, and a row of empty cells is still one line high. It
        // has to be known before the cells are placed, as the header shades need it.
        int height = line;
        for (std::size_t c = 0; c < row.size(); ++c)
          height = std::max(height, flow.Flow(row[c].runs, 0, 0, widths[c], false).height);
        height += 2 * padY;
        out.rules.push_back(TRect{margin, y, margin + tableWidth, y + 1});
        int x = margin + 1;
        for (std::size_t c = 0; c < columns; ++c) {
          // A row with fewer cells leaves the remaining columns blank, but x still steps over
          // them.
          if (c < row.size()) {
            if (row[c].header) out.shades.push_back(TRect{x, y + 1, x + widths[c] + 2 * padX, y + 1 + height});
            flow.Flow(row[c].runs, x + padX, y + 1 + padY, widths[c], true);
          }
          x += widths[c] + 2 * padX + 1;
        }
        // One more pixel for the rule above the row, so the next row's rule lies right below this
        // one.
        y += height + 1;
      }
      out.rules.push_back(TRect{margin, y, margin + tableWidth, y + 1});
      int x = margin;
      // One vertical rule more than there are columns, drawn last because only now is the bottom
      // of the table known.
      for (std::size_t c = 0; c <= columns; ++c) {
        out.rules.push_back(TRect{x, tableTop, x + 1, y + 1});
        if (c < columns) x += widths[c] + 2 * padX + 1;
      }
      y += 1;
    } else {
      int indent = 0;
      if (block.kind == TBlockKind::ListItem) {
        indent = block.depth * 2 * em;
        const int markerWidth = measure.Width(block.marker, TFace::Text);
        // The marker is set to end a third of an em before the text, so "9." and "10." line up on
        // the right.
        out.texts.push_back(TPlacedText{margin + indent - markerWidth - em / 3, y, line, TFace::Text, block.marker});
      }
      // The indent stops at half the room, so deeply nested items keep at least the other half for
      // their text.
      const int x = margin + std::min(indent, room / 2);
      y += flow.Flow(block.runs, x, y, room - (x - margin), true).height;
    }
    gap = after;
  }
  // The space owed after the last block is not added; the page ends with the same margin as at the
  // top.
  out.height = y + top;
  return out;
}

TFont FontFor(TFace face) {
  TFont font;
  font.SetCharset(SHIFTJIS_CHARSET);
  font.SetName(face == TFace::Mono ? "ＭＳ ゴシック" : "ＭＳ Ｐゴシック");
  // Negative heights give the character height in pixels: 20 for titles, 16 for headings and 14
  // for the rest.
  font.SetHeight(face == TFace::Title ? -20 : face == TFace::Heading ? -16 : -14);
  font.SetStyle(face == TFace::Text || face == TFace::Mono ? TFontStyles{0} : TFontStyles{fsBold});
  return font;
}

// Centres over the screen when the owner has no size.
TRect CentredOver(const TRect& owner, int width, int height, const TRect& screen) {
  const TRect& over = owner.Width() > 0 && owner.Height() > 0 ? owner : screen;
  int x = over.Left + (over.Width() - width) / 2;
  int y = over.Top + (over.Height() - height) / 2;
  // The lower limit is applied last, so a window wider than the screen starts at its left edge
  // instead of beyond it.
  x = std::max(screen.Left, std::min(x, screen.Right - width));
  y = std::max(screen.Top, std::min(y, screen.Bottom - height));
  return TRect{x, y, x + width, y + height};
}

}  // namespace helppage

// The help page: what the parser makes of the help file's HTML, and which
// files the viewer takes as a page.
#include "helppage/parser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

using namespace helppage;

// A page in a line each block: P/T/H/L<marker>/TABLE, then its runs with
// *bold*, `mono` and / for a forced break; table cells as | a | b |, a
// header cell as ^text^; anchors as #name before the block.
std::string Describe(const TDocument& doc) {
  const auto runs = [](const std::vector<TRun>& rs) {
    std::string s;
    for (const TRun& r : rs) {
      if (r.text == "\n") s += "/";
      else if (r.face == TFace::Bold) s += "*" + r.text + "*";
      else if (r.face == TFace::Mono) s += "`" + r.text + "`";
      else s += r.text;
    }
    return s;
  };
  std::string out = doc.title.empty() ? "" : "title " + doc.title + "\n";
  for (const TBlock& b : doc.blocks) {
    for (const std::string& a : b.anchors) out += "#" + a + " ";
    switch (b.kind) {
      case TBlockKind::Paragraph: out += "P " + runs(b.runs); break;
      case TBlockKind::Title: out += "T " + runs(b.runs); break;
      case TBlockKind::Heading: out += "H " + runs(b.runs); break;
      case TBlockKind::ListItem: out += "L" + std::to_string(b.depth) + b.marker + " " + runs(b.runs); break;
      case TBlockKind::Table:
        out += "TABLE";
        for (const auto& row : b.rows) {
          out += " |";
          for (const TCell& c : row) {
            TCell plain = c;
            for (TRun& r : plain.runs) r.face = TFace::Text;  // header cells say so below
            out += c.header ? " ^" + runs(plain.runs) + "^ |" : " " + runs(c.runs) + " |";
          }
        }
        break;
    }
    out += "\n";
  }
  return out;
}

TEST(HelpPageParse, BlocksRunsAndText) {
  struct Case {
    const char* html;
    const char* page;
  };
  const Case cases[] = {
      {"<html><head><title> 題\n名 </title></head><body><h2>見出し</h2><p>本文</p></body></html>",
       "title 題 名\nT 見出し\nP 本文\n"},
      // Source lines wrapped inside Japanese text join without a space;
      // elsewhere white space is one space, none at a block's edges.
      {"<p> このプログラムは、\n  ゲームの\nsave  file\tです。\n</p>", "P このプログラムは、ゲームの save file です。\n"},
      {"<p>a<br>b<br/>c</p>", "P a/b/c\n"},
      {"<p>押す<b>「書き込み」</b>と<tt>~/.local</tt>に</p>", "P 押す*「書き込み」*と`~/.local`に\n"},
      {"<p>&lt;a&gt; &amp; &quot;&#x41;&#66;&nbsp;&unknown; &amp</p>", "P <a> & \"AB\u00a0&unknown; &amp\n"},
      {"<ol><li>一<li>二</li></ol><ul><li>点<ol><li>入れ子</li></ol></li></ul>",
       "L11. 一\nL12. 二\nL1・ 点\nL21. 入れ子\n"},
      {"<table border=1><tr><th>項目</th><th>値</th></tr>\n<tr><td>Ａｔｔ</td><td>0～99<br>既定 0</td></tr></table>",
       "TABLE | ^項目^ | ^値^ | | Ａｔｔ | 0～99/既定 0 |\n"},
      {"<a name=\"1\"></a><h2>使い方</h2><p>x<a id=here>y</a></p>", "#1 T 使い方\n#here P xy\n"},
      // Text outside any block, an unclosed tag and a comment.
      {"前<!-- <p>隠れ</p> -->後<h3>終わり", "P 前後\nH 終わり\n"},
      {"<p>a</p><p></p><p>b", "P a\nP \nP b\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Describe(Parse(c.html)), c.page) << c.html;
}

// The viewer shows HTML pages only; anything else gets a message naming
// the file instead of its bytes as text.
TEST(HelpPageFile, OnlyHtmlTextIsAPage) {
  const struct {
    std::string bytes;
    const char* says;  // a part of the message; nullptr: a page
  } cases[] = {
      {"<html><body>ok</body></html>", nullptr},
      {"\xEF\xBB\xBF\r\n  <!-- guide -->\n<h2>見出し</h2>", nullptr},
      {std::string("?_\x03\0\xFF\xFF\xFF\xFF", 8) + "WinHelp", "Windows ヘルプ形式"},
      {std::string("<html>\0\x01", 8), "HTML）ではない"},
      {"\x89PNG\r\n\x1A\n", "HTML）ではない"},
      {"plain text, no page", "HTML）ではない"},
      {"", "HTML）ではない"},
  };
  for (const auto& c : cases) {
    const std::string why = NotAPage(c.bytes, "/opt/saveedit.HLP");
    if (!c.says) {
      EXPECT_EQ(why, "") << c.bytes;
      continue;
    }
    EXPECT_NE(why.find(c.says), std::string::npos) << why;
    EXPECT_NE(why.find("\"/opt/saveedit.HLP\""), std::string::npos) << why;
  }
  std::ifstream in(SAVEEDIT_HELP_SOURCE);
  std::stringstream html;
  html << in.rdbuf();
  EXPECT_EQ(NotAPage(html.str(), "saveedit.HLP"), "") << "the program's own help file";
}

TEST(HelpPageFile, TheHelpFileHasNoHandBreaksInItsText) {
  // The guide flows to the window: a <br> would break it in mid-sentence
  // wherever the viewer is wider.
  std::ifstream in(SAVEEDIT_HELP_SOURCE);
  std::stringstream html;
  html << in.rdbuf();
  const TDocument doc = Parse(html.str());
  ASSERT_FALSE(doc.blocks.empty());
  ASSERT_EQ(doc.blocks.front().anchors, std::vector<std::string>{"1"}) << "help context 1 opens at the top";
  for (const TBlock& b : doc.blocks)
    EXPECT_TRUE(std::none_of(b.runs.begin(), b.runs.end(), [](const TRun& r) { return r.text == "\n"; }))
        << Describe(TDocument{"", {b}});
}

}  // namespace

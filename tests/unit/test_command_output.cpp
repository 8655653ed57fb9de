// The commands' output forms: BBS bytes as glyphs, tab-separated lines and
// JSON objects, and the lines of found files.
#include <gtest/gtest.h>

#include <string>

#include "startup/command_output.h"
#include "startup/found_file_output.h"

namespace {

using namespace std::string_literals;

// Checks the text the commands print, from single BBS bytes up to whole lines for found files.
// Tab-separated and JSON lines are built from the same fields, and control bytes in a value turn
// into glyphs, so a value cannot break a line or add a column.
TEST(CommandOutput, BbsBytesBecomeGlyphs) {
  const struct {
    // A std::string, so that a NUL byte can be an input: "\0"s holds one byte.
    std::string cp437;
    std::string utf8;
  } cases[] = {
      {"PKZ204G.EXE", "PKZ204G.EXE"},
      {"a\tb",
       "a\xE2\x97\x8B"
       "b"},                                 // a tab is its glyph, never a field separator
      {"\r\n", "\xE2\x99\xAA\xE2\x97\x99"},  // nor a line end
      {"\x1B[2J", "\xE2\x86\x90[2J"},        // nor an escape sequence
      {"\0"s, " "},
      {"\x7F\x81\xFF", "\xE2\x8C\x82\xC3\xBC\xC2\xA0"},
  };
  for (const auto& c : cases) {
    std::string out;
    AppendGlyphs(out, c.cp437);
    EXPECT_EQ(out, c.utf8) << c.cp437;
  }
}

TEST(CommandOutput, TabSeparatedAndJsonLines) {
  std::string tsv, json;
  // The same calls fill both forms. Only JSON writes the keys and escapes quotes and backslashes;
  // byte 0x01 is a glyph in both.
  for (auto [out, asJson] : {std::pair{&tsv, false}, std::pair{&json, true}})
    OutputLine(*out, asJson).Text("kind", "MISSING").Number("area", -12).Text("file", "say \"hi\"\\\x01").End();
  EXPECT_EQ(tsv, "MISSING\t-12\tsay \"hi\"\\\xE2\x98\xBA\n");
  EXPECT_EQ(json, "{\"kind\":\"MISSING\",\"area\":-12,\"file\":\"say \\\"hi\\\"\\\\\xE2\x98\xBA\"}\n");
}

TEST(FoundFileOutput, IsoDates) {
  // Day and month are stored less one, so all bits zero is a real date.
  EXPECT_EQ(IsoDate(0), "1980-01-01");
  EXPECT_EQ(IsoDate(0xFFFF), "") << "no date";
  // 7 March 1995 as the BBS packs it: day - 1, month - 1, year - 1980.
  EXPECT_EQ(IsoDate(uint16_t((15 << 9) | (2 << 5) | 6)), "1995-03-07");
  // 0xFFFE holds year 127, month 15 and day 30, which gives 1980 + 127, 15 + 1 and 30 + 1.
  EXPECT_EQ(IsoDate(0xFFFE), "2107-16-31") << "what the bits say, even where no calendar has it";
}

TEST(FoundFileOutput, Lines) {
  FoundFileFields f;
  f.area = 12;
  f.areaName = "Utilities\t\x84";
  f.file = "PKZ204G.EXE";
  f.path = "C:\\FILES\\UTIL\\";
  f.size = 202574;
  f.date = uint16_t((15 << 9) | (2 << 5) | 6);
  std::string tsv, json;
  AppendFoundFile(tsv, false, f);
  AppendFoundFile(json, true, f);
  EXPECT_EQ(tsv, "12\tUtilities\xE2\x97\x8B\xC3\xA4\tPKZ204G.EXE\tC:\\FILES\\UTIL\\\t202574\t1995-03-07\n");
  EXPECT_EQ(json,
            "{\"area\":12,\"areaName\":\"Utilities\xE2\x97\x8B\xC3\xA4\",\"file\":\"PKZ204G.EXE\","
            "\"path\":\"C:\\\\FILES\\\\UTIL\\\\\",\"size\":202574,\"date\":\"1995-03-07\"}\n");
  // Without a group the lines above had no such field; once set, it comes last.
  f.group = 3;
  // A missing date leaves its column empty, so the group keeps its place.
  f.date = 0xFFFF;
  // AppendFoundFile adds to what the string already holds.
  tsv.clear();
  json.clear();
  AppendFoundFile(tsv, false, f);
  AppendFoundFile(json, true, f);
  EXPECT_TRUE(tsv.ends_with("\t202574\t\t3\n")) << tsv;
  EXPECT_TRUE(json.ends_with(",\"size\":202574,\"date\":\"\",\"group\":3}\n")) << json;
}

}  // namespace

// The list's quick way through a description (one pass, codes taken out as
// the bytes go) against the long way (the screen's own stripping of codes,
// then the glyphs), on descriptions made of the bytes that matter: bars and
// their codes, @X codes, line ends, control bytes and the upper half, the
// characters HTML gives a meaning, and lines longer than a text holds.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "bbsdata/records.h"
#include "startup/file_list_output.h"

namespace {

// One entry with `description` through a writer; the writer is kept (it
// makes its table of dates once).
struct Lister {
  std::string out;
  FileListWriter writer;
  Lister(bool html, bool quick) : writer(out, html) {
    if (!quick) writer.LongWayOnly();
  }
  std::string operator()(const std::string& description) {
    FileHeaderRecord h;
    h.setFileName("A.ZIP");
    h.setFileSize(1);
    // The list reads descriptions 16 bytes at a time: its buffers have room behind them.
    const std::string held = description + std::string(16, 'z');
    out.clear();
    writer.Entry(h, std::string_view(held).substr(0, description.size()));
    return out;
  }
};

TEST(FileListOutput, TheQuickWayWritesWhatTheLongWayWrites) {
  const std::string pieces[] = {"|",    "|0",   "|1F",  "|a",   "|Z",  "| ",   "||",
                                "@",    "@X",   "@X1F", "@x",   "@@X", "X",    "x",
                                "0",    "7",    " ",    "\r",   "\n",  "\r\n", std::string(1, '\0'),
                                "\x1B", "\x81", "\xB3", "\x7F", "&",   "<",    ">",
                                "\"",   "'",    "word", "A"};
  std::mt19937 random(29);
  Lister quickText(false, true), longText(false, false), quickHtml(true, true), longHtml(true, false);
  for (int n = 0; n < 20000; ++n) {
    std::string d;
    const int count = int(random() % 24);
    for (int i = 0; i < count; ++i) d += pieces[random() % std::size(pieces)];
    if (n % 50 == 0) d += std::string(240 + random() % 40, 'L') + "|0F@X12" + std::string(random() % 30, 'M');
    ASSERT_EQ(quickText(d), longText(d)) << testing::PrintToString(d);
    ASSERT_EQ(quickHtml(d), longHtml(d)) << testing::PrintToString(d);
  }
}

}  // namespace

// The descriptions files bring along: a description file's bytes made into
// a file list's text, and the description files found in real archives
// written here, damaged, encrypted, oversized or misplaced.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "bbsdata/records.h"
#include "sample_archive.h"
#include "test_support.h"
#include "tools/archive_description.h"

namespace {

// Checks the way a description takes from raw bytes to the text of a file list, first
// DescriptionText alone on byte strings, then ArchiveDescription on whole archives. The fixture
// writes each archive to one temporary host file and hands over its DOS name, so finding the
// member, unpacking it and making its text run together. A result without a value means "no
// description", and damage, a wrong place or binary content must end there. SampleArchive builds
// the ZIP and 7-Zip archives, StoredLha the LHA one byte by byte.
TEST(DescriptionText, MadeIntoTheListsText) {
  struct Case {
    const char* what;
    std::string raw;
    std::optional<std::string> text;
  } cases[] = {
      {"CR LF and LF become CR", "one\r\ntwo\nthree\rfour", "one\rtwo\rthree\rfour"},
      {"CP437 and ESC stay", "\xC9\xCD\xBB \x1B[1;33mbox\x1B[0m", "\xC9\xCD\xBB \x1B[1;33mbox\x1B[0m"},
      {"a trailing Ctrl-Z and what follows go", "text\r\n\x1A\x1A garbage\0\0", "text"},
      {"blank lines at the end go, the last line's blanks stay", "a \r\n  \r\n\r\n", "a "},
      {"blank lines inside stay", "a\r\n\r\nb", "a\r\rb"},
      {"other control bytes go", "tab\there\x07 and bell\x01!", "tabhere and bell!"},
      {"a NUL gives none", std::string("ab\0cd", 5), std::nullopt},
      {"plainly binary gives none", std::string("MZ\x90\x01\x02\x03\x04\x05\x06\x07\x08", 11), std::nullopt},
      {"only blank lines give none", "\r\n  \r\n\x1A", std::nullopt},
      {"empty gives none", "", std::nullopt},
  };
  // Comparing optionals keeps "no description" apart from an empty text: a case that expects
  // nullopt fails on "".
  for (const Case& c : cases) EXPECT_EQ(DescriptionText(c.raw), c.text) << c.what;

  // A text that is too long is cut, not refused: of 5000 characters exactly DescriptionCapacity
  // stay.
  const std::optional<std::string> cut = DescriptionText(std::string(5000, 'x'));
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->size(), DescriptionCapacity);
}

// An LHA archive of stored members (method -lh0-, level 0 headers), as the
// library has no writer for the format.
std::string StoredLha(const std::vector<SampleArchiveMember>& members) {
  // The CRC-16 that LHA uses: start value 0, lowest bit first, with the reflected polynomial
  // 0xA001.
  auto crc16 = [](const std::string& bytes) {
    uint16_t crc = 0;
    for (const char ch : bytes) {
      crc = uint16_t(crc ^ uint8_t(ch));
      for (int k = 0; k < 8; ++k) crc = uint16_t(crc & 1 ? (crc >> 1) ^ 0xA001 : crc >> 1);
    }
    return crc;
  };
  // Numbers in the header are little-endian whatever the host is: 28 in 4 bytes becomes 1C 00 00
  // 00.
  auto le = [](std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
  };
  std::string out;
  for (const SampleArchiveMember& m : members) {
    std::string h = "-lh0-";
    // Packed size, then original size; they are equal because -lh0- stores the bytes unchanged.
    le(h, uint32_t(m.bytes.size()), 4);
    le(h, uint32_t(m.bytes.size()), 4);
    le(h, 0x2000'0000u | (16u << 25) | (1u << 21) | (1u << 16), 4);  // 1996-01-01
    h.push_back(0x20);                                               // archive attribute
    h.push_back(0);                                                  // header level
    h.push_back(char(m.name.size()));
    h += m.name;
    le(h, crc16(m.bytes), 2);
    // The header checksum is the sum modulo 256 of the bytes after the two leading ones, so it can
    // only be taken once the name and the CRC are in.
    uint8_t sum = 0;
    for (const char ch : h) sum = uint8_t(sum + uint8_t(ch));
    // The length leaves out itself and the checksum: for README it is 22 fixed bytes plus 6, so
    // 28. It has one byte, which limits a name to 233 characters.
    out.push_back(char(h.size()));
    out.push_back(char(sum));
    out += h + m.bytes;
  }
  // A header length of 0 marks the end of the archive.
  out.push_back(0);
  return out;
}

class ArchiveDescriptionTest : public ::testing::Test {
 protected:
  std::string dir;
  const std::string diz = "PKZIP 2.04g - the archiver\r\n(c) 1993\r\n\x1A";

  void SetUp() override { dir = MakeTempDir(); }
  void TearDown() override { RemoveTree(dir); }

  // The description of an archive with these bytes, as a DOS name reaches it.
  std::optional<std::string> Of(const std::string& bytes) {
    // Each call overwrites the same file. The name says ZIP for 7-Zip and LHA bytes too, so the
    // format has to be told from the content.
    WriteHostFile(dir + "/ARCHIVE.ZIP", bytes);
    std::string dos = "Z:" + dir + "/ARCHIVE.ZIP";
    // Z: stands for the host's root, so /tmp/x/ARCHIVE.ZIP is asked for as Z:\tmp\x\ARCHIVE.ZIP.
    std::replace(dos.begin(), dos.end(), '/', '\\');
    return ArchiveDescription(dos);
  }
};

TEST_F(ArchiveDescriptionTest, TheDescriptionFileAtTheTopOfTheArchive) {
  const std::string text = "PKZIP 2.04g - the archiver\r(c) 1993";
  struct Case {
    const char* what;
    std::vector<SampleArchiveMember> members;
    SampleArchiveFormat format;
    std::optional<std::string> text;
  } cases[] = {
      {"FILE_ID.DIZ in any letter case",
       {{"PKZIP.EXE", "MZ..."}, {"file_id.Diz", diz}},
       SampleArchiveFormat::Zip,
       text},
      {"DESC.SDI", {{"desc.sdi", "the sdi"}}, SampleArchiveFormat::Zip, "the sdi"},
      {"FILE_ID.DIZ before DESC.SDI", {{"DESC.SDI", "the sdi"}, {"FILE_ID.DIZ", diz}}, SampleArchiveFormat::Zip, text},
      {"a 7-Zip archive", {{"FILE_ID.DIZ", diz}}, SampleArchiveFormat::SevenZip, text},
      {"not at the top", {{"DOCS/FILE_ID.DIZ", diz}}, SampleArchiveFormat::Zip, std::nullopt},
      {"a name that climbs", {{"../FILE_ID.DIZ", diz}}, SampleArchiveFormat::Zip, std::nullopt},
      {"a description file of 1 MB",
       {{"FILE_ID.DIZ", std::string(1 << 20, 'x')}},
       SampleArchiveFormat::Zip,
       std::nullopt},
      {"a binary description file",
       {{"FILE_ID.DIZ", std::string("\x7F"
                                    "ELF\0\0\1\2",
                                    8)}},
       SampleArchiveFormat::Zip,
       std::nullopt},
      {"no description file", {{"README.TXT", "hello"}}, SampleArchiveFormat::Zip, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Of(SampleArchive(c.members, c.format)), c.text) << c.what;
  // README comes first, so the search has to step over another member's data to reach the
  // description.
  EXPECT_EQ(Of(StoredLha({{"README", "read me"}, {"FILE_ID.DIZ", diz}})), text) << "an LHA archive";
}

TEST_F(ArchiveDescriptionTest, DamagedEncryptedAndNoArchivesGiveNone) {
  // The padding and "end" follow the Ctrl-Z that closes diz, so they make the member longer
  // without changing its text.
  const std::string zip = SampleArchive({{"FILE_ID.DIZ", diz + std::string(3000, ' ') + "end"}});
  // The intact archive must give a description first, or the failures below would prove nothing.
  ASSERT_TRUE(Of(zip));
  // Bytes 41 to 56 get changed, 11 being the length of FILE_ID.DIZ. The headers stay whole, so the
  // member is still found and only its data is bad.
  std::string flipped = zip;
  // The member's data begins after its local header (30 bytes and the name).
  for (size_t i = 30 + 11; i < 30 + 11 + 16; ++i) flipped[i] = char(flipped[i] ^ 0x5A);
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"its data damaged", flipped},
      {"cut in the description file", zip.substr(0, 30 + 11 + 8)},
      {"encrypted", SampleArchive({{"FILE_ID.DIZ", diz}}, SampleArchiveFormat::Zip, "secret")},
      {"no archive at all", "just a text file\r\n"},
      {"empty", ""},
      {"random bytes", std::string(4096, '\xA5')},
  };
  for (const Case& c : cases) EXPECT_EQ(Of(c.bytes), std::nullopt) << c.what;
  EXPECT_EQ(ArchiveDescription("Z:\\no\\such\\FILE.ZIP"), std::nullopt);
}

}  // namespace

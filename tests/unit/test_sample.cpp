// The sample installation: sizes, counts and records read back through the program's own accessors.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "bbsdata/file_names.h"
#include "bbsdata/records.h"
#include "platform/drives.h"
#include "sample_writer.h"
#include "bbsdata/installation.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

class SampleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetInstallationState();
    unsetenv("VARDO_DRIVE_Z");
    ResetDriveMappings();
    root = MakeTempDir();
    dir = root + "/bbs";
  }
  void TearDown() override {
    ResetInstallationState();
    RemoveTree(root);
  }
  std::string Path(const std::string& rel) const { return dir + "/" + rel; }
  uintmax_t Size(const std::string& rel) const {
    std::error_code ec;
    const uintmax_t n = fs::file_size(Path(rel), ec);
    return ec ? uintmax_t(-1) : n;
  }
  template <class R>
  R Record(const std::string& rel, size_t index) const {
    const std::string all = ReadHostFile(Path(rel));
    R r;
    EXPECT_LE((index + 1) * R::size, all.size()) << rel;
    if ((index + 1) * R::size <= all.size()) std::memcpy(r.data(), all.data() + index * R::size, R::size);
    return r;
  }
  // Loads the two configuration records as start-up would.
  void LoadConfiguration() {
    const std::string config = ReadHostFile(Path("CONFIG.EZY"));
    const std::string constant = ReadHostFile(Path("CONSTANT.EZY"));
    ASSERT_EQ(config.size(), ConfigRecordSize);
    ASSERT_GE(constant.size(), ConstantRecordSize);
    std::memcpy(ConfigRecord.data(), config.data(), ConfigRecordSize);
    std::memcpy(ConstantRecord.data(), constant.data(), ConstantRecordSize);
  }
  std::string root, dir;
};

TEST_F(SampleTest, FilesHaveTheirRecordSizesAndCounts) {
  SampleOptions o;
  WriteSampleInstallation(dir, o);
  struct Case {
    const char* file;
    uintmax_t size;
  } exact[] = {
      {"CONFIG.EZY", 6144},
      {"CONSTANT.EZY", 2688},
      {"MODEM.EZY", 1024},
      {"FILES.EZY", uintmax_t(o.fileAreas) * 128},
      {"FILEPATH.EZY", uintmax_t(o.fileAreas) * 256},
      {"MESSAGES.EZY", uintmax_t(o.messageAreas) * 272},
      {"PROTOCOL.EZY", 60 * 478},
      {"USERBASE/USERS.BBS", uintmax_t(o.users) * 128},
      {"USERBASE/USERSEXT.BBS", uintmax_t(o.users) * 320},
  };
  for (const Case& c : exact) EXPECT_EQ(Size(c.file), c.size) << c.file;
  struct Multiple {
    const char* file;
    uintmax_t recordSize;
  } multiples[] = {
      {"FILEGRP.EZY", 48}, {"MSGGRP.EZY", 48},   {"LIMITS.EZY", 128}, {"TODAY.BBS", 128},
      {"LASTCALL.PV", 128}, {"VX-APPL.BBS", 700}, {"VX-kick.BBS", 500}, {"VX-one.dat", 182},
      {"dlbatch.pv", 192},
  };
  for (const Multiple& m : multiples) {
    SCOPED_TRACE(m.file);
    const uintmax_t n = Size(m.file);
    ASSERT_NE(n, uintmax_t(-1));
    EXPECT_EQ(n % m.recordSize, 0u);
    EXPECT_GE(n / m.recordSize, 2u);
  }
}

TEST_F(SampleTest, ConfigurationPointsIntoTheDirectory) {
  SampleOptions o;
  o.fileAreas = 130;
  o.messageAreas = 17;
  WriteSampleInstallation(dir, o);
  LoadConfiguration();
  EXPECT_EQ(FileAreaCount(), 130);
  EXPECT_EQ(MessageAreaCount(), 17);
  const std::string dos = SampleDosDirectory(dir);
  EXPECT_EQ(dos.substr(0, 3), "Z:\\");
  EXPECT_EQ(dos.back(), '\\');
  EXPECT_EQ(FileBasePath(), dos + "FILEBASE\\");
  EXPECT_EQ(MessageBasePath(), dos + "MSGBASE\\");
  EXPECT_EQ(UserBasePath(), dos + "USERBASE\\");
  EXPECT_EQ(ConfigRecord[1631], 1);  // direct video
  // The DOS paths lead back to the host directory.
  EXPECT_TRUE(fs::exists(HostPath(UserBasePath() + "USERS.BBS")));
  EXPECT_TRUE(fs::is_directory(HostPath(FileBasePath() + "AREA2")));
}

TEST_F(SampleTest, EveryUsedAreaHasAFileListWhoseTextsLieInsideItsTextFile) {
  SampleOptions o;
  WriteSampleInstallation(dir, o);
  LoadConfiguration();
  int deleted = 0, multiLine = 0, coloured = 0, areasSeen = 0;
  for (int area = 1; area <= o.fileAreas; ++area) {
    SCOPED_TRACE(area);
    const FileAreaRecord a = Record<FileAreaRecord>("FILES.EZY", size_t(area - 1));
    const std::string header = HostPath(FileListFileName(uint16_t(area), 1));
    const std::string text = HostPath(FileListFileName(uint16_t(area), 2));
    if (SampleFileAreaIsFree(area)) {
      EXPECT_EQ(a.areaName(), "");
      EXPECT_FALSE(fs::exists(header));
      continue;
    }
    ++areasSeen;
    EXPECT_NE(a.areaName(), "");
    EXPECT_EQ(a.pathNumber(), area);
    const std::string headers = ReadHostFile(header);
    const std::string texts = ReadHostFile(text);
    ASSERT_EQ(headers.size(), size_t(o.filesPerArea) * 128);
    for (int j = 0; j < o.filesPerArea; ++j) {
      FileHeaderRecord h;
      std::memcpy(h.data(), headers.data() + size_t(j) * 128, 128);
      EXPECT_NE(h.fileName(), "");
      EXPECT_NE(h.uploader(), "");
      EXPECT_GE(h.textOffset(), 0);
      ASSERT_LE(size_t(h.textOffset()) + h.textLength(), texts.size());
      EXPECT_LE(h.textLength(), DescriptionCapacity);
      const std::string d = texts.substr(size_t(h.textOffset()), h.textLength());
      EXPECT_EQ(d.find('\0'), std::string::npos);
      EXPECT_EQ(h.deleted(), SampleFileEntryIsDeleted(j));
      deleted += h.deleted();
      multiLine += d.find('\r') != std::string::npos;
      coloured += d.find('|') != std::string::npos || d.find("@X") != std::string::npos;
    }
  }
  EXPECT_GT(areasSeen, 100);
  EXPECT_GT(deleted, 0);
  EXPECT_GT(multiLine, 0);
  EXPECT_GT(coloured, 0);
}

// Every file name is a distinct DOS 8.3 name, also in an area of more than
// ten thousand files.
TEST_F(SampleTest, FileNamesAreDistinctDosNamesInLargeAreas) {
  SampleOptions o;
  o.fileAreas = 1;
  o.filesPerArea = 10010;
  WriteSampleInstallation(dir, o);
  LoadConfiguration();
  const std::string headers = ReadHostFile(HostPath(FileListFileName(1, 1)));
  ASSERT_EQ(headers.size(), size_t(o.filesPerArea) * 128);
  std::set<std::string> names;
  for (int j = 0; j < o.filesPerArea; ++j) {
    FileHeaderRecord h;
    std::memcpy(h.data(), headers.data() + size_t(j) * 128, 128);
    const std::string name = h.fileName();
    const size_t dot = name.find('.');
    const size_t base = dot == std::string::npos ? name.size() : dot;
    ASSERT_TRUE(base >= 1 && base <= 8 && (dot == std::string::npos || name.size() - dot - 1 <= 3))
        << j << ": " << name;
    ASSERT_TRUE(names.insert(name).second) << j << ": " << name << " twice";
  }
}

TEST_F(SampleTest, PathsNameExistingDirectoriesWithOneOnCdRom) {
  SampleOptions o;
  WriteSampleInstallation(dir, o);
  int cd = 0, freePaths = 0;
  for (int n = 1; n <= o.fileAreas; ++n) {
    SCOPED_TRACE(n);
    const FilePathRecord p = Record<FilePathRecord>("FILEPATH.EZY", size_t(n - 1));
    if (p.pathText().empty()) {
      ++freePaths;
      continue;
    }
    EXPECT_EQ(p.ownNumber(), n);
    EXPECT_EQ(p.pathText().back(), '\\');
    EXPECT_TRUE(fs::is_directory(HostPath(p.pathText())));
    cd += p.onCdRom();
  }
  EXPECT_EQ(cd, 1);
  EXPECT_TRUE(Record<FilePathRecord>("FILEPATH.EZY", size_t(SampleCdRomPath(o.fileAreas) - 1)).onCdRom());
  EXPECT_GT(freePaths, 0);
}

TEST_F(SampleTest, RecordsReadBack) {
  SampleOptions o;
  WriteSampleInstallation(dir, o);
  EXPECT_EQ(Record<GroupRecord>("FILEGRP.EZY", 1).groupName(), "Utilities");
  EXPECT_EQ(Record<UserRecord>("USERBASE/USERS.BBS", 0).userName(), "Orla Fenwick");
  EXPECT_EQ(Record<UserRecord>("USERBASE/USERS.BBS", 0).detailNumber(), 32000);
  EXPECT_EQ(Record<UserRecord>("USERBASE/USERS.BBS", 12).userName(), "");  // user 13 is free
  EXPECT_EQ(Record<ProtocolRecord>("PROTOCOL.EZY", 0).protocolName(), "Zmodem");
  EXPECT_EQ(Record<LimitRecord>("LIMITS.EZY", 1).listNumber(), 5);
  EXPECT_NE(Record<CallerRecord>("TODAY.BBS", 0).callerName(), "");
  EXPECT_NE(Record<AddOnApplRecord>("VX-APPL.BBS", 0).listName(), "");
  EXPECT_NE(Record<AddOnKickRecord>("VX-kick.BBS", 0).listName(), "");
  EXPECT_NE(Record<AddOnOneRecord>("VX-one.dat", 0).listName(), "");
  EXPECT_EQ(Record<MessageAreaRecord>("MESSAGES.EZY", 8).areaName(), "");  // area 9 is free
  EXPECT_NE(Record<MessageAreaRecord>("MESSAGES.EZY", 0).areaName(), "");
  // A saved-batch entry: text at 0, file name at 38.
  const RecordBytes<192> batch = Record<RecordBytes<192>>("dlbatch.pv", 1);
  EXPECT_NE(batch.Str(0, 37), "");
  EXPECT_NE(batch.Str(38, 12), "");
}

TEST_F(SampleTest, MessageHeadersIncludeDeletedOnes) {
  SampleOptions o;
  WriteSampleInstallation(dir, o);
  LoadConfiguration();
  int deleted = 0, kept = 0;
  for (int area = 1; area <= o.messageAreas; ++area) {
    const std::string file = HostPath(MessageHeaderFileName(uint16_t(area), 1));
    EXPECT_EQ(fs::exists(file), !SampleMessageAreaIsFree(area)) << area;
    const std::string all = ReadHostFile(file);
    ASSERT_EQ(all.size() % 186, 0u);
    for (size_t i = 0; i < all.size(); i += 186) {
      MessageHeaderRecord m;
      std::memcpy(m.data(), all.data() + i, 186);
      EXPECT_NE(m.subject(), "");
      (m.deleted() ? deleted : kept)++;
    }
  }
  EXPECT_GT(deleted, 0);
  EXPECT_GT(kept, deleted);
}

TEST_F(SampleTest, OptionsLeaveOutTheAddOnAndGroupsAndAddANode) {
  SampleOptions o;
  o.plover = false;
  o.fileGroups = false;
  o.node = 3;
  o.fileAreas = 20;
  WriteSampleInstallation(dir, o);
  for (const char* f : {"FILEGRP.EZY", "LASTCALL.PV", "VX-APPL.BBS", "VX-kick.BBS", "VX-one.dat", "dlbatch.pv"})
    EXPECT_FALSE(fs::exists(Path(f))) << f;
  EXPECT_TRUE(fs::exists(Path("TODAY.BBS")));
  EXPECT_EQ(Size("CONFIG.3"), 6144u);
  EXPECT_EQ(Size("MODEM.3"), 1024u);
  EXPECT_EQ(Record<FileAreaRecord>("FILES.EZY", 1).groupNumber(0), 0);
  EXPECT_FALSE(fs::exists(Path("FILEBASE/AREA2")));
}

TEST_F(SampleTest, ADirectoryTooLongForTheRecordsIsRefusedBeforeWriting) {
  SampleOptions o;
  o.dosDir = "Z:\\" + std::string(40, 'L') + "\\";
  EXPECT_THROW(WriteSampleInstallation(dir, o), SampleError);
  EXPECT_FALSE(fs::exists(dir));
}

TEST_F(SampleTest, EmptyDirectoryTest) {
  EXPECT_TRUE(SampleDirectoryIsEmpty(dir));  // missing
  MakeHostDirs(dir);
  EXPECT_TRUE(SampleDirectoryIsEmpty(dir));
  WriteHostFile(dir + "/X", "x");
  EXPECT_FALSE(SampleDirectoryIsEmpty(dir));
}

}  // namespace

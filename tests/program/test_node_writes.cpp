// A BBS node at work while the whole program repairs the file base: a
// thread rewrites whole header records (reads one, counts a download, writes
// it back) as fast as it can while a path move or an uploader rename runs,
// and again while U undoes it. Every record the node wrote must keep the
// count it wrote last, and every record it left alone must be changed (and
// back again).
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "bbsdata/records.h"
#include "journal_run.h"

namespace {

using namespace transfer_test;
using namespace journal_run;

constexpr size_t Record = FileHeaderRecord::size;
constexpr size_t CountAt = 30;  // the downloads word and the date behind it, as one number here
constexpr uint16_t MovedPath = 2, TargetPath = 5;
constexpr int FilesPerArea = 40;

uint32_t Get32(const unsigned char* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void Put32(unsigned char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}

// The node: every write is a whole record, read just before, as a BBS writes.
class Node {
 public:
  explicit Node(const std::vector<std::string>& files) {
    for (const std::string& f : files) fds_.push_back(open(f.c_str(), O_RDWR | O_CLOEXEC));
  }
  ~Node() {
    Stop();
    for (int fd : fds_) close(fd);
  }
  void Start() {
    touched_.clear();
    stop_ = false;
    thread_ = std::thread([this] { Work(); });
  }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  size_t Files() const { return fds_.size(); }
  // Key: file index and record. The count the node wrote last.
  const std::map<std::pair<size_t, size_t>, uint32_t>& Written() const { return written_; }
  // The records written since the last Start.
  const std::set<std::pair<size_t, size_t>>& Touched() const { return touched_; }
  size_t Writes() const { return writes_; }

 private:
  void Work() {
    std::mt19937 random(7);
    unsigned char rec[Record];
    while (!stop_) {
      const size_t file = random() % fds_.size();
      const size_t index = random() % FilesPerArea;
      if (pread(fds_[file], rec, Record, off_t(index * Record)) != ssize_t(Record)) continue;
      const std::pair<size_t, size_t> key{file, index};
      const uint32_t count = ++counter_;
      Put32(rec + CountAt, count);
      if (pwrite(fds_[file], rec, Record, off_t(index * Record)) != ssize_t(Record)) continue;
      written_[key] = count;
      touched_.insert(key);
      ++writes_;
    }
  }
  std::vector<int> fds_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  uint32_t counter_ = 0x10000000;
  size_t writes_ = 0;
  std::map<std::pair<size_t, size_t>, uint32_t> written_;
  std::set<std::pair<size_t, size_t>> touched_;
};

// An operation over every file of the named areas' lists, and the field it
// changes there: what each file holds before, after it, and after U.
struct BulkCase {
  const char* name;
  std::string keys;
  size_t at, length;  // of the field in a header record
  std::string before, after;
};

std::string Word(uint16_t n) { return std::string{char(n & 0xFF), char(n >> 8)}; }
std::string Text(const std::string& s) { return char(s.size()) + s; }

const BulkCase Cases[] = {
    {"path move", FM + Position("P", MovedPath - 1, "P", TargetPath - 1) + F6 + Quit, FileHeaderRecord::PathNumberAt, 2,
     Word(MovedPath), Word(TargetPath)},
    {"uploader rename", Tools + Repeat(Down, 3) + Enter + "node\rOperator\r" + Esc + Esc, FileHeaderRecord::UploaderAt,
     9, Text("NODE") + std::string(4, 0), Text("Operator")},
};

class NodeWritesTest : public JournalRunTest {
 public:
  NodeWritesTest() {
    options.fileAreas = 150;
    options.filesPerArea = FilesPerArea;
  }
  std::vector<std::string> headerFiles;

  // Every file of every named area holds the field's old value, so the
  // operation changes them all.
  void InstallAllAlike(const BulkCase& c) {
    FreshInstall();
    headerFiles.clear();
    for (const auto& [name, bytes] : before) {
      const size_t flh = name.find("FLH");
      if (flh == std::string::npos || SampleFileAreaIsFree(std::stoi(name.substr(flh + 3, 5)))) continue;
      std::string changed = bytes;
      for (size_t at = 0; at + Record <= changed.size(); at += Record) changed.replace(at + c.at, c.length, c.before);
      WriteHostFile(Host(name), changed);
      headerFiles.push_back(Host(name));
    }
    before = TakeSnapshot(dir);
  }

  // Every count the node wrote is there, and every record it did not write
  // since it started holds `expected` in the field.
  void ExpectNodeWritesKept(const BulkCase& c, const Node& node, const std::string& expected) {
    size_t lost = 0, wrong = 0;
    for (size_t f = 0; f < headerFiles.size(); ++f) {
      const std::string now = ReadHostFile(headerFiles[f]);
      for (size_t i = 0; (i + 1) * Record <= now.size(); ++i) {
        const std::string rec = now.substr(i * Record, Record);
        const auto written = node.Written().find({f, i});
        if (written != node.Written().end() &&
            Get32(reinterpret_cast<const unsigned char*>(rec.data()) + CountAt) != written->second)
          ++lost;
        if (!node.Touched().count({f, i}) && rec.compare(c.at, expected.size(), expected) != 0) ++wrong;
      }
    }
    EXPECT_EQ(lost, 0u) << "node writes lost, of " << node.Writes();
    EXPECT_EQ(wrong, 0u) << "records the node left alone not changed";
  }
};

TEST_F(NodeWritesTest, EveryNodeWriteSurvivesABulkRepairAndItsUndo) {
  for (const BulkCase& c : Cases) {
    SCOPED_TRACE(c.name);
    InstallAllAlike(c);
    ASSERT_GT(headerFiles.size(), 100u);
    Node node(headerFiles);
    node.Start();
    const int done = Run(c.keys);
    node.Stop();
    ASSERT_EQ(done, 0);
    EXPECT_GT(node.Touched().size(), 100u) << "the node hardly wrote while the operation ran";
    ExpectNodeWritesKept(c, node, c.after);

    node.Start();
    const int undone = Run(Undo);
    node.Stop();
    ASSERT_EQ(undone, 0);
    ExpectNodeWritesKept(c, node, c.before);
  }
}

}  // namespace

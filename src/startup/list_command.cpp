// `vardo list [--html] [--area N]`: every file list of the file base, area
// by area in file order, as a plain list or as one HTML page. The headers and
// the texts stream through blocks of fixed size, so memory stays the same
// for ten entries and for a million.
#include "startup/list_command.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "bbsdata/file_base_scan.h"
#include "bbsdata/file_names.h"
#include "bbsdata/installation.h"
#include "bbsdata/record_blocks.h"
#include "bbsdata/records.h"
#include "dos/dos_error.h"
#include "dos/dos_file.h"
#include "dos/drives.h"
#include "startup/command_common.h"
#include "startup/command_output.h"
#include "startup/file_list_output.h"

const char* const ListUsage =
    "Usage: vardo list [--html] [--area N] [-N<node>]\n"
    "\n"
    "Prints the file lists of the file base, area by area in file order, each\n"
    "under a heading with the area's number and name (\"Area 3: Utilities\"): one\n"
    "line an entry (not deleted) with its file name, size and date as the file\n"
    "manager shows them, \"(offline)\" for an entry marked offline, and its\n"
    "description, whose further lines stand under its first. Colour codes are\n"
    "left out; the BBS's characters (code page 437) are written as UTF-8. Free\n"
    "areas are left out; an area whose list is missing has its heading alone.\n"
    "\n"
    "  --html    one HTML page instead (UTF-8, a table an area, a small style\n"
    "            sheet, no scripts), for the BBS's web site\n"
    "  --area N  only area N\n"
    "\n"
    "Nothing is written. A list that cannot be read is named on standard error\n"
    "and the others are listed. Exit status: 0 listed, 2 an error (a list that\n"
    "could not be read, an area N that is not one of the areas).\n";

namespace {

void Complain(std::FILE* err, const std::string& text) { Complain(err, "list", text); }

// The text file of an area through a window of one block: descriptions lie
// mostly one after the other, so each block is read once.
class TextWindow {
 public:
  explicit TextWindow(DosFile& file) : file_(file) {}
  // The bytes [offset, offset + length), as far as the file holds them.
  std::string_view At(uint64_t offset, uint32_t length) {
    if (!file_.IsOpen() || length == 0) return {};
    const bool starts = offset >= from_ && offset < from_ + size_;
    // A text that runs past a short read ran past the end of the file.
    if (!(starts && (offset + length <= from_ + size_ || !full_))) Load(offset, length);
    if (offset < from_ || offset >= from_ + size_) return {};
    const size_t at = size_t(offset - from_);
    return {bytes_.data() + at, std::min<size_t>(length, size_ - at)};
  }

 private:
  static constexpr size_t Block = 256 * 1024, Slack = 16;
  void Load(uint64_t offset, uint32_t length) {
    const size_t want = std::max<size_t>(Block, length);
    // The buffer only grows; what lies behind size_ is never looked at, but
    // the list reads a text 16 bytes at a time, up to 15 past its end.
    if (bytes_.size() < want + Slack) bytes_.resize(want + Slack);
    from_ = offset;
    SeekRecord(file_, offset);
    size_ = BlockRead(file_, bytes_.data(), uint32_t(want));
    full_ = size_ == want;
  }
  DosFile& file_;
  std::vector<char> bytes_;
  size_t size_ = 0;
  uint64_t from_ = 0;
  bool full_ = false;
};

// One file of an area opened for reading: 0 when there or missing (`f`
// stays closed then), else the DOS error, named on `err`.
int OpenListFile(DosFile& f, uint16_t area, uint8_t part, uint32_t recordSize, std::FILE* err) {
  const ShortString name = FileListFileName(area, part);
  const int e = OpenFile(f, name, OpenMode::ReadDenyNone, recordSize);
  if (e == 0 || e == DosErr::FileNotFound || e == DosErr::PathNotFound) return 0;
  Complain(err, "area " + std::to_string(area) + ": " + RunTimeErrorLine(RunTimeError(e, "opening", name)));
  return e;
}

struct ListRun {
  FileListWriter& writer;
  CommandOutput& output;
  std::FILE* err;
  std::vector<FileHeaderRecord> block = std::vector<FileHeaderRecord>(2048);
  bool failed = false;

  void Area(uint16_t number, const FileAreaRecord& area) {
    writer.AreaHeading(number, area.areaName());
    DosFile headers, texts;
    if (OpenListFile(headers, number, 1, FileHeaderRecord::size, err) != 0 ||
        OpenListFile(texts, number, 2, 1, err) != 0)
      failed = true;
    TextWindow window(texts);
    try {
      RecordBlocks<FileHeaderRecord> blocks(headers, block);
      while (headers.IsOpen() && blocks.Next())
        for (uint32_t i = 0; i < blocks.Count(); ++i) {
          const FileHeaderRecord& h = blocks[i];
          if (h.deleted()) continue;
          const int32_t at = h.textOffset();
          writer.Entry(h, at < 0 ? std::string_view() : window.At(uint64_t(at), h.textLength()));
          output.Pass();
        }
    } catch (const RunTimeError& e) {
      Complain(err, "area " + std::to_string(number) + ": " + RunTimeErrorLine(e));
      failed = true;
    }
    CloseFile(headers);
    CloseFile(texts);
    writer.AreaEnd();
  }
};

}  // namespace

int RunListCommand(const std::vector<std::string>& args, std::FILE* out, std::FILE* err) {
  bool html = false;
  long onlyArea = 0;
  std::vector<std::string> passOn;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") return PrintText(out, err, "list", ListUsage);
    if (a == "--html") {
      html = true;
    } else if (a == "--area" || a.rfind("--area=", 0) == 0) {
      const std::string n = a == "--area" ? (i + 1 < args.size() ? args[++i] : "") : a.substr(7);
      char* end = nullptr;
      errno = 0;
      onlyArea = n.empty() || n[0] < '0' || n[0] > '9' ? 0 : std::strtol(n.c_str(), &end, 10);
      if (onlyArea <= 0 || onlyArea > 65535 || errno != 0 || *end != '\0') {
        Complain(err, "--area needs an area number, not \"" + n + "\" (vardo list --help)");
        return 2;
      }
    } else if (a == "--read-only") {
      continue;  // nothing is written anyway
    } else if (IsNodeArgument(a)) {
      passOn.push_back(a);
    } else {
      Complain(err, "unknown argument " + a + " (vardo list --help)");
      return 2;
    }
  }
  ProgressLine progress(err, "list");
  CommandOutput output(out, err, "list");
  FileListWriter writer(output.Buffer(), html);
  ListRun run{writer, output, err};
  try {
    if (!DiscoverForCommand("list", passOn, err)) return 2;
    if (const std::string problem = FileBaseDirectoryProblem(); !problem.empty()) {
      Complain(err, problem);
      return 2;
    }
    // Thousands of lists in a few directories: each directory looked up once.
    const HostDirectoryCacheScope directories;
    DosFile areas;
    OpenFileOrDie(areas, SystemPath + "FILES.EZY", OpenMode::ReadDenyNone, FileAreaRecord::size);
    const uint64_t count = std::min<uint64_t>(FileSizeRecords(areas), 65535);
    if (onlyArea > 0 && uint64_t(onlyArea) > count) {
      CloseFile(areas);
      Complain(err,
               "there is no area " + std::to_string(onlyArea) + " (the file base has " + std::to_string(count) + ")");
      return 2;
    }
    writer.Begin();
    RecordBlocks<FileAreaRecord> blocks(areas, onlyArea > 0 ? uint64_t(onlyArea - 1) : 0);
    bool done = false;
    while (!done && blocks.Next())
      for (uint32_t i = 0; i < blocks.Count() && !done && !output.Failed(); ++i) {
        const uint64_t number = blocks.Index(i) + 1;
        if (number > count || (onlyArea > 0 && number != uint64_t(onlyArea))) {
          done = true;
          break;
        }
        if (blocks[i].areaName().empty()) continue;
        progress("area " + std::to_string(number) + " of " + std::to_string(count));
        run.Area(uint16_t(number), blocks[i]);
      }
    CloseFile(areas);
    writer.End();
  } catch (const RunTimeError& e) {
    progress.Wipe();
    output.Finish();
    Complain(err, RunTimeErrorLine(e));
    return 2;
  }
  progress.Wipe();
  if (!output.Finish()) return 2;
  return run.failed ? 2 : 0;
}

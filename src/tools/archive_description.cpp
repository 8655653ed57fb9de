// Descriptions out of archives. The archive comes from a stranger, so the
// library reads only the archive formats a BBS meets (no compression filter,
// which could hand the work to an outside program; no format that names
// other files on the disk), the description file is read into memory with a
// cap, and anything odd about it gives no description rather than an error.
#include "tools/archive_description.h"

#include <archive.h>
#include <archive_entry.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "bbsdata/records.h"
#include "dos/dos_file.h"

namespace {

// An archive of more entries than this is not read to its end, and so not believed.
constexpr int EntryLimit = 4096;

bool IsBlank(char c) { return c == ' ' || c == '\r'; }

// The description files an archive may carry, best first.
enum class DescriptionFile { None, FileId, DescSdi };

bool SameLetters(const char* name, const char* want) {
  for (; *name && *want; ++name, ++want) {
    char c = *name;
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    if (c != *want) return false;
  }
  return *name == 0 && *want == 0;
}

DescriptionFile WhichFile(archive_entry* e) {
  if (archive_entry_filetype(e) != AE_IFREG) return DescriptionFile::None;
  const char* name = archive_entry_pathname(e);
  if (!name) return DescriptionFile::None;
  if (SameLetters(name, "FILE_ID.DIZ")) return DescriptionFile::FileId;
  if (SameLetters(name, "DESC.SDI")) return DescriptionFile::DescSdi;
  return DescriptionFile::None;
}

// The entry's bytes, at most DescriptionFileCap; nothing when there are more,
// or the entry is encrypted or cannot be read whole.
std::optional<std::string> ReadEntryData(archive* a, archive_entry* e) {
  if (archive_entry_is_encrypted(e)) return std::nullopt;
  if (archive_entry_size_is_set(e) && archive_entry_size(e) > int64_t(DescriptionFileCap)) return std::nullopt;
  std::string data;
  char block[8192];
  for (;;) {
    const la_ssize_t n = archive_read_data(a, block, sizeof block);
    if (n < 0) return std::nullopt;
    if (n == 0) return data;
    if (data.size() + size_t(n) > DescriptionFileCap) return std::nullopt;
    data.append(block, size_t(n));
  }
}

// The archive's bytes as the library asks for them, read with positioned
// reads up to a budget: an archive that makes the library read more than
// that (a solid block it must unpack to get past, say) is given up, so that
// no archive holds up the operation for long.
constexpr uint64_t ReadBudget = 64 * 1024 * 1024;

struct Source {
  int fd = -1;
  int64_t position = 0, size = 0;
  uint64_t budget = ReadBudget;
  char block[16 * 1024];  // small: a ZIP is read a local header here and there
};

la_ssize_t ReadSource(archive* a, void* data, const void** out) {
  Source& s = *static_cast<Source*>(data);
  const uint64_t want = std::min<uint64_t>(sizeof s.block, s.budget);
  if (want == 0 && s.position < s.size) {
    archive_set_error(a, EFBIG, "read budget spent");
    return ARCHIVE_FATAL;
  }
  ssize_t n;
  do n = pread(s.fd, s.block, size_t(want), off_t(s.position));
  while (n < 0 && errno == EINTR);
  if (n < 0) {
    archive_set_error(a, errno, "read failed");
    return ARCHIVE_FATAL;
  }
  s.position += n;
  s.budget -= uint64_t(n);
  *out = s.block;
  return n;
}

la_int64_t SeekSource(archive*, void* data, la_int64_t offset, int whence) {
  Source& s = *static_cast<Source*>(data);
  const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? s.position : s.size;
  const int64_t to = base + offset;
  if (to < 0) return ARCHIVE_FATAL;
  s.position = to;
  return to;
}

la_int64_t SkipSource(archive*, void* data, la_int64_t request) {
  Source& s = *static_cast<Source*>(data);
  const int64_t n = std::max<int64_t>(0, std::min<int64_t>(request, s.size - s.position));
  s.position += n;
  return n;
}

struct ArchiveCloser {
  void operator()(archive* a) const { archive_read_free(a); }
};

}  // namespace

std::optional<std::string> DescriptionText(std::string_view raw) {
  // DOS ends a text at its first Ctrl-Z; what follows is padding.
  const size_t eof = raw.find('\x1A');
  if (eof != std::string_view::npos) raw = raw.substr(0, eof);
  if (raw.find('\0') != std::string_view::npos) return std::nullopt;
  size_t odd = 0;
  for (const char ch : raw) {
    const uint8_t c = uint8_t(ch);
    if (c < 32 && c != '\r' && c != '\n' && c != '\t' && c != '\f' && c != 0x1B) ++odd;
  }
  // A text has a stray control byte now and then, a program file has them everywhere.
  if (odd * 8 > raw.size()) return std::nullopt;
  std::string out;
  out.reserve(std::min(raw.size(), DescriptionCapacity));
  for (size_t i = 0; i < raw.size() && out.size() < DescriptionCapacity; ++i) {
    const uint8_t c = uint8_t(raw[i]);
    if (c == '\r' || c == '\n') {
      out.push_back('\r');
      if (c == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
      continue;
    }
    if (c < 32 && c != 0x1B) continue;
    out.push_back(char(c));
  }
  size_t end = out.size();
  while (end > 0 && IsBlank(out[end - 1])) --end;
  // The blanks of the last line that has text stay; only lines with nothing go.
  const size_t lineEnd = out.find('\r', end);
  out.resize(lineEnd == std::string::npos ? out.size() : lineEnd);
  if (end == 0) return std::nullopt;
  return out;
}

std::optional<std::string> ArchiveDescription(const std::string& dosName) {
  DosFile f;
  FileIdentity id;
  if (OpenFileNoFollow(f, dosName, id) != 0) return std::nullopt;
  std::optional<std::string> found;
  {
    // The source outlives the library's use of it.
    auto source = std::make_unique<Source>();
    source->fd = f.fd;
    source->size = int64_t(id.size);
    std::unique_ptr<archive, ArchiveCloser> a(archive_read_new());
    if (!a) {
      CloseFile(f);
      return std::nullopt;
    }
    archive_read_support_format_zip(a.get());
    archive_read_support_format_lha(a.get());
    archive_read_support_format_rar(a.get());
    archive_read_support_format_rar5(a.get());
    archive_read_support_format_7zip(a.get());
    archive_read_support_format_cab(a.get());
    archive_read_set_callback_data(a.get(), source.get());
    archive_read_set_read_callback(a.get(), ReadSource);
    archive_read_set_seek_callback(a.get(), SeekSource);
    archive_read_set_skip_callback(a.get(), SkipSource);
    // The whole archive is walked: one damaged anywhere is not believed in its description either.
    bool whole = false;
    if (archive_read_open1(a.get()) == ARCHIVE_OK) {
      archive_entry* e = nullptr;
      bool haveFileId = false;
      for (int n = 0; n <= EntryLimit; ++n) {
        const int r = archive_read_next_header(a.get(), &e);
        if (r == ARCHIVE_EOF) whole = true;
        if (r != ARCHIVE_OK && r != ARCHIVE_WARN) break;
        const DescriptionFile which = haveFileId ? DescriptionFile::None : WhichFile(e);
        if (which == DescriptionFile::None) continue;
        std::optional<std::string> bytes = ReadEntryData(a.get(), e);
        std::optional<std::string> text = bytes ? DescriptionText(*bytes) : std::nullopt;
        // A FILE_ID.DIZ that is there but unusable is not made up for by a DESC.SDI.
        if (which == DescriptionFile::FileId) {
          found = std::move(text);
          haveFileId = true;
        } else if (!found) {
          found = std::move(text);
        }
      }
    }
    if (!whole) found.reset();
  }
  CloseFile(f);
  return found;
}

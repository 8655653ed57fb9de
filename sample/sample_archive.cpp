// Archives written in memory: the library's writer, members with a fixed
// date, so that a sample is the same bytes every time it is written.
#include "sample_archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

#include "sample_writer.h"

namespace {

struct WriterCloser {
  void operator()(archive* a) const { archive_write_free(a); }
};

// Turns a library result below ARCHIVE_WARN into an exception, so plain warnings pass. The error
// text can be null, hence the substitute word.
void Check(archive* a, int r, const char* what) {
  if (r < ARCHIVE_WARN) {
    const char* why = archive_error_string(a);
    throw SampleError(std::string("archive ") + what + ": " + (why ? why : "refused"));
  }
}

}  // namespace

std::string SampleArchive(const std::vector<SampleArchiveMember>& members, SampleArchiveFormat format,
                          const std::string& passphrase) {
  // The memory writer cannot grow its buffer, so the room is estimated high: one member of 10
  // bytes with a 5-letter name gets 4096 + 20 + 5 + 512 = 4633 bytes.
  size_t room = 4096;
  for (const SampleArchiveMember& m : members) room += 2 * m.bytes.size() + m.name.size() + 512;
  std::string out(room, '\0');
  size_t used = 0;
  std::unique_ptr<archive, WriterCloser> a(archive_write_new());
  archive* w = a.get();
  Check(w, format == SampleArchiveFormat::Zip ? archive_write_set_format_zip(w) : archive_write_set_format_7zip(w),
        "format");
  if (!passphrase.empty()) {
    Check(w, archive_write_set_options(w, "zip:encryption=zipcrypt"), "encryption");
    Check(w, archive_write_set_passphrase(w, passphrase.c_str()), "passphrase");
  }
  // The library keeps pointers to out and used, so out must not be resized before the close.
  Check(w, archive_write_open_memory(w, out.data(), out.size(), &used), "open");
  for (const SampleArchiveMember& m : members) {
    std::unique_ptr<archive_entry, void (*)(archive_entry*)> e(archive_entry_new(), archive_entry_free);
    archive_entry_set_pathname(e.get(), m.name.c_str());
    archive_entry_set_filetype(e.get(), AE_IFREG);
    archive_entry_set_perm(e.get(), 0644);
    archive_entry_set_size(e.get(), la_int64_t(m.bytes.size()));
    archive_entry_set_mtime(e.get(), 820454400, 0);  // 1996-01-01
    Check(w, archive_write_header(w, e.get()), "member");
    // A short write is turned into a fatal result so that Check throws.
    if (!m.bytes.empty() && archive_write_data(w, m.bytes.data(), m.bytes.size()) != la_ssize_t(m.bytes.size()))
      Check(w, ARCHIVE_FATAL, "data");
  }
  // Closing writes the archive's directory, so used is final only after it and the cut to size has
  // to follow.
  Check(w, archive_write_close(w), "close");
  out.resize(used);
  return out;
}

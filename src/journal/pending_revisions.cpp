// The batch of waiting revisions: a revision (a field changed only while it
// still holds what the operation read) waits until the batch is made; its
// record is synced once for the batch, and then each revision is made from a
// fresh read of its bytes, so a node's write since, to the same bytes or any
// others, is never lost. Anything that could see a waiting revision (a read
// of its bytes, a close, any other change) makes the batch first.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string>
#include <vector>

#include "dos/fault_injection.h"
#include "dos/host_io.h"
#include "journal/journal_internal.h"
#include "journal/write_capture.h"

namespace {

// A batch is made when it holds this many revisions or bytes, or is this old.
constexpr size_t BatchWrites = 4096;
// Revisions of one file that lie within this many bytes are made as one
// window when the batch is made.
constexpr uint64_t FreshReadWindow = 64 * 1024;
constexpr size_t BatchBytes = size_t(1) << 20;
constexpr int64_t BatchAgeNs = 50'000'000;
// At most this many closed files are kept open for the batch's revisions.
constexpr size_t ClosedLaterLimit = 256;

int64_t NowNs() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return int64_t(t.tv_sec) * 1'000'000'000 + t.tv_nsec;
}

}  // namespace

namespace Journal {

void QueueRevision(int fd, uint64_t dev, uint64_t ino, uint64_t offset, std::string_view before, std::string_view after,
                   const std::string& dosName, Revision* outcome) {
  const size_t length = before.size();
  if (Running.pending.empty()) Running.oldestPendingNs = NowNs();
  if (Running.pendingNames.empty() || Running.pendingNames.back() != dosName) Running.pendingNames.push_back(dosName);
  // A pass adds revision after revision to one file.
  if (!Running.lastPending || Running.lastPendingKey.dev != dev || Running.lastPendingKey.ino != ino) {
    Running.lastPending = &Running.pendingByInode[{dev, ino}];
    Running.lastPendingKey = {dev, ino};
  }
  PendingOfFile& pendingOfFile = *Running.lastPending;
  pendingOfFile.revisions.push_back(uint32_t(Running.pending.size()));
  pendingOfFile.from = std::min(pendingOfFile.from, offset);
  pendingOfFile.to = std::max(pendingOfFile.to, offset + length);
  Running.pending.push_back({fd, dev, ino, offset, Running.pendingBytes.size(), length, Running.pendingNames.size() - 1,
                             outcome, Running.changes - 1});
  Running.pendingBytes.append(before.data(), length);
  Running.pendingBytes.append(after.data(), length);
}

bool BatchDue() {
  // Descriptors are a limited resource too: closed files kept open for the
  // batch are not let pile up.
  return Running.pending.size() >= BatchWrites || Running.pendingBytes.size() >= BatchBytes ||
         Running.closedLater.size() >= ClosedLaterLimit ||
         (Running.pending.size() % 64 == 0 && NowNs() - Running.oldestPendingNs >= BatchAgeNs);
}

// Syncs the journal, then makes the waiting revisions in their order. The
// revisions of one file that lie close together (a pass's block) are made
// as one window (ReviseWindow): each only while its bytes still hold what
// the operation read, and only the bytes that differ.
void Flush() {
  // Without its entry (an operation before its first change) nothing waits.
  if (Running.fd < 0 || (Running.unsynced.empty() && Running.pending.empty())) return;
  SyncJournal();
  // The batch is taken out first: a write that fails ends the operation, and
  // nothing after it may see the batch again.
  struct Batch {
    std::vector<PendingRevision> revisions;
    std::string bytes;
    std::vector<std::string> names;
    std::vector<int> closing;
    Batch() {
      revisions.swap(Running.pending);
      bytes.swap(Running.pendingBytes);
      names.swap(Running.pendingNames);
      closing.swap(Running.closedLater);
      Running.pendingByInode.clear();
      Running.lastPending = nullptr;
    }
    ~Batch() {
      for (int fd : closing) close(fd);
      // The buffers go back for the next batch, keeping their room.
      if (Running.pending.empty() && Running.pendingBytes.empty() && Running.pendingNames.empty()) {
        revisions.clear();
        bytes.clear();
        names.clear();
        revisions.swap(Running.pending);
        bytes.swap(Running.pendingBytes);
        names.swap(Running.pendingNames);
      }
    }
  } batch;
  const std::vector<PendingRevision>& all = batch.revisions;
  const RevisionWindows windows;
  std::vector<uint32_t> unmade;
  for (size_t i = 0; i < all.size();) {
    // The run of revisions of this file, in their order, that one window holds.
    uint64_t from = all[i].offset, to = all[i].offset + all[i].length;
    size_t end = i + 1;
    while (end < all.size() && all[end].fd == all[i].fd) {
      const uint64_t f = std::min(from, all[end].offset), t = std::max(to, all[end].offset + all[end].length);
      if (t - f > FreshReadWindow) break;
      from = f;
      to = t;
      ++end;
    }
    Running.window.clear();
    for (size_t k = i; k < end; ++k) {
      const char* old = batch.bytes.data() + all[k].at;
      Running.window.push_back({all[k].offset, old, old + all[k].length, all[k].length, Revision::Changed});
    }
    // Bytes someone else changed since the operation read them keep his
    // change; the journal's record of them then matches nothing, and the
    // undo leaves them alone.
    const std::string& name = batch.names[all[i].name];
    // The file layer's failure point: each window is one write of it.
    if (const int fault = FileOpFault(FileOp::Write, name)) RefuseWrite(name, fault == FaultShortCount ? ENOSPC : EIO);
    if (!ReviseWindow(all[i].fd, from, to, Running.window.data(), Running.window.size(), ChangeHook))
      RefuseWrite(name, errno);
    for (size_t k = i; k < end; ++k) {
      const Revision made = Running.window[k - i].made;
      if (all[k].outcome) *all[k].outcome = made;
      if (made != Revision::Written) unmade.push_back(all[k].change);
    }
    i = end;
  }
  // The journal says which of its revisions were not made, so that an undo
  // puts back nothing the operation did not change: synced at once, before
  // any later change, so that a roll-back after a crash never writes the old
  // bytes over a node's write of the same new ones.
  if (!unmade.empty()) {
    Journal::EncodeUnmade(unmade, Running.unsynced);
    SyncJournal();
  }
}

bool PendingOverlaps(uint64_t dev, uint64_t ino, uint64_t offset, uint64_t length) {
  auto same = Running.pendingByInode.find({dev, ino});
  if (same == Running.pendingByInode.end()) return false;
  const PendingOfFile& file = same->second;
  if (offset >= file.to || offset + length <= file.from) return false;
  for (uint32_t i : file.revisions) {
    const PendingRevision& w = Running.pending[i];
    if (offset < w.offset + w.length && w.offset < offset + length) return true;
  }
  return false;
}

}  // namespace Journal

void JournalMakeRevisions() {
  if (Journal::Running.on) Journal::Flush();
}

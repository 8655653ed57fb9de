// The read-ahead of a scan's directories: a queue in the scan's order,
// claimed front to back by the workers under one lock, each job read with
// the lock let go.
#include "bbsdata/directory_read_ahead.h"

#include <algorithm>
#include <utility>

#include "dos/dos_error.h"

namespace {

// Beyond the window of jobs, the workers go on while what they read ahead
// holds less than this.
constexpr size_t AheadByteLimit = 16 << 20;

}  // namespace

DirectoryReadAhead::DirectoryReadAhead(std::vector<std::string> hostPaths, std::vector<size_t> order, unsigned threads,
                                       bool s)
    : jobs(hostPaths.size()), queue(std::move(order)), sizes(s), window(std::max<size_t>(16, size_t(threads) * 4)) {
  for (size_t i = 0; i < jobs.size(); ++i) jobs[i].host = std::move(hostPaths[i]);
  const unsigned count = unsigned(std::min<size_t>(threads, jobs.size()));
  workers.reserve(count);
  for (unsigned t = 0; t < count; ++t) workers.emplace_back([this] { Work(); });
}

DirectoryReadAhead::~DirectoryReadAhead() {
  {
    std::lock_guard<std::mutex> hold(lock);
    stopping = true;
  }
  takenOne.notify_all();
  for (std::thread& t : workers) t.join();
}

void DirectoryReadAhead::Read(Job& job) const {
  if (job.host.empty()) {
    job.error = DosErr::PathNotFound;
    return;
  }
  job.error = job.listing.ReadHost(job.host);
  if (job.error == 0 && sizes) job.listing.StatFiles();
}

void DirectoryReadAhead::Work() {
  std::unique_lock<std::mutex> hold(lock);
  for (;;) {
    ++idle;
    takenOne.wait(hold,
                  [&] { return stopping || ((ahead < window || aheadBytes < AheadByteLimit) && next < queue.size()); });
    --idle;
    if (stopping) return;
    while (next < queue.size() && jobs[queue[next]].state != State::Waiting) ++next;
    if (next == queue.size()) return;
    const size_t index = queue[next++];
    Job& job = jobs[index];
    job.state = State::Reading;
    ++ahead;
    hold.unlock();
    Read(job);
    const size_t bytes = job.listing.HeldBytes();
    hold.lock();
    aheadBytes += bytes;
    job.state = State::Read;
    if (index == wanted) readOne.notify_one();
  }
}

void DirectoryReadAhead::Reorder(std::vector<size_t> order) {
  std::lock_guard<std::mutex> hold(lock);
  queue = std::move(order);
  next = 0;
}

int DirectoryReadAhead::Take(size_t index, DirectoryListing& into) {
  Job& job = jobs[index];
  std::unique_lock<std::mutex> hold(lock);
  if (job.state == State::Waiting || job.state == State::Taken) {
    // Not begun (or taken before, and asked again): read here rather than
    // wait behind the ones before it.
    job.state = State::Taken;
    hold.unlock();
    Read(job);
  } else {
    wanted = index;
    readOne.wait(hold, [&] { return job.state == State::Read; });
    wanted = SIZE_MAX;
    job.state = State::Taken;
    --ahead;
    aheadBytes -= job.listing.HeldBytes();
    // Workers wait only at a full window: one of them has room now.
    const bool waiting = idle > 0;
    hold.unlock();
    if (waiting) takenOne.notify_one();
  }
  into = std::move(job.listing);
  return job.error;
}

// The read-ahead of a scan's directories: a queue in the scan's order,
// claimed front to back by the workers under one lock, each job read with
// the lock let go.
#include "bbsdata/directory_read_ahead.h"

#include <algorithm>
#include <utility>

#include "dos/dos_error.h"

DirectoryReadAhead::DirectoryReadAhead(std::vector<std::string> hostPaths, unsigned threads, bool s)
    : jobs(hostPaths.size()), sizes(s), window(std::max<size_t>(8, size_t(threads) * 4)) {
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
    takenOne.wait(hold, [&] { return stopping || (ahead < window && next < jobs.size()); });
    if (stopping) return;
    while (next < jobs.size() && jobs[next].state != State::Waiting) ++next;
    if (next == jobs.size()) return;
    Job& job = jobs[next++];
    job.state = State::Reading;
    ++ahead;
    hold.unlock();
    Read(job);
    hold.lock();
    job.state = State::Read;
    readOne.notify_all();
  }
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
    readOne.wait(hold, [&] { return job.state == State::Read; });
    job.state = State::Taken;
    --ahead;
    hold.unlock();
    takenOne.notify_all();
  }
  into = std::move(job.listing);
  return job.error;
}

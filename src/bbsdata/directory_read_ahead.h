// The directories of a whole-base scan read ahead of it on worker threads:
// each one's listing and, when asked, the size of each listed file (a stat
// each, most of a check's time), in the order the scan is expected to need
// them and never more than some megabytes ahead of it, so that memory stays
// small. The scan takes each one when it reaches it;
// one no worker has begun yet it reads itself, so it never waits for a
// directory that is not on its way.
#pragma once
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dos/dir_listing.h"

class DirectoryReadAhead {
 public:
  // The directories by their host paths ("" for one that cannot be reached:
  // error 3), to be read in the order `queue` gives (their indexes, each once).
  DirectoryReadAhead(std::vector<std::string> hostPaths, std::vector<size_t> queue, unsigned threads, bool sizes);
  ~DirectoryReadAhead();
  DirectoryReadAhead(const DirectoryReadAhead&) = delete;
  DirectoryReadAhead& operator=(const DirectoryReadAhead&) = delete;

  // Directory `job` (its index): 0 and its listing, or the DOS error.
  int Take(size_t job, DirectoryListing& into);
  // The directories not yet begun are read in this order from now on (the
  // scan has learnt better than its first guess).
  void Reorder(std::vector<size_t> queue);

 private:
  enum class State : uint8_t { Waiting, Reading, Read, Taken };
  struct Job {
    std::string host;
    DirectoryListing listing;
    int error = 0;
    State state = State::Waiting;
  };
  std::vector<Job> jobs;
  std::vector<size_t> queue;
  bool sizes;
  size_t window;          // jobs ahead the workers may always have
  size_t aheadBytes = 0;  // what the jobs read ahead hold
  std::mutex lock;
  std::condition_variable readOne, takenOne;
  size_t next = 0;           // the first place of the queue whose job no one may have begun
  size_t ahead = 0;          // jobs read (or being read) by the workers, not yet taken
  size_t wanted = SIZE_MAX;  // the job the scan waits for: only its end wakes the scan
  size_t idle = 0;           // workers waiting for room in the window
  bool stopping = false;
  std::vector<std::thread> workers;

  void Work();
  void Read(Job& job) const;
};

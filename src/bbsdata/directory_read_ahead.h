// The directories of a whole-base scan read ahead of it on worker threads:
// each one's listing and, when asked, the size of each listed file (a stat
// each, most of a check's time), in the order the scan will need them and
// never more than a few ahead of it, so that memory stays that of the
// directories the scan holds. The scan takes each one when it reaches it;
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
  // error 3), in the order they will be taken.
  DirectoryReadAhead(std::vector<std::string> hostPaths, unsigned threads, bool sizes);
  ~DirectoryReadAhead();
  DirectoryReadAhead(const DirectoryReadAhead&) = delete;
  DirectoryReadAhead& operator=(const DirectoryReadAhead&) = delete;

  // Directory `job` (its place in the order): 0 and its listing, or the DOS error.
  int Take(size_t job, DirectoryListing& into);

 private:
  enum class State : uint8_t { Waiting, Reading, Read, Taken };
  struct Job {
    std::string host;
    DirectoryListing listing;
    int error = 0;
    State state = State::Waiting;
  };
  std::vector<Job> jobs;
  bool sizes;
  size_t window;
  std::mutex lock;
  std::condition_variable readOne, takenOne;
  size_t next = 0;     // the first job no one may have begun
  size_t ahead = 0;    // jobs read (or being read) by the workers, not yet taken
  bool stopping = false;
  std::vector<std::thread> workers;

  void Work();
  void Read(Job& job) const;
};

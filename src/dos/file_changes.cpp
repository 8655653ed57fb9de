// The one watcher of file changes.
#include "dos/file_changes.h"

namespace {
FileChangeWatcher NoWatcher;
FileChangeWatcher* Current = &NoWatcher;
}  // namespace

void SetFileChangeWatcher(FileChangeWatcher* watcher) { Current = watcher ? watcher : &NoWatcher; }

FileChangeWatcher& FileChanges() { return *Current; }

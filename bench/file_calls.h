// FileCallCount: counts the operations of platform::File (reads, writes,
// truncations, locks, unlocks, syncs) while it lives, as the file layer's
// observer: installed at construction, removed at destruction.
//
// Requires: no other observer is installed meanwhile, and no other thread
// uses the file layer while it is installed or removed.
#pragma once

#include <cstdint>

#include "platform/file_observer.h"

namespace bench {

class FileCallCount final : public platform::FileObserver {
 public:
  FileCallCount() { platform::InstallFileObserver(this); }
  ~FileCallCount() override { platform::InstallFileObserver(nullptr); }
  FileCallCount(const FileCallCount&) = delete;
  FileCallCount& operator=(const FileCallCount&) = delete;

  int Before(platform::FileOp) override {
    ++calls_;
    return 0;
  }
  int64_t Calls() const { return calls_; }

 private:
  int64_t calls_ = 0;
};

}  // namespace bench

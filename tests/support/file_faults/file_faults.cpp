// The observer through which the fault injector and the power-cut watch see
// the file layer, installed while the process starts: every program that
// links this library counts its file calls from its first one.
#include <cerrno>

#include "platform/file_observer.h"
#include "support/file_faults/fault_injection.h"
#include "support/file_faults/power_cut.h"

namespace platform::fault {
namespace {

class Faults final : public FileObserver {
 public:
  int Before(FileOp op) override { return detail::Check(op); }

  int Write(int fd, const std::string& path, int64_t pos, const void* bytes, size_t n) override {
    return power::Watching() ? power::detail::Write(fd, path, pos, bytes, n) : 0;
  }
  int Truncate(int fd, const std::string& path, int64_t size) override {
    return power::Watching() ? power::detail::Truncate(fd, path, size) : 0;
  }
  int Sync(int fd, const std::string& path) override {
    return power::Watching() ? Synced(power::detail::Sync(fd, path)) : 0;
  }
  int SyncFolder(const std::string& folder) override {
    return power::Watching() ? Synced(power::detail::SyncFolder(folder)) : 0;
  }
  int BeforeNames(const std::string& path, const std::string& other) override {
    return power::Watching() ? power::detail::BeforeNames(path, other) : 0;
  }
  void AfterNames(const std::string& path, const std::string& other) override {
    if (power::Watching()) power::detail::AfterNames(path, other);
  }

  int BeforeSystemCall(size_t* bytes) override { return detail::BeforeSystemCall(bytes); }

 private:
  // The watch's answer to a sync (-1: not watched, 0: kept in memory) as
  // the observer gives it.
  static int Synced(int answer) { return answer < 0 ? 0 : answer == 0 ? kSynced : answer; }
};

Faults faults;
[[maybe_unused]] const bool installed = (InstallFileObserver(&faults), true);

}  // namespace
}  // namespace platform::fault

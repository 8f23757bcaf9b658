// Power cuts for tests: the file layer tells this watch about every write,
// truncation, sync and change of names in one folder (through the observer
// this library installs when the process starts, platform/file_observer.h),
// and the watch keeps, in memory, what the disk would hold if the power went
// now: per file the bytes of its last sync plus the writes since; per folder
// the names of its last sync plus the changes since. The power can be cut at
// any of those calls (a "point"); that call and every later change in the
// folder fail with EIO and change nothing. Land then rewrites the folder with
// what a disk may keep after such a cut, drawn from a seed:
//   - each file: its synced bytes plus any subset of its later writes and
//     truncations, applied in any order; a write of more than 512 bytes may
//     keep only some of its 512-byte sectors (torn at the file's 512-byte
//     boundaries);
//   - the folder's names: those of its last sync plus the changes since up
//     to any one of them (name changes reach the disk in order).
// While a watch runs no sync reaches the real disk (the watch decides what
// survives), so the tests stay in memory and fast.
//
// One watch per process. Files without a name (temporary ones) and files
// outside the folder are not watched.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::fault::power {

// Starts watching folder (an absolute path): what its files hold now counts
// as on disk. cutAt > 0: the power goes at that point (1 = the first).
void Start(const std::string& folder, int64_t cutAt);
// Points seen since Start (the one that cut included).
int64_t Points();
// Whether the power went.
bool WentOff();
// Rewrites the folder as the disk may hold it after the cut (or now, when
// the power did not go) and ends the watch. Every file in the folder must
// be closed. Returns a description of the draw (for a failure message).
std::string Land(uint64_t seed);
// Ends the watch, leaving the folder as it is.
void Stop();

// --- used by the observer: each returns 0, or EIO when the power is off
// (the call must then do nothing); Sync and SyncFolder return -1 for a
// file or folder not watched (the sync is to reach the disk) ---
namespace detail {
extern std::atomic<bool> watching;
int Write(int fd, const std::string& path, int64_t pos, const void* bytes, size_t n);
int Truncate(int fd, const std::string& path, int64_t size);
int Sync(int fd, const std::string& path);
int SyncFolder(const std::string& folder);
// Before and after a change of names (create, remove, rename, link) of
// path (and other, a rename's target): Before may refuse it; After notes
// what changed.
int BeforeNames(const std::string& path, const std::string& other = {});
void AfterNames(const std::string& path, const std::string& other = {});
}  // namespace detail

inline bool Watching() { return detail::watching.load(std::memory_order_relaxed); }

}  // namespace platform::fault::power

/*
 * Models a disk that loses power: it records the changes to one folder in memory and later
 * rebuilds the folder as such a disk might have left it. Start takes the present names as synced;
 * the detail functions then count points, queue changes per inode and fold them into the synced
 * state on a sync. Land draws a subset of the queued changes from a seed, rewrites the folder and
 * ends the watch. All of it shares one Watch under one mutex, which the helpers expect their
 * caller to hold.
 */
#include "support/file_faults/power_cut.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <vector>

namespace platform::fault::power {

namespace detail {
// Read without the mutex, so file calls made while no watch runs cost one atomic load.
std::atomic<bool> watching{false};
}  // namespace detail

namespace {

constexpr size_t kSector = 512;

// A write (or, truncate set, a cut to pos) not yet synced.
struct Change {
  bool truncate = false;
  int64_t pos = 0;
  std::vector<uint8_t> bytes;
};

// One file (an inode: names come and go): its bytes as of its last sync
// and its changes since.
struct Node {
  std::vector<uint8_t> synced;
  std::vector<Change> pending;
};

using Names = std::map<std::string, uint64_t>;  // name in the folder -> inode

struct Watch {
  std::string folder;
  int64_t cutAt = 0;
  int64_t points = 0;
  bool off = false;
  std::map<uint64_t, Node> nodes;  // the files touched so far
  Names names;                     // as the folder holds them now
  Names syncedNames;               // as of the folder's last sync
  // Each change of names since: the names it gave (inode 0: removed).
  std::vector<Names> nameChanges;
};

std::mutex mu;
Watch watch;

// Drops a trailing slash, which would otherwise leave an empty last component: "/tmp/a/" becomes
// "/tmp/a", the form InFolder gets from parent_path.
std::string Normal(const std::string& path) {
  std::filesystem::path normal = std::filesystem::absolute(std::filesystem::path(path)).lexically_normal();
  if (!normal.has_filename() && normal.has_parent_path()) normal = normal.parent_path();
  return normal.string();
}

// Matches direct children only; a file in a subfolder has another parent and is not watched. The
// comparison is textual, so symbolic links are not resolved.
bool InFolder(const std::string& path) {
  if (path.empty()) return false;
  return std::filesystem::absolute(std::filesystem::path(path)).lexically_normal().parent_path().string() ==
         watch.folder;
}

std::vector<uint8_t> ReadWhole(int fd) {
  std::vector<uint8_t> bytes;
  uint8_t buffer[65536];
  for (off_t pos = 0;;) {
    const ssize_t got = ::pread(fd, buffer, sizeof buffer, pos);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    bytes.insert(bytes.end(), buffer, buffer + got);
    pos += got;
  }
  return bytes;
}

std::vector<uint8_t> ReadWhole(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  std::vector<uint8_t> bytes = ReadWhole(fd);
  ::close(fd);
  return bytes;
}

// Lists regular files only. Because of lstat, a symbolic link is left out rather than followed,
// and Land, which unlinks what this returns, leaves links and subfolders alone.
Names Scan() {
  Names names;
  DIR* dir = ::opendir(watch.folder.c_str());
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir)) {
    struct stat st;
    const std::string name = entry->d_name;
    if (::lstat((watch.folder + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      names[name] = static_cast<uint64_t>(st.st_ino);
  }
  ::closedir(dir);
  return names;
}

// A file's bytes as the disk holds them, taken when it is first touched:
// until then nothing changed it since the watch began.
Node& Touch(uint64_t inode, int fd, const std::string& path) {
  // The first touch reads the file as it stands, so Write and Truncate have to be called before
  // the real change is made. The returned reference stays valid when more nodes are added, as a
  // std::map does not move its elements.
  auto it = watch.nodes.find(inode);
  if (it != watch.nodes.end()) return it->second;
  Node node;
  node.synced = fd >= 0 ? ReadWhole(fd) : ReadWhole(path);
  return watch.nodes.emplace(inode, std::move(node)).first->second;
}

uint64_t InodeOf(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
}

// Counts a point; EIO when the power is off or goes now.
int Point() {
  // Once the power is off, points stop counting. With cutAt = 3, calls 1 and 2 pass, call 3 gets
  // EIO, and later ones get EIO while Points stays at 3.
  if (watch.off) return EIO;
  ++watch.points;
  if (watch.cutAt > 0 && watch.points == watch.cutAt) {
    watch.off = true;
    return EIO;
  }
  return 0;
}

void Apply(std::vector<uint8_t>& bytes, const Change& change) {
  if (change.truncate) {
    // A size beyond the present end extends the bytes with zeros, as ftruncate does.
    bytes.resize(static_cast<size_t>(change.pos));
    return;
  }
  const size_t end = static_cast<size_t>(change.pos) + change.bytes.size();
  // A write past the end fills the gap with zeros: 10 bytes at 100 in a 50-byte file make it 110
  // long, with 50 to 99 zero. Draw relies on this when an earlier write was not kept.
  if (bytes.size() < end) bytes.resize(end);
  std::copy(change.bytes.begin(), change.bytes.end(), bytes.begin() + change.pos);
}

// The node's synced bytes plus a subset of its changes (sectors of a long
// write each on their own), in a shuffled order; kept counts them.
std::vector<uint8_t> Draw(const Node& node, std::mt19937_64& rng, double keep, size_t& kept, size_t& pieces) {
  std::vector<Change> chosen;
  std::bernoulli_distribution take(keep);
  for (const Change& change : node.pending) {
    if (change.truncate || change.bytes.size() <= kSector) {
      ++pieces;
      if (take(rng)) chosen.push_back(change);
      continue;
    }
    for (size_t at = 0; at < change.bytes.size();) {
      const int64_t pos = change.pos + static_cast<int64_t>(at);
      // Cuts at multiples of 512 in the file, not in the write. A write of 600 bytes at 500 gives
      // pieces of 12, 512 and 76 bytes, starting at 500, 512 and 1024.
      const size_t next = std::min(change.bytes.size(), at + kSector - static_cast<size_t>(pos) % kSector);
      ++pieces;
      if (take(rng)) {
        Change sector;
        sector.pos = pos;
        sector.bytes.assign(change.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                            change.bytes.begin() + static_cast<std::ptrdiff_t>(next));
        chosen.push_back(std::move(sector));
      }
      at = next;
    }
  }
  kept += chosen.size();
  // Shuffling lets an older write land over a newer one, or a truncation cut off a write that came
  // after it.
  std::shuffle(chosen.begin(), chosen.end(), rng);
  std::vector<uint8_t> bytes = node.synced;
  for (const Change& change : chosen) Apply(bytes, change);
  return bytes;
}

}  // namespace

void Start(const std::string& folder, int64_t cutAt) {
  std::lock_guard<std::mutex> lock(mu);
  watch = Watch{};
  watch.folder = Normal(folder);
  watch.cutAt = cutAt;
  watch.names = Scan();
  // The names found at the start count as synced, so Land can restore them even if they are
  // removed before any folder sync.
  watch.syncedNames = watch.names;
  detail::watching.store(true, std::memory_order_relaxed);
}

int64_t Points() {
  std::lock_guard<std::mutex> lock(mu);
  return watch.points;
}

bool WentOff() {
  std::lock_guard<std::mutex> lock(mu);
  return watch.off;
}

void Stop() {
  std::lock_guard<std::mutex> lock(mu);
  detail::watching.store(false, std::memory_order_relaxed);
  watch = Watch{};
}

std::string Land(uint64_t seed) {
  std::lock_guard<std::mutex> lock(mu);
  detail::watching.store(false, std::memory_order_relaxed);
  std::mt19937_64 rng(seed);
  // Some draws keep nothing unsynced, some everything, most a mixture.
  const double keeps[] = {0.0, 1.0, 0.5, 0.2, 0.8};
  const double keep = keeps[rng() % std::size(keeps)];
  // The + 1 makes both ends possible: with 3 changes the draw is 0, 1, 2 or 3.
  const size_t namesKept = static_cast<size_t>(rng() % (watch.nameChanges.size() + 1));
  Names names = watch.syncedNames;
  for (size_t i = 0; i < namesKept; ++i)
    for (const auto& [name, inode] : watch.nameChanges[i]) {
      if (inode == 0) {
        names.erase(name);
      } else {
        names[name] = inode;
      }
    }
  // Every file's bytes first, then the folder rewritten.
  std::map<uint64_t, std::vector<uint8_t>> contents;
  size_t kept = 0, pieces = 0;
  for (const auto& [name, inode] : names) {
    // Two names of one inode share a single draw. A second one could give the same file different
    // bytes under each name.
    if (contents.count(inode)) continue;
    auto node = watch.nodes.find(inode);
    if (node != watch.nodes.end()) {
      contents[inode] = Draw(node->second, rng, keep, kept, pieces);
      continue;
    }
    // Untouched: as the folder holds it under one of its names.
    for (const auto& [now, same] : watch.names)
      if (same == inode) contents[inode] = ReadWhole(watch.folder + "/" + now);
  }
  // Only now may the old files go, since the contents of untouched ones were read from the folder
  // above.
  for (const auto& [name, inode] : Scan()) ::unlink((watch.folder + "/" + name).c_str());
  for (const auto& [name, inode] : names) {
    // Each name gets a file of its own, so hard links come back as separate files with equal
    // bytes.
    const int fd = ::open((watch.folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) continue;
    const std::vector<uint8_t>& bytes = contents[inode];
    for (size_t at = 0; at < bytes.size();) {
      const ssize_t put = ::write(fd, bytes.data() + at, bytes.size() - at);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) break;
      at += static_cast<size_t>(put);
    }
    ::close(fd);
  }
  std::string draw = "seed " + std::to_string(seed) + " (point " + std::to_string(watch.points) +
                     (watch.off ? ", power cut" : ", no cut") + "; " + std::to_string(namesKept) + " of " +
                     std::to_string(watch.nameChanges.size()) + " name changes, " + std::to_string(kept) + " of " +
                     std::to_string(pieces) + " unsynced pieces kept)";
  // Cleared only after the description has read its counts.
  watch = Watch{};
  return draw;
}

namespace detail {

int Write(int fd, const std::string& path, int64_t pos, const void* bytes, size_t n) {
  std::lock_guard<std::mutex> lock(mu);
  if (!InFolder(path)) return 0;
  // Comes before any recording, so a refused write leaves no pending change that Land could draw.
  if (int rc = Point()) return rc;
  Node& node = Touch(InodeOf(fd), fd, path);
  Change change;
  change.pos = pos;
  change.bytes.assign(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + n);
  node.pending.push_back(std::move(change));
  return 0;
}

int Truncate(int fd, const std::string& path, int64_t size) {
  std::lock_guard<std::mutex> lock(mu);
  if (!InFolder(path)) return 0;
  if (int rc = Point()) return rc;
  Node& node = Touch(InodeOf(fd), fd, path);
  Change change;
  change.truncate = true;
  change.pos = size;
  node.pending.push_back(std::move(change));
  return 0;
}

int Sync(int fd, const std::string& path) {
  std::lock_guard<std::mutex> lock(mu);
  if (!InFolder(path)) return -1;
  if (int rc = Point()) return rc;
  Node& node = Touch(InodeOf(fd), fd, path);
  // A sync applies every pending change in the order it was made, unlike Draw, and the result
  // becomes the new base.
  for (const Change& change : node.pending) Apply(node.synced, change);
  node.pending.clear();
  return 0;
}

int SyncFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(mu);
  // An empty folder name stands for the current directory.
  if (Normal(folder.empty() ? "." : folder) != watch.folder) return -1;
  if (int rc = Point()) return rc;
  // Only names become durable here; the pending bytes of the files still need their own Sync.
  watch.syncedNames = watch.names;
  watch.nameChanges.clear();
  return 0;
}

int BeforeNames(const std::string& path, const std::string& other) {
  std::lock_guard<std::mutex> lock(mu);
  // One side in the folder is enough, so a rename into or out of it counts as a point too.
  if (!InFolder(path) && !InFolder(other)) return 0;
  if (int rc = Point()) return rc;
  // A file that loses its last name takes its bytes with it: keep them.
  for (const auto& [name, inode] : watch.names) Touch(inode, -1, watch.folder + "/" + name);
  return 0;
}

void AfterNames(const std::string& path, const std::string& other) {
  std::lock_guard<std::mutex> lock(mu);
  if (!InFolder(path) && !InFolder(other)) return;
  // Compares the folder with the last known names instead of trusting the arguments. Renaming a
  // (inode 7) over b (inode 9) yields one change, b = 7 and a = 0, so Land keeps the whole rename
  // or none of it.
  Names now = Scan();
  Names change;
  for (const auto& [name, inode] : now) {
    auto was = watch.names.find(name);
    if (was == watch.names.end() || was->second != inode) change[name] = inode;
    Touch(inode, -1, watch.folder + "/" + name);  // a new file: empty on disk
  }
  for (const auto& [name, inode] : watch.names)
    if (!now.count(name)) change[name] = 0;
  // A call that altered no name adds no entry, so it does not widen the range Land draws from.
  if (!change.empty()) watch.nameChanges.push_back(std::move(change));
  watch.names = std::move(now);
}

}  // namespace detail

}  // namespace platform::fault::power

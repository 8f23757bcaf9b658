// TempDir: a fresh directory for one test, removed with everything in it when
// the object dies. Header-only; usable from every test folder.
//
//   TempDir dir;                       // under $TMPDIR or /tmp
//   std::string p = dir.Path("a.dat"); // "<dir>/a.dat"
//
// TempDir(base) makes the directory below base instead (for example
// "/dev/shm" to get a second file system). Paths use '/'.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace testing_support {

class TempDir {
 public:
  TempDir() : TempDir(DefaultBase()) {}
  explicit TempDir(const std::string& base) {
    std::string templ = base + "/zelvo-test-XXXXXX";
    std::vector<char> buf(templ.begin(), templ.end());
    buf.push_back('\0');
    if (::mkdtemp(buf.data()) == nullptr) {
      throw std::runtime_error("cannot create a temporary directory below " + base);
    }
    path_ = buf.data();
  }
  ~TempDir() {
    std::error_code ec;
    // Read-only files and folders must not keep the tree alive.
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      std::error_code ignored;
      std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                   std::filesystem::perm_options::add |
                                       std::filesystem::perm_options::nofollow,
                                   ignored);
    }
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string Path(const std::string& name) const { return path_ + "/" + name; }

  // Writes bytes to name (replacing it) and returns the full path.
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::string p = Path(name);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return p;
  }
  // The whole content of name ("" when missing).
  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // The names in the directory, sorted.
  std::vector<std::string> List() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) {
      names.push_back(e.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // Name -> bytes of every file but an empty rollback journal (".JNL"),
  // which a table written shared keeps beside it between writes.
  std::map<std::string, std::string> TableFiles() const {
    std::map<std::string, std::string> files;
    for (const std::string& name : List()) {
      std::string bytes = Read(name);
      if (bytes.empty() && name.size() > 4 && name.compare(name.size() - 4, 4, ".JNL") == 0) continue;
      files[name] = std::move(bytes);
    }
    return files;
  }

 private:
  static std::string DefaultBase() {
    const char* env = ::getenv("TMPDIR");
    return env != nullptr && *env != '\0' ? env : "/tmp";
  }
  std::string path_;
};

// Runs a test body with the current directory set to dir, restoring it after.
class ScopedCurrentDirectory {
 public:
  explicit ScopedCurrentDirectory(const std::string& dir)
      : saved_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ScopedCurrentDirectory() {
    std::error_code ec;
    std::filesystem::current_path(saved_, ec);
  }
  ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
  ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

 private:
  std::filesystem::path saved_;
};

}  // namespace testing_support

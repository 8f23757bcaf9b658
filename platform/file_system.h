// File-system services with Windows semantics: case-insensitive names,
// delete and rename that refuse open files, rename that never replaces,
// an atomic ReplaceFile, and path helpers accepting both '/' and '\'.
//
// Every int-returning function returns 0 on success or an errno value:
// ENOENT missing, EEXIST target exists, EWOULDBLOCK the file is open
// elsewhere (sharing violation), ENAMETOOLONG a path too long.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Maximum length of a path handed to the file layer (longer is ENAMETOOLONG).
constexpr size_t kMaxPath = 4095;

// 0 when path may be handed to the system: ENOENT for "", EINVAL for an
// embedded NUL, ENAMETOOLONG beyond kMaxPath (a path is never cut short).
int CheckPath(const std::string& path);

// Resolves a name the Windows way: every component (from the first one that
// does not match exactly) is looked up by exact match first, else by a unique
// ASCII case-insensitive match in its directory. A component that exists
// nowhere (or matches ambiguously) stays as given, and so does the rest.
// Backslashes become '/'.
std::string ResolvePath(const std::string& path);

bool FileExists(const std::string& path);  // a regular file (resolved name)
// One lstat of exactly this name (no case-insensitive lookup): true when
// something exists there.
bool ExistsExactly(const std::string& path);
// Its size by one lstat of exactly this name; -1 when nothing is there.
int64_t SizeExactly(const std::string& path);
// Removes exactly this name (open or not); 0, or the errno (ENOENT when gone).
int RemoveExactly(const std::string& path);
bool DirectoryExists(const std::string& path);

// Creates an empty file under a name no file holds yet, ignoring case:
// EEXIST when the name (or one differing only in case) exists, also when
// another process takes it at the same moment. Nothing is left open.
int CreateNewFile(const std::string& path);

// Deletes a file: EWOULDBLOCK if it is open elsewhere, EACCES if it is
// read-only on disk (as Windows refuses), EISDIR for a directory.
int DeleteFile(const std::string& path);
// Renames; never replaces an existing target (EEXIST), refuses an open source
// (EWOULDBLOCK), copies and deletes across file systems (keeping the mode).
// A rename that only changes the letter case of the name is allowed.
int RenameFile(const std::string& from, const std::string& to);
// Atomically puts from in place of to (same file system): fsync from,
// rename(2), fsync the directory. Replaces an existing to (an existing name
// differing only in case is the one replaced); refuses (EWOULDBLOCK) when
// either file is open elsewhere; EXDEV across file systems.
int ReplaceFile(const std::string& from, const std::string& to);
// Makes a second name to for the file from (a hard link; both names then
// share the contents). Never replaces (EEXIST); EXDEV across file systems,
// EPERM where the file system has no hard links.
int LinkFile(const std::string& from, const std::string& to);
// Forces a file's data, or a directory's entries, to disk ("" is the
// current directory).
int SyncFile(const std::string& path);
int SyncDirectory(const std::string& path);
// Copies from to to: from is opened shared, to is created-always (so it is
// refused while open elsewhere, including when it is from itself). A failed
// read or write is reported. The copy gets ordinary (writable) mode bits.
int CopyFile(const std::string& from, const std::string& to);

// True when the file's mode has no write bit (we run as root, so access()
// would always say writable). error (if given) gets 0 or an errno.
bool IsReadOnlyOnDisk(const std::string& path, int* error = nullptr);
// Sets or clears all write bits of the file's mode.
int SetReadOnlyOnDisk(const std::string& path, bool readOnly);

std::string CurrentDirectory();  // without trailing separator
// Absolute, '/'-separated form of path (relative to the current directory),
// with "." and ".." folded; not resolved on disk.
std::string ExpandFileName(const std::string& path);

// Path helpers: '/' and '\' are both separators; results use '/'.
bool IsPathSeparator(char c);
std::string NormalizeSeparators(const std::string& path);
std::string ExtractFilePath(const std::string& path);  // with trailing '/'
std::string ExtractFileDir(const std::string& path);   // without it
std::string ExtractFileName(const std::string& path);
std::string ExtractFileExt(const std::string& path);   // with the dot, or ""
std::string ChangeFileExt(const std::string& path, const std::string& ext);
// "" stays "" (the current directory), never "/".
std::string IncludeTrailingSeparator(const std::string& path);
std::string ExcludeTrailingSeparator(const std::string& path);

// ASCII case-insensitive equality of two names.
bool SameNameIgnoringCase(const std::string& a, const std::string& b);

}  // namespace platform

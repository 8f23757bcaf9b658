/*
 * Reserves a temporary file beside the target, lets the caller write to it through Path, and
 * renames it over the target in Commit. Without a successful Commit, the temporary file is removed
 * along with the object.
 */
#include "ui/interaction/pending_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "platform/exceptions.h"

namespace {

[[noreturn]] void CannotWrite(const QString& target, const char* why) {
  throw Exception("Cannot write \"" + target.toStdString() + "\": " + why);
}

// Read and write for whom the process's file mode mask lets have them.
QFileDevice::Permissions NewFilePermissions() {
  // The mask can be read only by setting it, so the second call puts it back. A mask of 022 gives
  // 0666 & ~022 = 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const mode_t mode = 0666 & ~mask;
  QFileDevice::Permissions permissions;
  if (mode & S_IRUSR) permissions |= QFileDevice::ReadOwner | QFileDevice::ReadUser;
  if (mode & S_IWUSR) permissions |= QFileDevice::WriteOwner | QFileDevice::WriteUser;
  if (mode & S_IRGRP) permissions |= QFileDevice::ReadGroup;
  if (mode & S_IWGRP) permissions |= QFileDevice::WriteGroup;
  if (mode & S_IROTH) permissions |= QFileDevice::ReadOther;
  if (mode & S_IWOTH) permissions |= QFileDevice::WriteOther;
  return permissions;
}

}  // namespace

// Sharing the target's folder keeps both names on one file system, which rename requires.
PendingFile::PendingFile(const QString& target)
    : target_(target), temporary_(target + QStringLiteral(".XXXXXX")) {
  temporary_.setAutoRemove(true);
  if (!temporary_.open()) CannotWrite(target_, qPrintable(temporary_.errorString()));
  temporary_.close();
}

PendingFile::~PendingFile() = default;

void PendingFile::Commit() {
  const QFileInfo existing(target_);
  // QTemporaryFile creates its file for the owner alone. Setting the permissions before the rename
  // means the target never appears with those narrow ones.
  QFile::setPermissions(Path(), existing.exists() ? existing.permissions() : NewFilePermissions());
  if (std::rename(QFile::encodeName(Path()).constData(), QFile::encodeName(target_).constData()) != 0) {
    CannotWrite(target_, std::strerror(errno));
  }
  // Reached only after a successful rename, so a failed one still has its temporary file removed.
  temporary_.setAutoRemove(false);
}

/*
 * Builds the picture error whose message joins the source and the reason.
 */
#include "ui/picture/picture_error.h"

EPictureError::~EPictureError() = default;

EPictureError UnreadablePicture(const QString& source, const QString& reason) {
  return EPictureError(("Cannot read the picture \"" + source + "\": " + reason).toStdString());
}

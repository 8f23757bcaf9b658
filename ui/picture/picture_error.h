// EPictureError: a picture that cannot be read, decoded or written. The
// message names the file (or the field) the picture came from.
#pragma once

#include <QString>

#include "platform/exceptions.h"

class EPictureError : public Exception {
 public:
  using Exception::Exception;
  ~EPictureError() override;
};

// "Cannot read the picture "<source>": <reason>".
EPictureError UnreadablePicture(const QString& source, const QString& reason);

#include "app/dialogs/web_address.h"

BrowseTarget BrowseTargetOf(const QString& text) {
  const QString address = text.trimmed();
  if (address.isEmpty()) return {};
  for (const char* scheme : {"http://", "https://"}) {
    if (address.startsWith(QLatin1String(scheme), Qt::CaseInsensitive) &&
        address.size() > static_cast<int>(qstrlen(scheme))) {
      return {BrowseTarget::Action::Open, address};
    }
  }
  if (address.startsWith(QLatin1String("www."), Qt::CaseInsensitive)) {
    return {BrowseTarget::Action::Open, QStringLiteral("http://") + address};
  }
  return {BrowseTarget::Action::Refuse, {}};
}

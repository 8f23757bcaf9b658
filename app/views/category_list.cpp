/*
 * Builds a new list at each call, so a caller may change its own without affecting another.
 */
#include "app/views/category_list.h"

QStringList CategoryList() {
  return {QStringLiteral("Fish Health"),      QStringLiteral("Feeding Habits"),
          QStringLiteral("Breeding Habits"),  QStringLiteral("Plant Health"),
          QStringLiteral("Tank Maintenance"), QStringLiteral("Purchases"),
          QStringLiteral("Research"),         QStringLiteral("Various / Other")};
}

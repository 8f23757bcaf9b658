// The categories of journal entries, activities and links, in the order
// every category drop-down offers them.
#pragma once

#include <QStringList>

QStringList CategoryList();

// One column of a data grid: the field it shows, its title and its width in
// pixels (0: wide enough for the title and the field's usual text).
#pragma once

#include <QString>

#include <string>

struct DataGridColumn {
  std::string FieldName;
  QString Title;
  int Width = 0;
};

// The edit dialog of a record view.
#pragma once

#include <memory>

class EditDialog;
class QWidget;

// TType1EditForm .. TType4EditForm for view 1..4, owned (in Qt's sense) by
// owner; the caller frees it. Requires: 1 <= view <= 4.
std::unique_ptr<EditDialog> MakeEditDialog(int view, QWidget* owner);

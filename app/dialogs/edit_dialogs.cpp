/*
 * Picks the dialog class for a view number; owner becomes the Qt parent too, so the returned
 * pointer must free the dialog before owner is destroyed.
 */
#include "app/dialogs/edit_dialogs.h"

#include "app/dialogs/type1_edit_form.h"
#include "app/dialogs/type2_edit_form.h"
#include "app/dialogs/type3_edit_form.h"
#include "app/dialogs/type4_edit_form.h"

std::unique_ptr<EditDialog> MakeEditDialog(int view, QWidget* owner) {
  switch (view) {
    case 1: return std::make_unique<TType1EditForm>(owner);
    case 2: return std::make_unique<TType2EditForm>(owner);
    case 3: return std::make_unique<TType3EditForm>(owner);
    default: return std::make_unique<TType4EditForm>(owner);
  }
}

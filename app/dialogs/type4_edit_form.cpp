// The tables' headers come before any of Qt's (its keyword macros).
#include "components/table/varnel_table.h"

#include "app/dialogs/type4_edit_form.h"

#include <QPushButton>

#include "app/data/datamodule.h"
#include "app/dialogs/data_source_of.h"
#include "app/dialogs/web_address.h"
#include "app/titles.h"
#include "app/views/field_stack.h"
#include "classlib/dataset/field.h"
#include "ui/controls/data_edit.h"
#include "ui/controls/field_text.h"
#include "ui/guard/message_guard.h"
#include "ui/interaction/interaction.h"
#include "ui/widgets/named.h"

// Stacks the fields downwards and places Browse and the picture by hand, using the stack's
// Bottom() at the right moments as their reference.
TType4EditForm::TType4EditForm(QWidget* owner)
    : PictureEditDialog(owner, {"Type4EditForm", "Edit Internet Link",
                                "Enter/Edit Internet Link Information", 495, 501}) {
  TDataSource* source = DataSourceOf(&TDatamodule1::Type4Source);
  FieldStack stack(Client(), source, 8, FieldsTop(), 470);
  SetFirstFocus(stack.Add({"Link Name", "LinkName", FieldKind::Edit}));
  // Read before the URL field is added, so it marks where that field's part of the stack begins
  // and lets Browse be placed level with it.
  const int url_top = stack.Bottom();
  url_ = static_cast<DataEdit*>(stack.Add({"Link URL", "URL", FieldKind::Edit, 388}));
  auto* browse = Placed(new QPushButton(QStringLiteral("Browse"), Client()),
                        QStringLiteral("ConnectBut"), 402, url_top + 15, 75, 23);
  connect(browse, &QPushButton::clicked, this, Guarded([this] { ConnectButClick(); }));
  stack.Add({"Category", "Category", FieldKind::Category, 200});
  stack.Add({"Link Description:", "Details", FieldKind::Memo, 0, 150});
  // Read after the last stacked field, so the picture starts below the description. The buttons
  // are 25 high and sit 28 down, which puts them about halfway along the picture's 80.
  const int picture_top = stack.Bottom();
  AddPicture(source, "pic", QRect(8, picture_top, 80, 80), QPoint(100, picture_top + 28));
  FitClient();
}

void TType4EditForm::ConnectButClick() { ConnectBrowse(QStringLiteral("main")); }

void TType4EditForm::ConnectBrowse(const QString& mode) {
  if (mode != QLatin1String("main") || Datamodule1 == nullptr) return;
  // The address is read back from the table's field below, not from the control, so typed text has
  // to reach the field first. If it cannot be written, nothing is opened.
  if (!url_->Binding().Write()) return;
  TVarnelTable* table = Datamodule1->Type4Table;
  if (!table->Active()) return;
  const BrowseTarget target =
      BrowseTargetOf(FromFieldText(table->FieldByName("URL")->AsString()));
  switch (target.What) {
    case BrowseTarget::Action::Nothing:
      // The URL is blank, so Browse ends without a message.
      break;
    case BrowseTarget::Action::Open:
      CurrentInteraction().OpenWebAddress(target.Address);
      break;
    case BrowseTarget::Action::Refuse:
      CurrentInteraction().ShowInformation(QString::fromLatin1(kApplicationTitle),
                                           QString::fromLatin1(kRefusedAddressMessage));
      break;
  }
}

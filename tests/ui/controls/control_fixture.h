// The shared builder of the data-aware control tests: an open in-memory
// dataset of two rows behind a data source, a shown form for the controls,
// the scripted interaction and the message guard, and the user's gestures.
//
// Row 1: Name "Anna", Category "Fish Health", When 2/29/2024, Qty 10, Done
// True, Details "first\r\nsecond", Pic a 4 x 3 bitmap. Row 2: "Bert",
// "Research", 3/1/2024, 20, False, "", no picture.
#pragma once

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QWidget>

#include <memory>
#include <string>

#include "classlib/component.h"
#include "classlib/dataset/data_source.h"
#include "platform/format_settings.h"
#include "support/array_dataset.h"
#include "support/test_interaction.h"
#include "ui/guard/message_guard.h"
#include "ui/picture/bmp_writer.h"

namespace control_test {

inline QImage SmallPicture(QColor colour) {
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

struct ControlFixture {
  ControlFixture() {
    data->AddRow({Variant("Anna"), Variant("Fish Health"), Variant(738945), Variant(10), Variant(1),
                  Variant("first\r\nsecond"), Variant(EncodeBmp24(SmallPicture(Qt::red)).toStdString())});
    data->AddRow({Variant("Bert"), Variant("Research"), Variant(738946), Variant(20), Variant(0), Variant(""),
                  Variant::Null()});
    source->SetDataSet(data);
    data->Open();
    form.resize(400, 300);
    form.show();
    form.activateWindow();
    QApplication::processEvents();
  }

  TField* Field(const std::string& name) { return data->FieldByName(name); }
  int EditCalls() const {
    int n = 0;
    for (const std::string& entry : data->Log) n += entry == "InternalEdit" ? 1 : 0;
    return n;
  }

  FormatSettingsGuard settings;
  testing_support::TestInteraction ui;
  ScopedMessageGuard guard;
  std::unique_ptr<TComponent> root = std::make_unique<TComponent>(nullptr);
  TArrayDataSet* data = new TArrayDataSet(root.get(), {{"Name", ftString, 10},
                                                        {"Category", ftString, 40},
                                                        {"When", ftDate},
                                                        {"Qty", ftInteger},
                                                        {"Done", ftBoolean},
                                                        {"Details", ftMemo},
                                                        {"Pic", ftGraphic}});
  TDataSource* source = new TDataSource(root.get());
  QWidget form;  // declared last: its controls leave the source first
};

// Typing: each character (a surrogate pair is one) as a key press.
inline void TypeKeys(QWidget* target, const QString& text) {
  for (qsizetype i = 0; i < text.size(); ++i) {
    QString one(text[i]);
    if (text[i].isHighSurrogate() && i + 1 < text.size()) one += text[++i];
    const bool newLine = one == QStringLiteral("\n");
    const int key = newLine ? Qt::Key_Return : 0;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, newLine ? QStringLiteral("\r") : one);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, one);
    QApplication::sendEvent(target, &release);
  }
}

inline void PressKey(QWidget* target, int key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
}

// The focus leaves target as a Tab key takes it away (reason given).
inline void LoseFocus(QWidget* target, Qt::FocusReason reason = Qt::TabFocusReason) {
  QFocusEvent out(QEvent::FocusOut, reason);
  QApplication::sendEvent(target, &out);
}

}  // namespace control_test

// ScrollBox: a sunken box whose controls (children of Content()) may extend
// beyond it; scroll bars appear when they do. The content grows with the
// controls placed on it and never shrinks below the visible area.
#pragma once

#include <QScrollArea>

class ScrollBox : public QScrollArea {
 public:
  explicit ScrollBox(QWidget* parent = nullptr);

  // The parent of the box's controls; owned by the box.
  QWidget* Content() const { return content_; }
  // Sizes the content to hold every visible control.
  void FitContent();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QWidget* content_;
  bool fitting_ = false;
};

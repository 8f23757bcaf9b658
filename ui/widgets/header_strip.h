// HeaderStrip: the strip at the top of a window or page that names it: a
// lowered panel with a bold heading. Docked at the top by default.
#pragma once

#include <QFrame>
#include <QString>

class QLabel;

class HeaderStrip : public QFrame {
 public:
  // A strip height pixels high, docked at the top of parent.
  HeaderStrip(const QString& caption, QWidget* parent, int height = 24);

  void SetCaption(const QString& caption);
  QString Caption() const;
  QLabel* Heading() const { return heading_; }

 private:
  QLabel* heading_;  // a child: owned by this strip
};

// The main window's menu bar: "&File", "&Views" and "&Help" with their
// items. Each menu and item is named after its component (items are
// QActions: "NewMenuBut", "Recipients2", "UserGuide1", ...); the items are
// children of their menus, the menus children of the bar.
#pragma once

#include <QString>

class QAction;
class QMenuBar;

// Fills bar with the three menus. The File menu's Edit and Delete items are
// disabled (they follow the Edit and Delete buttons); every other item is
// enabled. Nothing is connected.
void BuildMainMenu(QMenuBar* bar);

// The item named name. Requires: BuildMainMenu made it.
QAction* MenuItem(const QMenuBar* bar, const QString& name);

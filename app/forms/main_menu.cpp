/*
 * Builds the menus from literal tables and finds their items again by object name. AddMenu turns
 * each table row into a QAction owned by its menu. MenuItem later looks a name up in the Qt object
 * tree, so a renamed row must be renamed at its callers too.
 */
#include "app/forms/main_menu.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace {

struct Item {
  const char* name;
  const char* caption;
  // A row that stops after its caption starts enabled.
  bool enabled = true;
};

void AddMenu(QMenuBar* bar, const char* name, const char* caption,
             std::initializer_list<Item> items) {
  QMenu* menu = bar->addMenu(QString::fromLatin1(caption));
  menu->setObjectName(QString::fromLatin1(name));
  for (const Item& item : items) {
    QAction* action = menu->addAction(QString::fromLatin1(item.caption));
    action->setObjectName(QString::fromLatin1(item.name));
    action->setEnabled(item.enabled);
  }
}

}  // namespace

void BuildMainMenu(QMenuBar* bar) {
  bar->setObjectName(QStringLiteral("MainMenu1"));
  // The letter after an ampersand is the mnemonic; "E&xit" uses x and leaves E to "&Edit".
  AddMenu(bar, "File1", "&File",
          {{"NewMenuBut", "&New"},
           {"EditMenuBut", "&Edit", false},
           {"DeleteMenuBut", "&Delete", false},
           {"ExitMenuBut", "E&xit"}});
  AddMenu(bar, "Views1", "&Views",
          {{"Recipients2", "&Journal Entries"},
           {"AccountTransactions1", "&Activity Entries"},
           {"Transactions1", "&Photo Album"},
           {"InternetLinks1", "Internet &Links"},
           {"ColorID1", "&Color ID"},
           {"FeedingHabits1", "&Feeding Habits"},
           {"PersonalityTraits1", "Pe&rsonality Traits"},
           {"Health1", "&Health"},
           {"TankMaintenance1", "&Definitions"}});
  AddMenu(bar, "Help1", "&Help",
          {{"UserGuide1", "&User Guide"},
           {"TechnicalSupport1", "Helpdesk/&Technical Support"},
           {"About1", "&About..."}});
}

QAction* MenuItem(const QMenuBar* bar, const QString& name) {
  // findChild searches recursively by default, as it must here: the items are grandchildren of the
  // bar.
  auto* item = bar->findChild<QAction*>(name);
  // An unknown name ends the program, so the returned pointer is never null.
  if (item == nullptr) {
    std::fprintf(stderr, "no menu item %s\n", qPrintable(name));
    std::abort();
  }
  return item;
}

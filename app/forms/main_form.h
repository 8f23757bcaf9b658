// TMainForm: the journal's main window. Under its menu bar: a strip of nine
// speed buttons (one per view), a white title strip, a strip of record
// buttons, and the results area holding the welcome panel and the notebook
// of the nine views. The window keeps its state in hidden labels: ModeLabel
// (the current view, or what the keeper did last), NextActionLabel (the
// pending action) and DirectoryLabel (the current directory at creation,
// from which every picture of the window and of the about box is read).
//
// The record pages and information pages come from app/views and are bound
// to the data module's sources when a view is first shown after the data
// module appeared; New, Edit and Delete run the entry workflow
// (app/entries), which this window serves as its EntryWindow.
//
// Every widget's objectName is its component name. Every handler connected
// to a control or event runs inside the message guard; called directly, a
// handler throws what its work throws.
//
// Invariants:
//   1. InitialLoadCB is checked until the first activation begins, and
//      unchecked from then on: the welcome work runs at most once.
//   2. The notebook and the welcome panel are hidden until the first view
//      is shown or the first activation has loaded every picture.
//   3. After ListData in a record view, Edit, Delete, the grid and the
//      detail pane are enabled exactly when the view's table has rows.
#pragma once

#include <QMainWindow>
#include <QString>
#include <array>
#include <functional>

#include "app/entries/entry_window.h"
#include "app/entries/entry_workflow.h"
#include "app/views/record_page.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class PictureBox;
class SpeedButton;
class TDatamodule1;

class TMainForm : public QMainWindow, public EntryWindow {
 public:
  // Stands in for the data's part of closing the window (tests). Without
  // one, closing posts the pending edits and closes the five tables of the
  // data module (when there is one). An exception keeps the window open;
  // the guard shows it.
  using CloseHook = std::function<void()>;

  // Builds the window (client area 634 x 481, centred on the screen) and
  // runs FormCreate. parent may be null (the program's main window).
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  void SetCloseHook(CloseHook hook);

  // --- Views -----------------------------------------------------------------
  // The speed buttons: ModeLabel "Type1" .. "Type9", ListData.
  void PersonButClick();
  void Type2ButClick();
  void Type3ButClick();
  void Type4ButClick();
  void Type5ButClick();
  void Type6ButClick();
  void Type7ButClick();
  void Type8ButClick();
  void Type9ButClick();
  // A notebook tab: ModeLabel the view of the active page, ListData.
  void FunctionPadClick();
  // The Views menu: the speed buttons' handlers, in menu order.
  void Recipients2Click();
  void AccountTransactions1Click();
  void Transactions1Click();
  void InternetLinks1Click();
  void ColorID1Click();
  void FeedingHabits1Click();
  void PersonalityTraits1Click();
  void Health1Click();
  void TankMaintenance1Click();
  // Double clicks on the journal and link grids, and on the activity and
  // photo grids: EditButClick.
  void RecipientGridDblClick();
  void RevenueGridDblClick();

  // Enables New; posts pending edits; a record view enables its controls
  // when its table has rows, an information view disables them; either
  // sets the title and shows its page. Any other caption only shows the
  // notebook as it was.
  void ListData() override;
  // Edit and Delete, buttons and File menu items.
  void EnableButtons(bool flag);
  // EnableButtons; in a record view also its grid (enabled) and detail pane
  // (shown).
  void EnableWidgets(bool flag) override;

  // --- Entries ---------------------------------------------------------------
  // Pending action "New" / "Edit" / "Delete", the worker, pending "None".
  void NewButClick();
  void EditButClick();
  void DeleteButClick();
  // The File menu: the buttons' handlers (whether or not they are enabled).
  void NewMenuButClick();
  void EditMenuButClick();
  void DeleteMenuButClick();
  void NewData() { workflow_.NewData(); }
  void EditData() { workflow_.EditData(); }
  void DeleteData() { workflow_.DeleteData(); }
  int GetNextNum() { return workflow_.GetNextNum(); }
  void SaveData() { workflow_.SaveData(); }
  void CancelData() { workflow_.CancelData(); }

  // Records the current directory in DirectoryLabel.
  void FormCreate();
  // First activation only (InitialLoadCB checked): uncheck it, ModeLabel
  // "Program Options", InitialSetup. Runs on every show and activation.
  void FormActivate();
  // Hides the notebook and the welcome panel; in "Program Options" centres
  // the panel in the results area, loads the welcome picture and the five
  // information pictures from DirectoryLabel + "/pics/", and shows the
  // panel. Throws EPictureError at the first picture that cannot be read:
  // the later ones stay unloaded and the panel hidden.
  void InitialSetup();
  // Sets the title strip's caption and the window's caption to text.
  void UpdateTitleBar(const QString& text);

  void ExitButClick();
  void ExitMenuButClick();
  // ModeLabel "Exit System"; asks "Exit Zelvo Care && Maintenance
  // Software?" (Yes and No); Yes closes the window.
  void ExitSystem();
  // Runs the close hook (the window's closing goes on only when it returns).
  void FormClose();

  void ReportsButClick();
  void GraphsButClick();
  // The report window or the graph window, owned by this window, run
  // modally and freed.
  void Reports();
  void Graphs();

  void UserGuide1Click();
  void TechnicalSupport1Click();
  void About1Click();
  // The about box, owned by this window, run modally with DirectoryLabel's
  // directory, and freed.
  void About();

  QString Mode() const override;
  void SetMode(const QString& mode);
  QString NextAction() const override;
  void SetNextAction(const QString& action) override;
  QWidget* DialogOwner() override { return this; }
  QString Directory() const;
  // The notebook page of view (1..9); owned by the notebook.
  QWidget* ViewPage(int view) const;

 protected:
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildSpeedButtons(QWidget* client);
  void BuildTitleStrip(QWidget* client);
  void BuildButtonStrip(QWidget* client);
  void BuildResultsArea(QWidget* client);
  void BuildNotebook();
  void ConnectHandlers();
  void ConnectViews();
  // ModeLabel := view's caption (1..9); ListData.
  void ShowView(int view);
  // Binds the record pages to the data module's sources when it changed.
  void BindViews();

  // Children of this window (Qt parents own them); alive as long as it is.
  std::array<SpeedButton*, 9> type_buttons_{};
  QLabel* action_label_ = nullptr;
  QLabel* mode_label_ = nullptr;
  QLabel* next_action_label_ = nullptr;
  QPushButton* new_but_ = nullptr;
  QPushButton* edit_but_ = nullptr;
  QPushButton* delete_but_ = nullptr;
  QPushButton* reports_but_ = nullptr;
  QPushButton* graphs_but_ = nullptr;
  QPushButton* exit_but_ = nullptr;
  QWidget* results_ = nullptr;
  QWidget* options_gb_ = nullptr;
  PictureBox* pic_image_ = nullptr;
  QLabel* directory_label_ = nullptr;
  QCheckBox* initial_load_cb_ = nullptr;
  QTabWidget* function_pad_ = nullptr;
  std::array<PictureBox*, 5> information_images_{};  // Image1 .. Image5
  std::array<RecordPage, 4> record_pages_{};         // the four record views

  EntryWorkflow workflow_{*this};
  const TDatamodule1* bound_module_ = nullptr;  // the module the pages show; not owned
  bool choosing_page_ = false;  // ListData is turning the notebook's page

  CloseHook close_hook_;
};

// TMainForm: the journal's main window. Under its menu bar: a strip of nine
// speed buttons (one per view), a white title strip, a strip of record
// buttons, and the results area holding the welcome panel and the notebook
// of the nine views. The window keeps its state in hidden labels: ModeLabel
// (the current view, or what the keeper did last), NextActionLabel (the
// pending action) and DirectoryLabel (the current directory at creation,
// from which every picture of the window and of the about box is read).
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
#pragma once

#include <QMainWindow>
#include <QString>
#include <array>
#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QTabWidget;
class PictureBox;
class SpeedButton;

class TMainForm : public QMainWindow {
 public:
  // The data's part of closing the window (posting pending edits, closing
  // the tables). An exception keeps the window open; the guard shows it.
  using CloseHook = std::function<void()>;

  // Builds the window (client area 634 x 481, centred on the screen) and
  // runs FormCreate. parent may be null (the program's main window).
  explicit TMainForm(QWidget* parent = nullptr);
  ~TMainForm() override;

  void SetCloseHook(CloseHook hook);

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

  QString Mode() const;
  void SetMode(const QString& mode);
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

  CloseHook close_hook_;
};

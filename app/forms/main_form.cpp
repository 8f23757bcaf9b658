/*
 * Builds the main window and turns clicks, menu items and tab changes into view changes or entry
 * work. Choosing a view writes its caption into a hidden label and calls ListData, which reads the
 * caption back and brings title, buttons, grid and notebook page into line. The entry buttons set
 * a pending action in another hidden label, then call the workflow, which reads both labels
 * through the EntryWindow interface. Views are numbered from 1 while arrays and notebook pages
 * count from 0, hence the many view - 1 and i + 1.
 */
#include "app/forms/main_form.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>

#include <utility>

#include "app/data/datamodule.h"
#include "app/data/save_data.h"
#include "app/entries/entry_kinds.h"
#include "classlib/dataset/dataset.h"
#include "app/forms/about_form.h"
#include "app/forms/background.h"
#include "app/forms/help_pages.h"
#include "app/forms/main_menu.h"
#include "app/forms/views.h"
#include "app/forms/welcome_offset.h"
#include "app/graphs/graph_form.h"
#include "app/listings/report_form.h"
#include "app/views/information_page.h"
#include "ui/grid/data_grid.h"
#include "ui/widgets/scroll_box.h"
#include "ui/guard/message_guard.h"
#include "app/titles.h"
#include "ui/interaction/interaction.h"
#include "ui/picture/picture_box.h"
#include "ui/widgets/align.h"
#include "ui/widgets/form_font.h"
#include "ui/widgets/named.h"
#include "ui/widgets/speed_button.h"
#include "ui/widgets/window_placement.h"

// The speed-button glyphs are compiled into a library of their own; nothing
// else refers to them, so the linker keeps them only when asked.
static void RegisterGlyphs() {
  // A local static runs its initialiser once, however many windows are built. The function stands
  // outside the unnamed namespace because Q_INIT_RESOURCE cannot be used inside a namespace.
  static const bool registered = [] {
    Q_INIT_RESOURCE(glyphs);
    return true;
  }();
  (void)registered;
}

namespace {

constexpr int kClientWidth = 634;
constexpr int kClientHeight = 481;
constexpr int kSpeedStripHeight = 48;
constexpr int kTitleStripHeight = 30;
constexpr int kButtonStripHeight = 33;

constexpr char kExitQuestion[] = "Exit Zelvo Care && Maintenance Software?";

struct SpeedButtonInfo {
  const char* caption;
  const char* glyph;  // ":/glyphs/<glyph>.png"
};

// The order is the view order: entry i becomes the button named Type(i + 1)But, and ConnectViews
// pairs it with the handler at the same index.
constexpr std::array<SpeedButtonInfo, 9> kSpeedButtons = {{
    {"Journal", "notebook"},
    {"Activities", "calendar"},
    {"Photos", "camera"},
    {"Internet", "globe"},
    {"Color ID", "palette"},
    {"Feeding", "food_tin"},
    {"Personality", "fish_face"},
    {"Health", "cross"},
    {"Definitions", "book"},
}};

// A strip docked at the top of parent, height pixels high, with a raised edge.
QFrame* TopStrip(QWidget* parent, const char* name, int height) {
  auto* strip = Named(new QFrame(parent), QString::fromLatin1(name));
  strip->setFrameStyle(QFrame::Panel | QFrame::Raised);
  strip->resize(kClientWidth, height);
  SetAlign(strip, Align::Top);
  return strip;
}

QLabel* HiddenLabel(QWidget* parent, const char* name, const QString& caption) {
  auto* label = Named(new QLabel(caption, parent), QString::fromLatin1(name));
  label->setTextFormat(Qt::PlainText);
  label->hide();
  return label;
}

QPushButton* Button(QWidget* parent, const char* name, const char* caption, int x,
                    bool enabled = true) {
  auto* button = Placed(new QPushButton(QString::fromLatin1(caption), parent),
                        QString::fromLatin1(name), x, 4, 75, 25);
  button->setEnabled(enabled);
  return button;
}

}  // namespace

// Order matters here. The menu is built first because ConnectHandlers looks its items up by name,
// and the widgets must exist before they are connected. Connecting after the notebook is filled
// also keeps the page change that Qt signals for the first added tab from opening a view during
// construction. The menu bar's height is added so that the client area itself keeps its 481
// pixels.
TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent) {
  setObjectName(QStringLiteral("MainForm"));
  setWindowTitle(QString::fromLatin1(kProgramName));
  setFont(DefaultFormFont());
  BuildMainMenu(menuBar());
  auto* client = Named(new QWidget(this), QStringLiteral("ClientArea"));
  setCentralWidget(client);
  BuildSpeedButtons(client);
  BuildTitleStrip(client);
  BuildButtonStrip(client);
  BuildResultsArea(client);
  ConnectHandlers();
  PlaceCentred(this, kClientWidth, kClientHeight + menuBar()->sizeHint().height());
  FormCreate();
}

TMainForm::~TMainForm() = default;

void TMainForm::BuildSpeedButtons(QWidget* client) {
  RegisterGlyphs();
  QFrame* strip = TopStrip(client, "SpeedButtonPanel", kSpeedStripHeight);
  // The longer captions read whole at 47 pixels only in a narrow face.
  const QFont caption_font = FormFont(QStringLiteral("Liberation Sans Narrow"), 11);
  for (int i = 0; i < 9; ++i) {
    const SpeedButtonInfo& info = kSpeedButtons[i];
    auto* button =
        new SpeedButton(QString::fromLatin1(info.caption),
                        QIcon(QStringLiteral(":/glyphs/%1.png").arg(QLatin1String(info.glyph))),
                        strip);
    // A step of 49 for a width of 47 leaves 2 pixels between buttons: the first starts at 4, the
    // ninth at 4 + 8 * 49 = 396 and ends at 443, within the 634 of the window.
    Placed(button, QStringLiteral("Type%1But").arg(i + 1), 4 + i * 49, 3, 47, 42);
    button->setFont(caption_font);
    type_buttons_[i] = button;
  }
}

void TMainForm::BuildTitleStrip(QWidget* client) {
  QFrame* strip = TopStrip(client, "TitlePanel", kTitleStripHeight);
  strip->setFrameStyle(QFrame::Box | QFrame::Plain);
  PaintBackground(strip, Qt::white);
  action_label_ = Named(new QLabel(QStringLiteral("Click One of the Buttons Above to Begin"), strip),
                        QStringLiteral("ActionLabel"));
  action_label_->setTextFormat(Qt::PlainText);
  action_label_->setFont(FormFont(QStringLiteral("Times New Roman"), 16, fsBold));
  action_label_->setAlignment(Qt::AlignCenter);
  SetAlign(action_label_, Align::Client);
  // The hidden labels hold the window's state rather than show it; Mode and NextAction read their
  // text back.
  mode_label_ = HiddenLabel(strip, "ModeLabel", QString::fromLatin1(kModeIntroduction));
  next_action_label_ =
      HiddenLabel(strip, "NextActionLabel", QString::fromLatin1(kModeIntroduction));
}

void TMainForm::BuildButtonStrip(QWidget* client) {
  QFrame* strip = TopStrip(client, "ButtonPanel", kButtonStripHeight);
  // The three record buttons start disabled because no view is chosen yet. ListData enables New,
  // and EnableButtons decides on the other two.
  new_but_ = Button(strip, "NewBut", "New", 8, false);
  edit_but_ = Button(strip, "EditBut", "Edit", 88, false);
  delete_but_ = Button(strip, "DeleteBut", "Delete", 168, false);
  reports_but_ = Button(strip, "ReportsBut", "Reports", 264);
  graphs_but_ = Button(strip, "GraphsBut", "Graphs", 344);
  // Placed from the right edge: 634 - 8 - 75 = 551, which leaves a margin of 8 pixels.
  exit_but_ = Button(strip, "ExitBut", "Exit", kClientWidth - 8 - 75);
}

void TMainForm::BuildResultsArea(QWidget* client) {
  results_ = Named(new QWidget(client), QStringLiteral("ResultsPanel"));
  SetAlign(results_, Align::Client);

  options_gb_ = Placed(new QFrame(results_), QStringLiteral("OptionsGB"), 0, 0, 271, 245);
  // The member is declared as a QWidget, so the frame style needs the cast; it holds because the
  // object was created as a QFrame just above.
  static_cast<QFrame*>(options_gb_)->setFrameStyle(QFrame::Panel | QFrame::Raised);
  PaintBackground(options_gb_, Silver());
  options_gb_->hide();
  pic_image_ = Placed(new PictureBox(options_gb_), QStringLiteral("PicImage"), 6, 6, 259, 233);
  pic_image_->SetFramed(true);
  pic_image_->SetAutoSize(true);
  pic_image_->SetCenter(true);

  directory_label_ = HiddenLabel(results_, "DirectoryLabel", QString());
  initial_load_cb_ = Named(new QCheckBox(results_), QStringLiteral("InitialLoadCB"));
  // Serves as a run-once flag: FormActivate does its work only while this is checked.
  initial_load_cb_->setChecked(true);
  initial_load_cb_->hide();

  BuildNotebook();
}

void TMainForm::BuildNotebook() {
  function_pad_ = Named(new QTabWidget(results_), QStringLiteral("FunctionPad"));
  // Tabs in the narrow face: all nine fit across the window.
  function_pad_->tabBar()->setFont(FormFont(QStringLiteral("Liberation Sans Narrow"), 11));
  // Pages are added in view order, so page index + 1 is the view number. ViewPage and
  // FunctionPadClick depend on this, and ListData turns pages by it.
  for (int view = 1; view <= 9; ++view) {
    auto* page = Named(new QWidget, QStringLiteral("Type%1Page").arg(view));
    function_pad_->addTab(page, QString::fromLatin1(kViews[view - 1].page));
  }
  // ViewPage returns pages of the notebook, so the tabs have to be added before their contents are
  // built.
  for (int view = 1; view <= 4; ++view) record_pages_[view - 1] = BuildRecordPage(ViewPage(view), view);
  // The information pages' pictures are loaded at the first activation.
  for (int i = 0; i < 5; ++i) {
    information_images_[i] = BuildInformationPage(ViewPage(kFirstInformationView + i), i + 1);
  }
  function_pad_->hide();
  SetAlign(function_pad_, Align::Client);
}

void TMainForm::ConnectHandlers() {
  connect(exit_but_, &QPushButton::clicked, this, Guarded([this] { ExitButClick(); }));
  connect(reports_but_, &QPushButton::clicked, this, Guarded([this] { ReportsButClick(); }));
  connect(graphs_but_, &QPushButton::clicked, this, Guarded([this] { GraphsButClick(); }));
  struct Item {
    const char* name;
    void (TMainForm::*handler)();
  };
  for (const Item& item : {Item{"ExitMenuBut", &TMainForm::ExitMenuButClick},
                           Item{"UserGuide1", &TMainForm::UserGuide1Click},
                           Item{"TechnicalSupport1", &TMainForm::TechnicalSupport1Click},
                           Item{"About1", &TMainForm::About1Click}}) {
    // The menu items are found by object name, so a name here must match the one BuildMainMenu
    // gave. The handler is copied into the lambda because item ends with the loop.
    connect(MenuItem(menuBar(), QString::fromLatin1(item.name)), &QAction::triggered, this,
            Guarded([this, handler = item.handler] { (this->*handler)(); }));
  }
  ConnectViews();
}

void TMainForm::ConnectViews() {
  using Handler = void (TMainForm::*)();
  // Position i handles view i + 1 and belongs to type_buttons_[i]; reordering one list without the
  // other would open the wrong view.
  constexpr std::array<Handler, 9> buttons = {
      &TMainForm::PersonButClick, &TMainForm::Type2ButClick, &TMainForm::Type3ButClick,
      &TMainForm::Type4ButClick,  &TMainForm::Type5ButClick, &TMainForm::Type6ButClick,
      &TMainForm::Type7ButClick,  &TMainForm::Type8ButClick, &TMainForm::Type9ButClick};
  for (int i = 0; i < 9; ++i) {
    connect(type_buttons_[i], &QToolButton::clicked, this,
            Guarded([this, handler = buttons[i]] { (this->*handler)(); }));
  }
  for (auto [button, handler] : {std::pair{new_but_, &TMainForm::NewButClick},
                                 std::pair{edit_but_, &TMainForm::EditButClick},
                                 std::pair{delete_but_, &TMainForm::DeleteButClick}}) {
    // The capture makes a named copy because handler is a structured binding, which a lambda
    // cannot capture directly before C++20.
    connect(button, &QPushButton::clicked, this,
            Guarded([this, handler = handler] { (this->*handler)(); }));
  }
  struct Item {
    const char* name;
    Handler handler;
  };
  for (const Item& item : {Item{"NewMenuBut", &TMainForm::NewMenuButClick},
                           Item{"EditMenuBut", &TMainForm::EditMenuButClick},
                           Item{"DeleteMenuBut", &TMainForm::DeleteMenuButClick},
                           Item{"Recipients2", &TMainForm::Recipients2Click},
                           Item{"AccountTransactions1", &TMainForm::AccountTransactions1Click},
                           Item{"Transactions1", &TMainForm::Transactions1Click},
                           Item{"InternetLinks1", &TMainForm::InternetLinks1Click},
                           Item{"ColorID1", &TMainForm::ColorID1Click},
                           Item{"FeedingHabits1", &TMainForm::FeedingHabits1Click},
                           Item{"PersonalityTraits1", &TMainForm::PersonalityTraits1Click},
                           Item{"Health1", &TMainForm::Health1Click},
                           Item{"TankMaintenance1", &TMainForm::TankMaintenance1Click}}) {
    connect(MenuItem(menuBar(), QString::fromLatin1(item.name)), &QAction::triggered, this,
            Guarded([this, handler = item.handler] { (this->*handler)(); }));
  }
  // Only page turns made by the user go on to FunctionPadClick. ListData turns pages too, and
  // without the flag its own page change would start a second ListData inside the first.
  connect(function_pad_, &QTabWidget::currentChanged, this, Guarded([this] {
            if (!choosing_page_) FunctionPadClick();
          }));
  for (int view = 1; view <= 4; ++view) {
    // Views 1 and 4 use one handler and views 2 and 3 the other; both end in EditButClick.
    const Handler handler = view == 1 || view == 4 ? &TMainForm::RecipientGridDblClick
                                                   : &TMainForm::RevenueGridDblClick;
    connect(record_pages_[view - 1].Grid, &QAbstractItemView::doubleClicked, this,
            Guarded([this, handler] { (this->*handler)(); }));
  }
}

void TMainForm::ShowView(int view) {
  // ListData finds its view by comparing this caption with kViews, so it must be set first. view
  // has to be 1 to 9, as it indexes the table without a check.
  SetMode(QString::fromLatin1(kViews[view - 1].mode));
  ListData();
}

void TMainForm::PersonButClick() { ShowView(1); }
void TMainForm::Type2ButClick() { ShowView(2); }
void TMainForm::Type3ButClick() { ShowView(3); }
void TMainForm::Type4ButClick() { ShowView(4); }
void TMainForm::Type5ButClick() { ShowView(5); }
void TMainForm::Type6ButClick() { ShowView(6); }
void TMainForm::Type7ButClick() { ShowView(7); }
void TMainForm::Type8ButClick() { ShowView(8); }
void TMainForm::Type9ButClick() { ShowView(9); }

// The page index counts from 0: the third tab has index 2 and shows view 3.
void TMainForm::FunctionPadClick() { ShowView(function_pad_->currentIndex() + 1); }

void TMainForm::Recipients2Click() { PersonButClick(); }
void TMainForm::AccountTransactions1Click() { Type2ButClick(); }
void TMainForm::Transactions1Click() { Type3ButClick(); }
void TMainForm::InternetLinks1Click() { Type4ButClick(); }
void TMainForm::ColorID1Click() { Type5ButClick(); }
void TMainForm::FeedingHabits1Click() { Type6ButClick(); }
void TMainForm::PersonalityTraits1Click() { Type7ButClick(); }
void TMainForm::Health1Click() { Type8ButClick(); }
void TMainForm::TankMaintenance1Click() { Type9ButClick(); }

void TMainForm::RecipientGridDblClick() { EditButClick(); }
void TMainForm::RevenueGridDblClick() { EditButClick(); }

void TMainForm::NewButClick() {
  SetNextAction(QStringLiteral("New"));
  NewData();
  // Clears the action also when the worker returned early, as it does in a view without entries.
  SetNextAction(QStringLiteral("None"));
}

void TMainForm::EditButClick() {
  SetNextAction(QStringLiteral("Edit"));
  EditData();
  SetNextAction(QStringLiteral("None"));
}

void TMainForm::DeleteButClick() {
  SetNextAction(QStringLiteral("Delete"));
  DeleteData();
  // DeleteData does not reset the pending action itself, so it is cleared here whatever the answer
  // was.
  SetNextAction(QStringLiteral("None"));
}

void TMainForm::NewMenuButClick() { NewButClick(); }
void TMainForm::EditMenuButClick() { EditButClick(); }
void TMainForm::DeleteMenuButClick() { DeleteButClick(); }

void TMainForm::BindViews() {
  // Comparing pointers makes repeated calls cheap and catches a module that appears, is replaced
  // or goes away. In the last case the pages are bound to a null source.
  if (bound_module_ == Datamodule1) return;
  bound_module_ = Datamodule1;
  for (int view = 1; view <= 4; ++view) {
    TDataSource* source = nullptr;
    if (Datamodule1 != nullptr) {
      source = std::array{Datamodule1->Type1Source, Datamodule1->Type2Source,
                          Datamodule1->Type3Source, Datamodule1->Type4Source}[view - 1];
    }
    BindRecordPage(record_pages_[view - 1], source);
  }
}

// Pending edits are posted before the pages are bound and the row counts are looked at, so a row
// just entered already counts when the controls are enabled.
void TMainForm::ListData() {
  new_but_->setEnabled(true);
  SaveData();
  BindViews();
  // Stays 0 when the caption is none of the nine views, for example after the about box. Controls,
  // title and page are then left alone and the notebook is merely shown.
  int view = 0;
  for (int i = 0; i < 9; ++i) {
    if (Mode() == QLatin1String(kViews[i].mode)) view = i + 1;
  }
  if (view != 0) {
    // An information view has no kind, so the condition below is false and Edit and Delete are
    // switched off.
    const EntryKind* kind = EntryKindOf(Mode());
    // A table with rows keeps its controls, wherever its cursor stands.
    EnableWidgets(kind != nullptr && Datamodule1 != nullptr &&
                  !KindTable(*Datamodule1, *kind)->IsEmpty());
    UpdateTitleBar(QString::fromLatin1(kViews[view - 1].title));
    // Set around the page turn because setCurrentIndex emits currentChanged before it returns; see
    // the check in ConnectViews.
    choosing_page_ = true;
    function_pad_->setCurrentIndex(view - 1);
    choosing_page_ = false;
  }
  function_pad_->show();
  // The welcome panel is a sibling in the results area and is not hidden here, so the notebook has
  // to be brought in front of it.
  function_pad_->raise();
  // The notebook may have been hidden until now, so the area is laid out again once it is visible.
  Realign(results_);
}

void TMainForm::EnableButtons(bool flag) {
  edit_but_->setEnabled(flag);
  // The menu items follow the buttons, so both ways to an action are enabled or disabled together.
  MenuItem(menuBar(), QStringLiteral("EditMenuBut"))->setEnabled(flag);
  delete_but_->setEnabled(flag);
  MenuItem(menuBar(), QStringLiteral("DeleteMenuBut"))->setEnabled(flag);
}

void TMainForm::EnableWidgets(bool flag) {
  EnableButtons(flag);
  // The page is chosen by the current caption, so the mode must already be that of the view meant.
  // Outside the record views only the buttons and menu items change.
  if (const EntryKind* kind = EntryKindOf(Mode())) {
    const RecordPage& page = record_pages_[kind->View - 1];
    page.Grid->setEnabled(flag);
    page.Detail->setVisible(flag);
  }
}

void TMainForm::SetCloseHook(CloseHook hook) { close_hook_ = std::move(hook); }

// Taken once at construction, so a later change of the current directory does not move the picture
// folder.
void TMainForm::FormCreate() { directory_label_->setText(QDir::currentPath()); }

void TMainForm::FormActivate() {
  if (!initial_load_cb_->isChecked()) return;
  // Unchecked before the work starts, not after it. A message shown for a missing picture takes
  // the focus and gives it back, and that activation would otherwise start the loading again.
  initial_load_cb_->setChecked(false);
  SetMode(QString::fromLatin1(kModeProgramOptions));
  InitialSetup();
}

void TMainForm::InitialSetup() {
  function_pad_->hide();
  options_gb_->hide();
  if (Mode() != QLatin1String(kModeProgramOptions)) return;
  // Laid out first, because the offsets below are computed from the size of the results area.
  Realign(centralWidget());
  const QRect area = results_->contentsRect();
  options_gb_->move(area.left() + WelcomeOffset(area.width(), options_gb_->width()),
                    area.top() + WelcomeOffset(area.height(), options_gb_->height()));
  const QString pics = Directory() + QStringLiteral("/pics/");
  pic_image_->LoadFromFile(pics + QStringLiteral("zelvopic1.jpg"));
  for (int i = 0; i < 5; ++i) {
    information_images_[i]->LoadFromFile(pics + QString::fromLatin1(kInformationPictures[i]));
  }
  // Reached only when the six pictures have loaded; a failed load leaves by exception with the
  // panel still hidden.
  options_gb_->show();
}

void TMainForm::UpdateTitleBar(const QString& text) {
  action_label_->setText(text);
  setWindowTitle(text);
}

void TMainForm::ExitButClick() { ExitSystem(); }

void TMainForm::ExitMenuButClick() { ExitSystem(); }

void TMainForm::ExitSystem() {
  SetMode(QString::fromLatin1(kModeExit));
  // Yes calls close, which leads through closeEvent to FormClose, so leaving by the button and by
  // the window's own close control does the same work. The question itself is asked only on the
  // button and menu path.
  if (CurrentInteraction().AskYesNo(QString::fromLatin1(kQuestionTitle),
                                    QString::fromLatin1(kExitQuestion))) {
    close();
  }
}

// A hook replaces the data work entirely. Otherwise edits are posted first, while the tables are
// still open, and then the files are closed. An exception from either step reaches closeEvent.
void TMainForm::FormClose() {
  if (close_hook_) {
    close_hook_();
  } else if (Datamodule1 != nullptr) {
    SaveData();
    CloseFiles(*Datamodule1);
  }
}

void TMainForm::ReportsButClick() { Reports(); }

void TMainForm::GraphsButClick() { Graphs(); }

void TMainForm::Reports() {
  // The form lives on the stack although it has a parent. It is destroyed on return and removes
  // itself from this window's children, so Qt does not delete it a second time.
  TReportForm form(this);
  CurrentInteraction().RunModal(form);
}

void TMainForm::Graphs() {
  TGraphForm form(this);
  CurrentInteraction().RunModal(form);
}

void TMainForm::UserGuide1Click() {
  SetMode(QString::fromLatin1(kModeUserGuide));
  CurrentInteraction().OpenWebAddress(QString::fromLatin1(kUserGuideAddress));
}

void TMainForm::TechnicalSupport1Click() {
  SetMode(QString::fromLatin1(kModeHelpdesk));
  CurrentInteraction().OpenWebAddress(QString::fromLatin1(kHelpdeskAddress));
}

void TMainForm::About1Click() {
  SetMode(QString::fromLatin1(kModeAbout));
  About();
}

void TMainForm::About() {
  TAboutForm box(this);
  // Must come before RunModal, because the box reads its picture from this directory as it is
  // shown.
  box.SetDirectory(Directory());
  CurrentInteraction().RunModal(box);
}

QString TMainForm::Mode() const { return mode_label_->text(); }

void TMainForm::SetMode(const QString& mode) { mode_label_->setText(mode); }

QString TMainForm::NextAction() const { return next_action_label_->text(); }

void TMainForm::SetNextAction(const QString& action) { next_action_label_->setText(action); }

QString TMainForm::Directory() const { return directory_label_->text(); }

// view runs from 1 to 9; outside that range QTabWidget returns null.
QWidget* TMainForm::ViewPage(int view) const { return function_pad_->widget(view - 1); }

void TMainForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  // Runs on each show event, including those from the window system; FormActivate's own flag turns
  // the repeats into nothing.
  RunGuarded(nullptr, [this] { FormActivate(); });
}

void TMainForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // Qt sends ActivationChange both when the window gains and when it loses activation; the second
  // test keeps only the gain.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    RunGuarded(nullptr, [this] { FormActivate(); });
  }
}

void TMainForm::closeEvent(QCloseEvent* event) {
  // The event is accepted only if FormClose ran to its end. If posting or closing the files
  // throws, the guard reports it and the window stays open with its data module.
  if (RunGuarded(nullptr, [this] { FormClose(); })) {
    event->accept();
  } else {
    event->ignore();
  }
}

#include "Main.h"

#include <QCloseEvent>
#include <QCompleter>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <QTreeView>

#include "Advanced.h"
#include "Guard.h"
#include "Placement.h"
#include "core/Data.h"
#include "core/Globals.h"
#include "platform/Win1250.h"

using namespace Qt::StringLiterals;

TFMain* FMain = nullptr;

namespace {
const QString kNextCaption = u"&Dalej >"_s;
const QString kImportCaption = u"&Importuj >"_s;
}  // namespace

TFMain::TFMain(QWidget* parent) : QDialog(parent) {
  FMain = this;
  setupUi(this);
  // A dialog border without border icons: no system menu and no close box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(555, 360);
  Image1->setPixmap(BannerPicture(Image1->width(), Image1->height()));
  for (QPushButton* b : {BAdvanced, BPrev, BNext, BClose}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  SetupImportPages();
  SetImportHost(this);

  OpenDialog = new QFileDialog(this, u"Importuj zapisy z pliku..."_s);
  OpenDialog->setOption(QFileDialog::DontUseNativeDialog);
  OpenDialog->setFileMode(QFileDialog::ExistingFile);
  OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
  OpenDialog->setDefaultSuffix(u"rvd"_s);
  OpenDialog->setNameFilters({u"Zapisy z programów Oskano dla Windows (*.rvm)"_s,
                              u"Zapisy z ZQ-STOVA dla DOS (*.dbf)"_s, u"Wszystkie pliki (*.*)"_s});
  OpenDialog->setSizeGripEnabled(true);
  OpenDialog->resize(720, 440);
  // Qt's detail view starts with columns too narrow for a date or a type.
  if (auto* view = OpenDialog->findChild<QTreeView*>(u"treeView"_s)) {
    view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->header()->setSectionResizeMode(0, QHeaderView::Stretch);
  }

  // The file name's completion list is a window of its own, which the end of
  // the dialog leaves open over the wizard, where it would take the next click.
  connect(OpenDialog, &QDialog::finished, this, [this] {
    Guarded([this] {
      for (QCompleter* completer : OpenDialog->findChildren<QCompleter*>())
        if (QAbstractItemView* list = completer->popup()) list->hide();
    });
  });

  // A button pressed by its letter acts a moment after the key; a wizard
  // closed in that moment starts nothing, least of all an import no one sees.
  connect(BNext, &QPushButton::clicked, this, [this] {
    if (isVisible()) Guarded([this] { BNextClick(); });
  });
  connect(BPrev, &QPushButton::clicked, this, [this] {
    if (isVisible()) Guarded([this] { BPrevClick(); });
  });
  connect(BClose, &QPushButton::clicked, this, [this] { Guarded([this] { BCloseClick(); }); });
  connect(BAdvanced, &QPushButton::clicked, this, [this] { Guarded([this] { BAdvancedClick(); }); });
  connect(BOpenKX, &QToolButton::clicked, this, [this] { Guarded([this] { BOpenKXClick(); }); });
  connect(EKX, &QLineEdit::textChanged, this, [this] { Guarded([this] { EKXChange(); }); });
  connect(PageControl, &QStackedWidget::currentChanged, this,
          [this](int index) { Guarded([this, index] { pageShown(index); }); });

  FLastErrorDetail.clear();
  DefaultDatabase.clear();
  FProgramName.clear();
  LoadDataDirectory();
  FProgramName = u"Konwerter ZQ-Rovel"_s;
  FAbortRequested = false;
  SetupCompanyGrid();
  FSelectedRegisterId = 0;
  LoadRateSettings(false);
  CompanyIdParam = 0;
  FormCreate();
}

TFMain::~TFMain() {
  // An exception must not leave a destructor.
  Guarded([this] { FormDestroy(); });
  if (ImportHost() == this) SetImportHost(nullptr);
  if (FMain == this) FMain = nullptr;
}

void TFMain::turnTo(int page) { PageControl->setCurrentIndex(page); }

void TFMain::pageShown(int index) {
  // The options page has a show handler of its own.
  if (index != 4) TSShow(PageControl->widget(index));
}

void TFMain::BNextClick() {
  switch (PageControl->currentIndex()) {
    case 0:
      turnTo(1);
      break;
    case 1: {
      if (DataM->UseGivenConnectionString) {
        DataM->Connect(ESerwer->text(), u"master"_s);
        if (DataM->UseGivenConnectionString) {
          turnTo(2);
          return;
        }
      }
      if (!DataM->Connect(ESerwer->text(), u"master"_s)) return;
      EBaza->clear();
      QString name;
      DataSetPtr rows = OpenQuery(&DataM->IntegratedCommand,
                                  u"select distinct dbnazwa from oskanodbreg order by dbnazwa"_s, u"a"_s, &name);
      if (rows) {
        do EBaza->addItem(name);
        while (FetchNext(rows, u"a"_s, &name));
      }
      const QString remembered = UpperWin1250(DefaultDatabase);
      EBaza->setCurrentIndex(-1);
      for (int i = 0; i < EBaza->count(); ++i)
        if (UpperWin1250(EBaza->itemText(i)) == remembered) EBaza->setCurrentIndex(i);
      turnTo(2);
      break;
    }
    case 2: {
      TWaitCursor wait;
      if (!DataM->UseGivenConnectionString) {
        if (!DataM->Connect(ESerwer->text(), EBaza->Text())) return;
        RememberDatabase(ESerwer->text(), EBaza->Text());
      }
      KillOtherSessions();
      FImportMode = true;
      GridHasRows = true;
      OpenCompanyGrid();
      turnTo(3);
      break;
    }
    case 3:
      turnTo(4);
      FSelectedRegisterId = 0;
      ResetOptionsToLedgerMode();
      break;
    case 4:
      RunImport();
      break;
    default:
      break;
  }
}

void TFMain::BPrevClick() {
  const int page = PageControl->currentIndex();
  if (page >= 1) turnTo(page - 1);
}

void TFMain::TSShow(QWidget* page) {
  const bool prevAllowed = !(DataM && DataM->UseGivenConnectionString);
  if (page == TSInfo) {
    BPrev->setEnabled(false);
    BNext->setText(kNextCaption);
    BNext->setFocus();
  } else if (page == TSSerwer) {
    BPrev->setEnabled(prevAllowed);
    BNext->setEnabled(true);
    BNext->setText(kNextCaption);
    ESerwer->setFocus();
  } else if (page == TSBaza) {
    BPrev->setEnabled(prevAllowed);
    BNext->setEnabled(true);
    BNext->setText(kNextCaption);
    EBaza->setFocus();
  } else if (page == TSWsadnik) {
    BNext->setEnabled(GridHasRows && !EKX->text().isEmpty());
    BNext->setText(kImportCaption);
    EKX->setFocus();
  }
}

void TFMain::BCloseClick() {
  if ((BCloseTag == 666 || FRunActive) && !FAbortRequested) {
    FAbortRequested = true;
    return;
  }
  if (BClose->text() == u"Przerwij"_s) {
    SetBusy(false);
    return;
  }
  QDialog::reject();
}

void TFMain::EKXChange() { BNext->setEnabled(GridHasRows && !EKX->text().isEmpty()); }

void TFMain::BOpenKXClick() {
  if (OpenDialog->exec() != QDialog::Accepted) return;
  const QStringList chosen = OpenDialog->selectedFiles();
  if (!chosen.isEmpty()) EKX->setText(chosen.first());
}

void TFMain::BAdvancedClick() { FAdvanced->exec(); }

void TFMain::DBGridHaveRows() { GridHasRows = true; }

void TFMain::DBGridDontHaveRows() { GridHasRows = false; }

void TFMain::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  CentreDialog(this, nullptr);
  // The page current since FormCreate gets its show handler now; FormShow may
  // open boxes and connect, so it runs from the event loop once the wizard is up.
  Guarded([this] { pageShown(PageControl->currentIndex()); });
  QTimer::singleShot(0, this, [this] { Guarded([this] { FormShow(); }); });
}

void TFMain::closeEvent(QCloseEvent* event) {
  // While an import runs nothing may close the wizard: its run is on the
  // stack. The request asks the run to stop, as a first "Przerwij" does; it
  // never stands for the second press that returns to idle.
  if (BCloseTag == 666 || FRunActive) {
    event->ignore();
    FAbortRequested = true;
    return;
  }
  QDialog::closeEvent(event);
}

void TFMain::keyPressEvent(QKeyEvent* event) {
  if (PressFocusedButton(this, event)) return;
  QDialog::keyPressEvent(event);
}

void TFMain::reject() {
  Guarded([this] { BCloseClick(); });
}

QPixmap BannerPicture(int width, int height) {
  QPixmap picture(width, height);
  QPainter p(&picture);
  QLinearGradient gradient(0, 0, width, 0);
  gradient.setColorAt(0, QColor(0x1f, 0x3c, 0x88));
  gradient.setColorAt(1, QColor(0x6f, 0x9f, 0xd8));
  p.fillRect(picture.rect(), gradient);
  p.setPen(Qt::white);
  QFont font(u"DejaVu Sans"_s, 14, QFont::Bold);
  p.setFont(font);
  p.drawText(QRect(16, 0, width - 32, height), Qt::AlignVCenter | Qt::AlignLeft, u"ZQ-Rovel Konwerter"_s);
  p.setPen(QColor(0xdd, 0xe6, 0xf5));
  p.setFont(QFont(u"DejaVu Sans"_s, 8));
  p.drawText(QRect(16, 0, width - 32, height - 6), Qt::AlignBottom | Qt::AlignRight, u"import zapisów księgowych"_s);
  return picture;
}

QPixmap BackgroundPicture(int width, int height) {
  QPixmap picture(width, height);
  QPainter p(&picture);
  QLinearGradient gradient(0, 0, 0, height);
  gradient.setColorAt(0, QColor(0x2b, 0x4d, 0x96));
  gradient.setColorAt(1, QColor(0x0e, 0x1d, 0x40));
  p.fillRect(picture.rect(), gradient);
  p.setPen(QColor(255, 255, 255, 40));
  p.setFont(QFont(u"DejaVu Sans"_s, 72, QFont::Bold));
  p.drawText(picture.rect().adjusted(0, 0, -40, -40), Qt::AlignRight | Qt::AlignBottom, u"ZQ-Rovel"_s);
  return picture;
}

void TFMain::SetupCompanyGrid() {
  BrowseDataSet.SqlSource = u"select f.id_firmy, f.nazwa, nazwa_pelna, nip, rv_id_rodzaju from firma as f with (nolock)"_s;
  BrowseDataSet.SqlMainFilter = u"Rovel = 1 and id_firmy <>0"_s;
  BrowseDataSet.SqlOrder = u"f.nazwa"_s;
  BrowseDataSet.SqlMainID = u"f.id_firmy"_s;
  BrowseDataSet.Direction = true;
  DBGrid->SetDataSet(&BrowseDataSet);
  DBGrid->Column(0).Title = u"Nazwa skrócona"_s;
  DBGrid->Column(0).FieldIndex = 1;
  DBGrid->Column(0).Width = 150;
  DBGrid->Column(1).Title = u"Nazwa"_s;
  DBGrid->Column(1).FieldIndex = 2;
  DBGrid->Column(1).Width = 350;
  DBGrid->Column(2).Title = u"NIP"_s;
  DBGrid->Column(2).FieldIndex = 3;
  DBGrid->setShowGrid(true);
  DBGrid->verticalHeader()->hide();
  DBGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  connect(DBGrid, &TZQDBGrid::HaveRows, this, [this] { Guarded([this] { DBGridHaveRows(); }); });
  connect(DBGrid, &TZQDBGrid::DontHaveRows, this, [this] { Guarded([this] { DBGridDontHaveRows(); }); });
}

void TFMain::OpenCompanyGrid() {
  if (CompanyIdParam != 0)
    DBGrid->Init(QString::number(CompanyIdParam));
  else
    DBGrid->Init();
}

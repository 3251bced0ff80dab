/*
 * Asks what to do with a company: link it to a row of the grid or add it as new. The constructor
 * sets up the query, the grid's columns and the signals; each showing then initialises the grid,
 * whose row signals enable or disable BLink. Linking stores SelectedCompanyId and ends with
 * Accepted, while both add buttons end with 2, BAddAll after setting AlwaysAddNew. The members
 * hold the answer once the dialog has ended.
 */
#include "Firmab.h"

#include <QCloseEvent>
#include <QStyle>

#include "Guard.h"
#include "components/ZQDialogFrame.h"
#include "components/ZQShortcutLabel.h"

TFFirmaB* FFirmaB = nullptr;

namespace {
// Zero-based place of rv_miesiac_aktualny in the select list; it moves if a column is inserted
// before it.
constexpr int kMonthField = 6;

// A flat button's caption as a text: doubled ampersands are one.
QString CaptionText(const QAbstractButton* button) {
  // Qt draws "&&" in a caption as one ampersand, so "A && B" is searched for as "A & B".
  QString text = button->text();
  return text.replace(QStringLiteral("&&"), QStringLiteral("&"));
}
}  // namespace

TFFirmaB::TFFirmaB(QWidget* parent) : QDialog(parent) {
  setupUi(this);
  SetDialogBorderWithoutIcons(this);
  setFixedSize(600, 364);
  FFirmaB = this;

  Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
  // Push buttons in a QDialog are auto-default, so Enter in the search box or grid could otherwise
  // press one and answer the question.
  for (QPushButton* b : {BAdd, BAddAll, BLink}) {
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  ZQShortcutLabel1->SetFocusControl(BAdd);
  ZQShortcutLabel3->SetFocusControl(BAddAll);
  ZQShortcutLabel2->SetFocusControl(BLink);
  InstallShortcutLabels(this);

  // The order of this list is relied on by number: BLinkClick reads field 0 as the id, and the
  // columns below name fields 1 to 6.
  ZQADODataSet.SqlSource = QStringLiteral(
      "select f.id_firmy, f.nazwa, nazwa_pelna, nip, platnik_vat, r.nazwa_dzialalnosci, rv_miesiac_aktualny "
      "from firma as f");
  ZQADODataSet.SqlMainJoin = QStringLiteral("left join RV_rodzaj_dzialalnosci as r on rv_id_rodzaju = r.id");
  ZQADODataSet.SqlMainFilter = QStringLiteral("Rovel = 1 and id_firmy <>0");
  ZQADODataSet.SqlOrder = QStringLiteral("nazwa");
  ZQADODataSet.SqlMainID = QStringLiteral("f.id_firmy");
  ZQADODataSet.Direction = true;
  DBGrid->SetDataSet(&ZQADODataSet);
  // Rows stand in display order, while `field` points into the select list: the third column, "Typ
  // ewidencji", shows field 5, nazwa_dzialalnosci. The loop below expects exactly six rows.
  const struct {
    const char* title;
    int field, width;
    bool checkBox, sortable;
  } columns[] = {{"Nazwa skrócona", 1, 0, false, true}, {"Nazwa", 2, 200, false, true},
                 {"Typ ewidencji", 5, 200, false, true}, {"NIP", 3, 0, false, true},
                 {"VAT", 4, 0, true, false},             {"Miesiąc aktualny", kMonthField, 0, false, false}};
  for (int i = 0; i < 6; ++i) {
    TZQColumn& c = DBGrid->Column(i);
    c.Title = QString::fromUtf8(columns[i].title);
    c.FieldIndex = columns[i].field;
    c.Width = columns[i].width;
    c.CheckBox = columns[i].checkBox ? 1 : 0;
    c.Sortable = columns[i].sortable;
  }
  DBGrid->OnDrawCell = [this](int column, bool& checked, QString& text) { DBGridDrawCell(column, checked, text); };
  setFocusProxy(DBGrid);

  connect(DBGrid, &TZQDBGrid::HaveRows, this, [this] { Guarded([this] { DBGridHaveRows(); }); });
  connect(DBGrid, &TZQDBGrid::DontHaveRows, this, [this] { Guarded([this] { DBGridDontHaveRows(); }); });
  connect(DBGrid, &TZQDBGrid::DblClick, this, [this] { Guarded([this] { DBGridDblClick(); }); });
  connect(BLink, &QPushButton::clicked, this, [this] { Guarded([this] { BLinkClick(); }); });
  connect(BAdd, &QPushButton::clicked, this, [this] { Guarded([this] { BAddClick(); }); });
  connect(BAddAll, &QPushButton::clicked, this, [this] { Guarded([this] { BAddAllClick(); }); });
  connect(BNazwa, &QToolButton::clicked, this, [this] { Guarded([this] { BNazwaClick(); }); });
  connect(BNip, &QToolButton::clicked, this, [this] { Guarded([this] { BNipClick(); }); });
  connect(ELocate, &QLineEdit::textChanged, this,
          [this](const QString& text) { Guarded([&] { ELocateChange(text); }); });
  connect(ELocate, &TZQEdit::Exited, this, [this] { Guarded([this] { ELocateExit(); }); });
}

TFFirmaB::~TFFirmaB() {
  if (FFirmaB == this) FFirmaB = nullptr;
}

void TFFirmaB::FormShow() {
  DBGrid->Init();
  DBGrid->setFocus();
}

void TFFirmaB::DBGridHaveRows() { BLink->setEnabled(true); }

void TFFirmaB::DBGridDontHaveRows() { BLink->setEnabled(false); }

void TFFirmaB::BLinkClick() {
  // The id is read from the data set's current record, so the grid must be synchronised with it
  // first.
  DBGrid->SynchronizeDataSet();
  SelectedCompanyId = ZQADODataSet.GetFields()[0].AsInteger();
  done(QDialog::Accepted);
}

void TFFirmaB::DBGridDblClick() {
  // Follows the button's state, so a double click on a grid without rows links nothing.
  if (BLink->isEnabled()) BLinkClick();
}

// 2 differs from both Accepted (1) and Rejected (0), which lets the caller tell adding from
// linking.
void TFFirmaB::BAddClick() { done(2); }

void TFFirmaB::BAddAllClick() {
  // Stays set after the dialog ends; nothing in this class clears it.
  AlwaysAddNew = true;
  done(2);
}

void TFFirmaB::BNazwaClick() {
  DBGrid->MakeSorting(1);
  // Changing the text emits textChanged, so ELocateChange searches the grid, by then already
  // sorted. If the box holds the same text, no signal comes and no search runs.
  ELocate->setText(CaptionText(BNazwa));
}

void TFFirmaB::BNipClick() {
  DBGrid->MakeSorting(3);
  ELocate->setText(CaptionText(BNip));
}

void TFFirmaB::ELocateChange(const QString& text) { DBGrid->Locate(text); }

// Clearing a filled box also passes through ELocateChange, with an empty text.
void TFFirmaB::ELocateExit() { ELocate->clear(); }

// Adjusts a cell before it is drawn. In a check box column "1" means ticked and anything else
// unticked, and the text is emptied so that it is not drawn as well. A month such as "2020-05-01"
// loses its last three characters and shows "2020-05"; an empty value stays empty.
void TFFirmaB::DBGridDrawCell(int column, bool& checked, QString& text) {
  const TZQColumn& c = DBGrid->Column(column);
  if (c.CheckBox) {
    checked = text == QStringLiteral("1");
    text.clear();
  }
  // The current month is stored as its first day: the day is not shown.
  if (c.FieldIndex == kMonthField) text.chop(3);
}

void TFFirmaB::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  Guarded([this] {
    CenterOnScreen(this);
    FormShow();
  });
}

void TFFirmaB::closeEvent(QCloseEvent* event) {
  // A close request from the window system is refused. QDialog's handler calls reject(), which is
  // empty here, so a visible dialog ends only through done().
  if (event->spontaneous())
    event->ignore();
  else
    QDialog::closeEvent(event);
}

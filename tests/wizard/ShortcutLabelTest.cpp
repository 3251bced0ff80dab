// Keys reach the shortcut labels' buttons before the focused control, and
// only enabled buttons are pressed.
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "components/ZQControls.h"
#include "components/ZQShortcutLabel.h"

namespace {
// A dialog with a line edit and two buttons, each button driven by a shortcut label: Ctrl+N
// presses add, Ctrl+Z presses always. The counters record the clicks. The child widgets belong to
// dialog, which deletes them, so Form has no destructor for them.
struct Form {
  QDialog dialog;
  TZQEdit* edit = new TZQEdit(&dialog);
  QPushButton* add = new QPushButton(QStringLiteral("Dodaj &nowego"), &dialog);
  QPushButton* always = new QPushButton(QStringLiteral("&Zawsze dodaj nowego"), &dialog);
  int added = 0, alwaysAdded = 0;
  Form() {
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(edit);
    for (auto [button, code] : {std::pair{add, shortcut::CtrlN}, std::pair{always, shortcut::CtrlZ}}) {
      auto* label = new TZQShortcutLabel(&dialog);
      label->SetShortCut(code);
      label->SetFocusControl(button);
      layout->addWidget(label);
      layout->addWidget(button);
    }
    QObject::connect(add, &QPushButton::clicked, [this] { ++added; });
    QObject::connect(always, &QPushButton::clicked, [this] { ++alwaysAdded; });
    InstallShortcutLabels(&dialog);
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    edit->setFocus();
    QApplication::processEvents();
  }
};
}  // namespace

TEST(ShortcutLabel, CtrlKeysPressTheirButtonsBeforeTheEditSeesThem) {
  Form form;
  // Something has to be typed first: with an empty edit an undo would change nothing and the last
  // check could not tell.
  QTest::keyClicks(form.edit, QStringLiteral("Kow"));
  QTest::keyClick(form.edit, Qt::Key_Z, Qt::ControlModifier);  // a line edit would undo
  QTest::keyClick(form.edit, Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(form.alwaysAdded, 1);
  EXPECT_EQ(form.added, 1);
  EXPECT_EQ(form.edit->text(), QStringLiteral("Kow"));
}

TEST(ShortcutLabel, DisabledButtonIsNotPressed) {
  Form form;
  form.add->setEnabled(false);
  QTest::keyClick(form.edit, Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(form.added, 0);
  EXPECT_FALSE(TZQShortcutLabel::ScanButtons(&form.dialog, 'N', shortcut::Ctrl));
  // The same scan succeeds for Z, whose button is still enabled, so the false result for N comes
  // from the disabled state.
  EXPECT_TRUE(TZQShortcutLabel::ScanButtons(&form.dialog, 'Z', shortcut::Ctrl));
}

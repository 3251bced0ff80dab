#pragma once
// The plain input controls the forms use: a line edit, a drop-down list
// without free text and a flat button with a folder picture.
#include <QComboBox>
#include <QLineEdit>
#include <QToolButton>

class TZQEdit : public QLineEdit {
  Q_OBJECT
public:
  explicit TZQEdit(QWidget* parent = nullptr);
  QString Text() const { return text(); }
  void SetText(const QString& t) { setText(t); }
  // A password character other than 0 shows the text masked.
  void SetPasswordChar(char c) { setEchoMode(c ? QLineEdit::Password : QLineEdit::Normal); }

signals:
  // Keyboard focus moved from the edit to another control of its window
  // (the form's OnExit).
  void Exited();

protected:
  void focusOutEvent(QFocusEvent* event) override;
};

class TZQComboBox : public QComboBox {
  Q_OBJECT
public:
  explicit TZQComboBox(QWidget* parent = nullptr);
  int ItemIndex() const { return currentIndex(); }
  void SetItemIndex(int i) { setCurrentIndex(i); }
  // The selected item's text, empty when none is selected.
  QString Text() const { return currentIndex() < 0 ? QString() : currentText(); }
};

class TZQFolderBtn : public QToolButton {
  Q_OBJECT
public:
  explicit TZQFolderBtn(QWidget* parent = nullptr);
};

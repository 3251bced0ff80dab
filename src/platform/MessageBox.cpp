#include "platform/MessageBox.h"

#include <QApplication>
#include <QAbstractButton>
#include <QLabel>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScreen>
#include <QRegularExpression>
#include <algorithm>
#include <utility>
#include <vector>

namespace {

MessageBoxHandler& handler() {
  // Built at first use, so a handler can be installed even during static initialisation.
  static MessageBoxHandler h;
  return h;
}

constexpr int kIdAbort = 3, kIdRetry = 4, kIdIgnore = 5;

// A box without a cancelling button must be answered: QMessageBox would take
// "No" (or "Abort") for Esc or the window system's close, so the key and the
// close request are dropped before they get there.
class NoAnswerWithoutAButton : public QObject {
public:
  using QObject::QObject;
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) return true;
    if (event->type() == QEvent::Close && event->spontaneous()) {
      event->ignore();
      return true;
    }
    return QObject::eventFilter(watched, event);
  }
};

struct ButtonSet {
  std::vector<std::pair<QMessageBox::StandardButton, int>> buttons;  // in the platform's order
  // The button that closing the box counts as; NoButton for sets that have neither Cancel nor a
  // lone OK.
  QMessageBox::StandardButton escape;
};

ButtonSet buttonsOf(int flags) {
  using B = QMessageBox;
  switch (flags & 0x0F) {
    case mb::OKCANCEL:
      return {{{B::Ok, mb::IDOK}, {B::Cancel, mb::IDCANCEL}}, B::Cancel};
    case 2:
      return {{{B::Abort, kIdAbort}, {B::Retry, kIdRetry}, {B::Ignore, kIdIgnore}}, B::NoButton};
    case mb::YESNOCANCEL:
      return {{{B::Yes, mb::IDYES}, {B::No, mb::IDNO}, {B::Cancel, mb::IDCANCEL}}, B::Cancel};
    case mb::YESNO:
      return {{{B::Yes, mb::IDYES}, {B::No, mb::IDNO}}, B::NoButton};
    case 5:
      return {{{B::Retry, kIdRetry}, {B::Cancel, mb::IDCANCEL}}, B::Cancel};
    // Unknown values fall back to a lone OK, so the list is never empty and front() is valid for
    // callers.
    default:
      return {{{B::Ok, mb::IDOK}}, B::Ok};
  }
}

// The buttons as the platform names them on a Polish system.
QString captionOf(QMessageBox::StandardButton button) {
  switch (button) {
    case QMessageBox::Cancel: return QStringLiteral("Anuluj");
    case QMessageBox::Yes: return QStringLiteral("&Tak");
    case QMessageBox::No: return QStringLiteral("&Nie");
    case QMessageBox::Abort: return QStringLiteral("&Przerwij");
    case QMessageBox::Retry: return QStringLiteral("&Ponów próbę");
    case QMessageBox::Ignore: return QStringLiteral("&Ignoruj");
    default: return QStringLiteral("OK");
  }
}

size_t defaultIndex(const ButtonSet& set, int flags) {
  // Flags 0x104 give index 1, the No of a Yes/No box. Flags 0x204 give 2, which is past that box's
  // two buttons, so the first one is used.
  const size_t def = static_cast<size_t>((flags >> 8) & 0x0F);
  return def < set.buttons.size() ? def : 0;
}

QMessageBox::Icon iconOf(int flags) {
  switch (flags & 0xF0) {
    case mb::ICONSTOP:
      return QMessageBox::Critical;
    case mb::ICONQUESTION:
      return QMessageBox::Question;
    case mb::ICONEXCLAMATION:
      return QMessageBox::Warning;
    case mb::ICONINFORMATION:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

int showBox(const QString& text, const QString& caption, int flags) {
  const ButtonSet set = buttonsOf(flags);
  if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return set.buttons.front().second;

  QMessageBox box(iconOf(flags), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
  // Texts quote file names and server messages: never read them as markup.
  box.setTextFormat(Qt::PlainText);
  QMessageBox::StandardButtons all;
  for (const auto& b : set.buttons) all |= b.first;
  box.setStandardButtons(all);
  for (const auto& b : set.buttons)
    if (QAbstractButton* button = box.button(b.first)) button->setText(captionOf(b.first));
  box.setDefaultButton(set.buttons.at(defaultIndex(set, flags)).first);
  NoAnswerWithoutAButton noAnswerWithoutAButton;
  if (set.escape != QMessageBox::NoButton)
    box.setEscapeButton(set.escape);
  else
    box.installEventFilter(&noAnswerWithoutAButton);
  // The program's texts break their lines themselves: the box is made wide
  // enough for the longest one instead of wrapping it once more.
  if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
    int widest = 0;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\\r?\\n"))))
      widest = std::max(widest, label->fontMetrics().horizontalAdvance(line));
    // QMessageBox never grows past a limit of its own (the screen's width
    // on small screens, else the width less 480, at most 1000): a label
    // wider than that would be cut off, so longer lines wrap instead.
    int limit = 900;
    if (const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen()) {
      const int screenWidth = screen->availableGeometry().width();
      const int boxLimit = screenWidth <= 1024 ? screenWidth : std::min(screenWidth - 480, 1000);
      limit = std::min(limit, boxLimit - 120);
    }
    label->setMinimumWidth(std::max(0, std::min(widest + 8, limit)));
  }
  box.exec();
  const auto clicked = box.standardButton(box.clickedButton());
  for (const auto& b : set.buttons)
    if (b.first == clicked) return b.second;
  for (const auto& b : set.buttons)
    if (b.first == set.escape) return b.second;
  return set.buttons.front().second;
}

}  // namespace

int MessageBox(const QString& text, const QString& caption, int flags) {
  if (handler()) return handler()(text, caption, flags);
  return showBox(text, caption, flags);
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler h) {
  // The old handler is moved out before the new one takes its place. Passing an empty h brings the
  // real box back.
  MessageBoxHandler previous = std::move(handler());
  handler() = std::move(h);
  return previous;
}

std::vector<MessageBoxButton> MessageBoxButtons(int flags) {
  std::vector<MessageBoxButton> out;
  for (const auto& b : buttonsOf(flags).buttons) out.push_back({b.second, captionOf(b.first)});
  return out;
}

int MessageBoxDefaultAnswer(int flags) {
  const ButtonSet set = buttonsOf(flags);
  return set.buttons.at(defaultIndex(set, flags)).second;
}

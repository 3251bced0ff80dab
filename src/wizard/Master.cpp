/*
 * Turns the window's first activation into one modal run of the wizard: event() queues
 * FormActivate, which blocks in FMain->exec() and then closes the window. FMain must exist by
 * then.
 */
#include "Master.h"

#include <QEvent>
#include <QTimer>

#include "Guard.h"
#include "Main.h"

int FirstActivation = 1;
TFMaster* FMaster = nullptr;

TFMaster::TFMaster(QWidget* parent) : QMainWindow(parent) {
  FMaster = this;
  setupUi(this);
  BackGraphic->setPixmap(BackgroundPicture(1600, 1200));
}

TFMaster::~TFMaster() {
  if (FMaster == this) FMaster = nullptr;
}

bool TFMaster::event(QEvent* e) {
  const bool result = QMainWindow::event(e);
  if (e->type() == QEvent::Show) activateWindow();
  // The wizard's modal loop runs from the event loop, not inside the
  // activation event itself.
  if (e->type() == QEvent::WindowActivate && FirstActivation != 0 && !activating_) {
    // FirstActivation stays 1 until the wizard returns, so this flag stops activations in the
    // meantime from queuing a second run.
    activating_ = true;
    QTimer::singleShot(0, this, [this] { Guarded([this] { FormActivate(); }); });
  }
  return result;
}

void TFMaster::FormActivate() {
  if (FirstActivation == 0) return;
  FMain->exec();
  FirstActivation = 0;
  activating_ = false;
  close();
}

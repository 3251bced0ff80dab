/*
 * Gives the picker tests a filled database with a connected data module, and plays their modal
 * windows step by step. The constructor runs the sample script before it connects and points the
 * shared DataM at its own member, so two of these objects should not be alive at once. ShowScript
 * watches the window's Show events and takes one queued step for each.
 */
#include "PickerLedger.h"

#include <QEvent>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>
#include <stdexcept>

PickerLedger::PickerLedger(const QString& tag, bool demo, std::unique_ptr<FakeHost> fake)
    : host(fake ? std::move(fake) : std::make_unique<FakeHost>()), db(tag) {
  if (demo) {
    QFile file(QStringLiteral(LEDGER_SOURCE_DIR "/db/demo.sql"));
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error("cannot read db/demo.sql");
    db.Exec(QString::fromUtf8(file.readAll()));
  }
  DataM = &data;
  data.ConnectionStringParam = db.ConnectionString();
  data.UseGivenConnectionString = true;
  connected = data.Connect(QString(), QString());
  data.CountrySymbol = QStringLiteral("PL");
  data.CurrencySymbol = QStringLiteral("PLN");
}

PickerLedger::~PickerLedger() {
  // Open transactions are rolled back before closing. Errors are swallowed per connection, so that
  // one failure neither leaves the destructor nor keeps the others open.
  for (ado::TADOConnection* c :
       {&data.ADOConnection, &data.IntegratedConnection, &data.MaxValuesConnection, &data.BrowseConnection}) {
    try {
      if (c->InTransaction()) c->RollbackTrans();
      c->Close();
    } catch (...) {
    }
  }
  if (DataM == &data) DataM = nullptr;
}

ShowScript::ShowScript(QWidget* window, std::function<void()> fallback)
    : window_(window), fallback_(std::move(fallback)) {
  window_->installEventFilter(this);
}

ShowScript::~ShowScript() { window_->removeEventFilter(this); }

ShowScript& ShowScript::Then(std::function<void()> step) {
  steps_.push_back(std::move(step));
  return *this;
}

bool ShowScript::eventFilter(QObject* watched, QEvent* event) {
  if (watched == window_ && event->type() == QEvent::Show) {
    ++showings_;
    std::function<void()> step;
    if (steps_.empty()) {
      ADD_FAILURE() << "the window was shown once more than scripted";
      step = fallback_;
    } else {
      step = std::move(steps_.front());
      steps_.pop_front();
    }
    // The step is captured by value because it runs after this function has returned; the timer
    // drops it if the window is destroyed first.
    QTimer::singleShot(0, window_, [step] { step(); });
  }
  return false;
}

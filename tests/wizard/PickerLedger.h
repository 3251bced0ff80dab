#pragma once
// A fresh ledger database, with or without the sample data, and the data
// module connected to it as the wizard connects: the pickers' grids read it
// through BrowseConnection.
#include <QObject>
#include <QString>
#include <QWidget>
#include <deque>
#include <functional>
#include <memory>

#include "core/Data.h"
#include "fixtures/FakeHost.h"
#include "fixtures/TestLedger.h"

class PickerLedger {
public:
  // host: the scripted wizard to install (a FakeHost when none is given).
  explicit PickerLedger(const QString& tag, bool demo, std::unique_ptr<FakeHost> host = nullptr);
  ~PickerLedger();
  PickerLedger(const PickerLedger&) = delete;
  PickerLedger& operator=(const PickerLedger&) = delete;

  std::unique_ptr<FakeHost> host;
  TestLedger db;
  TDataM data;
  bool connected = false;
};

// Runs the next scripted step each time the window is shown, from the event
// loop of its exec(), so that a dialog shown once per question is driven
// question by question. A showing without a step left fails the test and runs
// the fallback, which must close the window.
class ShowScript : public QObject {
public:
  ShowScript(QWidget* window, std::function<void()> fallback);
  ~ShowScript() override;
  ShowScript& Then(std::function<void()> step);
  int Showings() const { return showings_; }
  bool Done() const { return steps_.empty(); }

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  QWidget* window_;
  std::function<void()> fallback_;
  std::deque<std::function<void()>> steps_;
  int showings_ = 0;
};

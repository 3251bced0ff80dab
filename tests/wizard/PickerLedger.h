#pragma once
// A fresh ledger database, with or without the sample data, and the data
// module connected to it as the wizard connects: the pickers' grids read it
// through BrowseConnection.
#include <QString>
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

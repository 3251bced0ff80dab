/*
 * Gives a test its own ledger and points the global DataM at it for as long as the session lives,
 * so sessions should not overlap. A failed connection is only recorded, and tests check it before
 * they go on.
 */
#pragma once
// A fresh ledger database with the data module connected to it through a
// given connection string, the scripted wizard installed, and one company.
#include <gtest/gtest.h>

#include <memory>

#include "core/Data.h"
#include "fixtures/FakeHost.h"
#include "fixtures/TestLedger.h"

class LedgerSession {
public:
  explicit LedgerSession(const QString& tag, int ledgerKind = 1) : db(tag) {
    DataM = &dataModule;
    dataModule.ConnectionStringParam = db.ConnectionString();
    dataModule.UseGivenConnectionString = true;
    connected = dataModule.Connect(QString(), QString());
    db.Exec(QStringLiteral("insert into firma (id_firmy, nazwa, rv_id_rodzaju) values (%1, 'Firma testowa', %2)")
                .arg(kCompany)
                .arg(ledgerKind));
    dataModule.CountrySymbol = QStringLiteral("PL");
    dataModule.CurrencySymbol = QStringLiteral("PLN");
  }
  ~LedgerSession() {
    // Each connection is closed on its own, so one that fails cannot keep the others open or throw
    // from the destructor.
    for (ado::TADOConnection* c : {&dataModule.ADOConnection, &dataModule.IntegratedConnection,
                                   &dataModule.MaxValuesConnection, &dataModule.BrowseConnection}) {
      try {
        if (c->InTransaction()) c->RollbackTrans();
        c->Close();
      } catch (...) {
      }
    }
    if (DataM == &dataModule) DataM = nullptr;
  }

  static constexpr int kCompany = 7;
  // Members are destroyed in reverse, so the data module goes before its database.
  FakeHost host;
  TestLedger db;
  TDataM dataModule;
  bool connected = false;
};

#include "PickerLedger.h"

#include <QFile>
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

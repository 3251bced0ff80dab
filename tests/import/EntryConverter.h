#pragma once
// One ledger-entry converter on a fresh ledger, shared by the tests of a
// suite, for reading records without running the whole import.
#include <gtest/gtest.h>

#include <memory>

#include "fixtures/EntryFileWriter.h"
#include "import/Ksiega.h"
#include "import/Layout0to10.h"
#include "import/LedgerSession.h"

class EntryConverterTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    session_ = std::make_unique<LedgerSession>(QStringLiteral("entry"));
    ASSERT_TRUE(session_->connected);
    session_->host.entryFilePath = QStringLiteral("/tmp/Sprzedaz.rvm");
    ksiega_ = std::make_unique<TKsiega>(LedgerSession::kCompany);
  }
  static void TearDownTestSuite() {
    ksiega_.reset();
    session_.reset();
  }
  void SetUp() override {
    ASSERT_TRUE(ksiega_);
    host().rateOrder = QStringLiteral("ABCDEFGH");
    host().ledgerMode = true;
    host().boxes.clear();
    ksiega_->LedgerKind = 1;
  }

  static FakeHost& host() { return session_->host; }
  static TestLedger& db() { return session_->db; }
  static TKsiega& ksiega() { return *ksiega_; }

  // The record as the file loop hands it over: with its CR LF, or in
  // format 9 padded with blanks to 678 characters.
  static QString Handed(const EntryRecord& r) {
    return r.Format() == 9 ? r.Text().leftJustified(678, QLatin1Char(' ')) : r.Text() + QStringLiteral("\r\n");
  }

  // Steps 2 and 3 of one record.
  static TEntry Read(const EntryRecord& r, QString* sourceKey = nullptr) {
    TKsiega& k = ksiega();
    k.FileFormat = r.Format();
    k.Record = Handed(r);
    TEntry e;
    QString key;
    TLayout0to10(r.Format()).Read(k, e, sourceKey ? *sourceKey : key);
    return e;
  }

private:
  static inline std::unique_ptr<LedgerSession> session_;
  static inline std::unique_ptr<TKsiega> ksiega_;
};

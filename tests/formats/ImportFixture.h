#pragma once
// A fresh ledger with one company, three countries and a VAT register per
// VAT-7 variant, the scripted wizard installed, the data module connected,
// and a helper that imports entry records as one file in one transaction.
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <vector>

#include "core/Data.h"
#include "fixtures/EntryFileWriter.h"
#include "fixtures/FakeHost.h"
#include "fixtures/TestLedger.h"

// Registers of the company: by VAT-7 variant (all take normal documents and
// corrections, every transfer and deduction mask); the margin register takes
// entries whose margin flag is 1.
constexpr int kRegisterVariant1 = 11;
constexpr int kRegisterVariant2 = 12;
constexpr int kRegisterVariant5 = 15;
constexpr int kRegisterMargin = 21;
constexpr int kCompany = 1;

using Columns = std::vector<std::pair<const char*, QString>>;

class ImportFixture : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;

  // The company's margin method, before Import.
  void SetMarginMethod(int method);

  // Writes the records as one entry file and imports it as the wizard's
  // import run does: 1 when the file was committed, -1 when it was not.
  int Import(const std::vector<EntryRecord>& records);
  int Import(const EntryRecord& record) { return Import(std::vector<EntryRecord>{record}); }

  // The entries in key order; every value as text: numbers in their shortest
  // form ("100", "2.5"), dates as yyyyMMdd, NULL as "null". Column names are
  // lower case.
  std::vector<std::map<QString, QString>> Entries() const;
  std::map<QString, QString> OnlyEntry() const;
  // The contractors in key order, the same way.
  std::vector<std::map<QString, QString>> Contractors() const;

  // One record per case, imported as one file; then each case's entry row
  // and the contractor row it names hold the case's columns.
  struct Expected {
    std::string context;
    Columns entry;
    Columns contractor;
  };
  void ImportAndExpect(const std::vector<EntryRecord>& records, const std::vector<Expected>& expected);

  std::unique_ptr<TestLedger> db;
  std::unique_ptr<FakeHost> host;
  std::unique_ptr<TDataM> data;
  QTemporaryDir dir;

private:
  std::vector<std::map<QString, QString>> Rows(const QString& table, const QString& key) const;
};

// A record with what every import needs: key, dates in 2024, a document
// number, a contractor and an amount; ledger column 7 (sales), document kind 1.
EntryRecord BaseRecord(int format, int key = 1);
// The same with a contractor of its own, so that each record's EU flag, PESEL
// and VAT-payer flag reach a contractor row of their own.
EntryRecord OwnContractor(int format, int key);

// Every listed column holds the listed text; a mismatch names the column.
void ExpectColumns(const std::map<QString, QString>& row, const Columns& expected, const std::string& context = {});

// The contractor row that an entry row names.
std::map<QString, QString> ContractorOf(const std::vector<std::map<QString, QString>>& contractors,
                                        const std::map<QString, QString>& entry);

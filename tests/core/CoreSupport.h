#pragma once
// Shared pieces of the core tests: a Login.ini in the program directory for
// the length of one test, and a data module connected to a fresh ledger.
#include <QFile>
#include <QString>
#include <gtest/gtest.h>

#include "core/Data.h"
#include "fixtures/FakeHost.h"
#include "fixtures/TestLedger.h"

// Writes Login.ini next to the test program and puts back what was there.
class LoginIni {
public:
  explicit LoginIni(const QString& content) : path_(GetAppDir() + QStringLiteral("/Login.ini")) {
    QFile old(path_);
    if (old.open(QIODevice::ReadOnly)) {
      hadFile_ = true;
      previous_ = old.readAll();
    }
    write(content.toLatin1());
  }
  ~LoginIni() {
    if (hadFile_)
      write(previous_);
    else
      QFile::remove(path_);
  }
  LoginIni(const LoginIni&) = delete;
  LoginIni& operator=(const LoginIni&) = delete;

private:
  void write(const QByteArray& bytes) {
    QFile f(path_);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path_.toStdString();
    f.write(bytes);
  }
  QString path_;
  bool hadFile_ = false;
  QByteArray previous_;
};

// A data module as the program holds it, with a scripted wizard around it.
class DataModuleTest : public ::testing::Test {
protected:
  DataModuleTest() { DataM = &dm; }
  ~DataModuleTest() override { DataM = nullptr; }

  FakeHost host;
  TDataM dm;
};

struct LedgerHolder {
  TestLedger db{QStringLiteral("core")};
};

// The same, connected to a fresh ledger database with Windows authentication.
// The database is made first and dropped last, after the module's sessions.
class ConnectedTest : protected LedgerHolder, public DataModuleTest {
protected:
  void SetUp() override {
    ASSERT_TRUE(dm.Connect(StandIn::Get().DataSource(), db.Name())) << boxTexts().toStdString();
  }
  QString boxTexts() const {
    QString all;
    for (const auto& b : host.boxes) all += b.text + QLatin1Char('\n');
    return all;
  }
};

#pragma once
// A converter for the file loop's tests: each record's outcome comes from a
// script, and every record handed over is kept.
#include <QString>
#include <QStringList>
#include <deque>

#include "import/Convert.h"
#include "platform/Errors.h"

struct RecordAction {
  enum Outcome { Keyed, Declined, Failed, Cancel, RaiseConvert, RaiseRange };
  Outcome outcome = Keyed;
  QString key;     // set as sourceKey first (null: left as it is)
  QString newKey;  // set after the key (null: left as it is)
};

class ScriptedConverter : public TConvert {
public:
  explicit ScriptedConverter(int recordSize, QString tableCode = QStringLiteral("kx"), int firmId = 7) {
    RecordSize = recordSize;
    TableCode = std::move(tableCode);
    FirmID = firmId;
  }

  std::deque<RecordAction> script;  // empty: record k gets key k and new key 1000 + k
  bool lineMode = false;
  QStringList records;
  int finishCalls = 0;

  bool LineMode() const override { return lineMode; }
  int Finish() override {
    ++finishCalls;
    return TConvert::Finish();
  }

  int ConvertRecord(QString& sourceKey, QString& newKey) override {
    records << Record;
    const int k = static_cast<int>(records.size());
    RecordAction a;
    if (script.empty()) {
      a.key = QString::number(k);
      a.newKey = QString::number(1000 + k);
    } else {
      a = script.front();
      script.pop_front();
    }
    if (!a.key.isNull()) sourceKey = a.key;
    switch (a.outcome) {
      case RecordAction::RaiseConvert:
        throw EConvertError(QStringLiteral("'x' is not a valid floating point value"));
      case RecordAction::RaiseRange:
        throw ERangeError(QStringLiteral("Range check error"));
      case RecordAction::Failed:
        ReportError(QStringLiteral("     Błąd: rekord ") + QString::number(k));
        return -1;
      case RecordAction::Cancel:
        return -2;
      default:
        break;
    }
    if (!a.newKey.isNull()) newKey = a.newKey;
    return a.outcome == RecordAction::Declined ? 1 : newKey.toInt();
  }
};

#pragma once
// The converter base: a converter handles one kind of source record, named by
// a two-letter table code, and carries what one file's conversion needs: the
// record, the company, the key links and the deferred statements; plus the
// field readers, the key-link lookup and the file loop ConvertFile.
#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

#include "core/Host.h"

class TLink {
public:
  TLink(int firmId, QString key, QString newKey) : FirmID(firmId), Key(std::move(key)), NewKey(std::move(newKey)) {}
  int FirmID;
  QString Key;
  QString NewKey;
};

// Run flags, set by the import run before each file.
extern bool ContinueOnConversionError;
extern bool ContinueOnFileError;
extern int LumpSumRateIndex;

class TConvert {
public:
  TConvert();
  virtual ~TConvert();
  TConvert(const TConvert&) = delete;
  TConvert& operator=(const TConvert&) = delete;

  virtual void Reset() {}
  // Called once right after the file was opened, before any record is read.
  virtual void ReadHeader(int fileHandle) {}
  // Converts Record: the new key, 1 (declined), -1 (failed, reported), -2 (cancel).
  virtual int ConvertRecord(QString& sourceKey, QString& newKey) = 0;
  // Runs the deferred statements in queue order, then empties the queue.
  virtual int Finish();
  // Records come from the file's text lines instead of fixed-size byte reads
  // while the running ledger-entry converter reads format 9 (CurrentKsiega).
  virtual bool LineMode() const;

  // The file loop: 1 when the file went through, -1 when it was stopped.
  int ConvertFile(const QString& fileName);

  QString FindLink(const QString& key) const;

  // Field readers over Record; positions are 1-based.
  QString GetString(int pos, int len) const;  // raises ERangeError past the end
  QDate GetDate(int pos) const;               // never raises
  int GetInt(int pos, int len) const;         // never raises
  double GetFloat(int pos, int len) const;    // raises EConvertError

  QString TableCode;
  int RecordSize = 0;
  QString Record;
  int FirmID = 0;
  std::vector<std::unique_ptr<TLink>> Links;
  QStringList DeferredSQL;
};

// Platform file handles, as ReadHeader receives them: read up to count bytes
// at the current position; returns the number of bytes read (-1 on error).
int FileRead(int fileHandle, char* buffer, int count);

#pragma once
// The converter base: a converter handles one kind of source record, named by
// a two-letter table code, and carries what one file's conversion needs: the
// record, the company, the key links and the deferred statements; plus the
// field readers, the key-link lookup and the file loop ConvertFile.
#include <QDate>
#include <QString>
#include <QStringList>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "core/Host.h"

class TLink {
public:
  TLink(int firmId, QString key, QString newKey) : FirmID(firmId), Key(std::move(key)), NewKey(std::move(newKey)) {}
  int FirmID;
  QString Key;
  QString NewKey;
};

// The key links of one file. A file may hold hundreds of thousands of
// records, and a link of two texts costs well over a hundred bytes, so links
// whose keys are plain decimal numbers, as every converter's are, keep them as
// numbers; any other text is kept as it is.
class TLinkList {
public:
  // A link read back; used like the pointer the list once held.
  class Ref {
  public:
    explicit Ref(TLink link) : link_(std::move(link)) {}
    const TLink* operator->() const { return &link_; }
    const TLink& operator*() const { return link_; }

  private:
    TLink link_;
  };
  class const_iterator {
  public:
    const_iterator(const TLinkList* list, size_t at) : list_(list), at_(at) {}
    Ref operator*() const { return (*list_)[at_]; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    bool operator==(const const_iterator& other) const { return at_ == other.at_; }
    bool operator!=(const const_iterator& other) const { return at_ != other.at_; }

  private:
    const TLinkList* list_;
    size_t at_;
  };

  void push_back(std::unique_ptr<TLink> link) { Add(link->FirmID, link->Key, link->NewKey); }
  void Add(int firmId, const QString& key, const QString& newKey);
  size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear();
  Ref operator[](size_t i) const;
  const_iterator begin() const { return const_iterator(this, 0); }
  const_iterator end() const { return const_iterator(this, entries_.size()); }
  // The NewKey of the first link of the firm with exactly that key; null when
  // there is none.
  QString Find(int firmId, const QString& key) const;

private:
  static constexpr quint32 kNumbers = 0xFFFFFFFFu;
  struct Entry {
    qint32 firmId;
    qint32 key;
    qint32 newKey;
    quint32 texts;  // index into texts_, or kNumbers
  };
  std::deque<Entry> entries_;
  std::deque<std::pair<QString, QString>> texts_;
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
  TLinkList Links;
  QStringList DeferredSQL;
};

// Platform file handles, as ReadHeader receives them: read up to count bytes
// at the current position; returns the number of bytes read (-1 on error).
int FileRead(int fileHandle, char* buffer, int count);

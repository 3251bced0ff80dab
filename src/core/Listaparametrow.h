#pragma once
// A holder of a parameter list, one static instance for the program's life.
#include <QStringList>
#include <memory>

class TListaParametrow {
public:
  TListaParametrow();
  ~TListaParametrow();
  TListaParametrow(const TListaParametrow&) = delete;
  TListaParametrow& operator=(const TListaParametrow&) = delete;

  QStringList& Lista() { return *lista_; }

private:
  std::unique_ptr<QStringList> lista_;
};

extern TListaParametrow ListaParametrow;

/*
 * Creates the one global list, empty, during static initialisation.
 */
#include "core/Listaparametrow.h"

TListaParametrow::TListaParametrow() : lista_(std::make_unique<QStringList>()) {}

TListaParametrow::~TListaParametrow() = default;

TListaParametrow ListaParametrow;

/*
 * Finds a laminate by its fixed id and keeps one owned stock for each kind. A failed lookup stores
 * nothing, so a later call tries again.
 */
#include "plans/BoardStocks.h"

#include "libraries/OLaminateLibrary.h"
#include "machine/OMillStock.h"

const QUuid BoardStocks::kSingleSidedLaminate("211D8AAC-F38A-48CA-B692-7004D3222719");
const QUuid BoardStocks::kDoubleSidedLaminate("8D174BD6-C35D-4CCA-9A16-32EE5E9C251D");

BoardStocks::~BoardStocks() {
  delete m_singleSided;
  delete m_doubleSided;
}

BoardStocks& BoardStocks::instance() {
  // Never destroyed: plans may hold the stocks until the very end.
  static auto* stocks = new BoardStocks(OLaminateLibrary::instance());
  return *stocks;
}

OMillStock* BoardStocks::stock(bool doubleSided) {
  // A reference to the member pointer, so assigning it below fills the cache that later calls
  // return and the destructor deletes.
  OMillStock*& stock = doubleSided ? m_doubleSided : m_singleSided;
  if (stock)
    return stock;
  OLaminate* laminate = m_library->laminateForUuid(doubleSided ? kDoubleSidedLaminate : kSingleSidedLaminate);
  if (!laminate || laminate->defaultSizes()->items().isEmpty())
    return nullptr;
  stock = new OMillStock;
  stock->setLaminate(laminate);
  stock->setSize(laminate->defaultSizes()->items().first()->size());
  return stock;
}

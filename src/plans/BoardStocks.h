// The two stocks that board plans suggest, single- and double-sided copper
// laminate in its first standard size, made on first use and then kept.
#pragma once

#include <QUuid>

class OLaminateLibrary;
class OMillStock;

class BoardStocks {
 public:
  static const QUuid kSingleSidedLaminate;
  static const QUuid kDoubleSidedLaminate;

  // Looks the laminates up in the library, which must outlive this.
  explicit BoardStocks(OLaminateLibrary* library) : m_library(library) {}
  ~BoardStocks();
  BoardStocks(const BoardStocks&) = delete;
  BoardStocks& operator=(const BoardStocks&) = delete;

  // The process-wide stocks of the application's laminate library.
  static BoardStocks& instance();

  // Made on the first call that finds the laminate with a standard size;
  // null until then. GUI thread only.
  OMillStock* stock(bool doubleSided);

 private:
  OLaminateLibrary* m_library;
  OMillStock* m_singleSided = nullptr;
  OMillStock* m_doubleSided = nullptr;
};

// The columns of the sheet's tables, one list a table: the desk's save writes
// the rows as the lists stand; the demo history writes sold sheets through
// the same lists with the sale's values (ColumnList::with).
#pragma once
#include "db/ColumnList.h"

namespace vln::db::sheetcolumns {

const ColumnList& sheetHeader();  // SBBSHEET
const ColumnList& sheetLine();    // SBBSHETT
const ColumnList& saleFlag();     // SBBSALEFLAG
const ColumnList& arrival();      // SBBINWAT
const ColumnList& arrivalLine();  // SBBINWTT

} // namespace vln::db::sheetcolumns

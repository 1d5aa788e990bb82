#pragma once
#include <vector>

#include "exchange/JetFormat.h"

namespace exchange {

// The seven tables of the local export's database, with their columns in
// order: bd_yhb, bd_mxlb, bd_mxxm, bd_bmxxb, bd_xsbm, bd_cjb, bd_dddw. The
// last two stay empty for the receiving side to fill.
const std::vector<jet::TableDef>& localExportTables();

}  // namespace exchange

#pragma once
#include "db/Database.h"

namespace app {

// Writes fresh entry totals into every row of the web site's category table
// (cms_mxlb) that is shown there (sfxs "Y"): units entered, athletes and
// athlete-item entries of the category's registration forms, in one
// transaction. Silent: a category whose totals cannot be read keeps its
// previous ones; a lost connection or an account that may no longer write
// leaves every category as it was.
void refreshWebCategoryStats(db::Connection* connection);

}  // namespace app

#include "checkin/CheckInSheet.h"

#include "registration/EntryFormPrint.h"

namespace checkin {

void applyCheckInSheetTexts(registration::EntryFormPrintData& data)
{
    data.titleSuffix = QStringLiteral("——报到审核");
    data.unitSuffix.clear();
    data.legendHeading = QStringLiteral("项目说明： ");
    data.legendTrailer = QStringLiteral("报到流程：1、人员核准：      → 2、收费(会员费/参赛费)：       →3、发放参赛证：      "
                                        "→4、住宿安排/餐券发放：       →5、完成： ");
    // A unit without athletes shows page 1 of 0: its only sheet is its last.
    data.legendBeyondLastPage = true;
}

}  // namespace checkin

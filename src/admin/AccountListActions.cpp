/*
 * Acts on the selected row of an account list. It first checks that a row is chosen and that the
 * user is a super user, then writes through the as-seen checks and reports the result. The
 * returned flag tells the caller whether to read its list again.
 */
#include "admin/AccountListActions.h"

#include "admin/AccountLists.h"
#include "admin/AccountRowCheck.h"
#include "app/Access.h"
#include "app/Session.h"
#include "ui/Dialogs.h"
#include "ui/ReportList.h"

namespace admin::accounts {

QString selectedUserName(const ui::ReportList* list)
{
    const int row = list->selectedRow();
    // A negative selectedRow means no selection; otherwise the user-name cell is read.
    return row < 0 ? QString() : list->text(row, kUserNameColumn);
}

bool changeSelectedAudit(QWidget* parent, ui::ReportList* list, bool approve)
{
    const QString userName = selectedUserName(list);
    if (userName.isEmpty()) {
        ui::showMessage(parent, approve ? QStringLiteral("请先选择需要审核的用户!")
                                        : QStringLiteral("请先选择需要取消审核的用户!"));
        return false;
    }
    if (!app::roles::requireSuperUser(parent))
        return false;
    const QString flag = approve ? QStringLiteral("Y") : QStringLiteral("N");
    const CheckedWrite st =
        setAuditFlagAsSeen(app::loginConnection(), userName, list->rowTexts(list->selectedRow()), flag);
    // When reportCheckedWrite returns false, the write did not take place; a refill is asked for
    // only when the outcome was Changed.
    if (!reportCheckedWrite(parent, st, QStringLiteral("操作失败！")))
        return st.outcome == CheckedOutcome::Changed;
    // On success only the audit cell is updated in place, so false is returned and no refill
    // happens.
    list->setText(list->selectedRow(), kAuditColumn, flag);
    ui::showMessage(parent, userName + (approve ? QStringLiteral("，已审额。") : QStringLiteral("，已取消审额。")));
    return false;
}

bool deleteSelectedAccount(QWidget* parent, ui::ReportList* list)
{
    const QString userName = selectedUserName(list);
    if (userName.isEmpty()) {
        ui::showMessage(parent, QStringLiteral("请先选择一个用户！"));
        return false;
    }
    if (!app::roles::requireSuperUser(parent))
        return false;
    if (!ui::confirm(parent, QStringLiteral("是否真的要删除‘") + userName + QStringLiteral("’吗？")))
        return false;
    const CheckedWrite st = deleteAccountAsSeen(app::loginConnection(), userName, list->rowTexts(list->selectedRow()));
    if (!reportCheckedWrite(parent, st, QStringLiteral("删除失败！")))
        return st.outcome == CheckedOutcome::Changed;
    ui::showMessage(parent, QStringLiteral("删除成功！"));
    // A deleted account still has its row in the list, so true asks the caller to refill it.
    return true;
}

}  // namespace admin::accounts

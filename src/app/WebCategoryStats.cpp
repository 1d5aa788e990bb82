#include "app/WebCategoryStats.h"

namespace app {

void refreshWebCategoryStats(db::Connection* connection)
{
    db::ResultSet shown = db::runQuery(connection, QStringLiteral("select mxlb from cms_mxlb where sfxs='Y'"));
    if (!shown.isValid())
        return;
    // One transaction for every category (one account check, one commit).
    // Without the server every category left would wait through the
    // reconnect timeouts: the refresh ends at the first lost connection, and
    // nothing of it stays.
    db::runInTransaction(connection, [&] {
        for (int i = 0; i < shown.rowCount(); ++i) {
            shown.seekRow(i);
            const QString category = shown.readText(QStringLiteral("mxlb"));
            db::ResultSet totals = db::runQuery(
                connection, QStringLiteral("select count(*),sum(csrs),sum(user6) from zvk_bmxxb where mxlb=?"),
                {category});
            if (!totals.isValid()) {
                if (db::endsEveryWrite(totals.error()))
                    return false;
                continue;
            }
            const db::SqlStatus updated =
                db::runSql(connection, QStringLiteral("update cms_mxlb set zcsxx=?,zcsrs=?,zcsxs=? where mxlb=?"),
                           {totals.readInt(QStringLiteral("count(*)")), totals.readInt(QStringLiteral("sum(csrs)")),
                            totals.readInt(QStringLiteral("sum(user6)")), category});
            if (!updated.ok && (db::endsEveryWrite(updated.error) || db::isRetryableTransactionError(updated.error)))
                return false;
        }
        return true;
    });
}

}  // namespace app

#include "app/WebCategoryStats.h"

namespace app {

void refreshWebCategoryStats(db::Connection* connection)
{
    db::ResultSet shown = db::runQuery(connection, QStringLiteral("select mxlb from cms_mxlb where sfxs='Y'"));
    if (!shown.isValid())
        return;
    for (int i = 0; i < shown.rowCount(); ++i) {
        shown.seekRow(i);
        const QString category = shown.readText(QStringLiteral("mxlb"));
        db::ResultSet totals = db::runQuery(
            connection, QStringLiteral("select count(*),sum(csrs),sum(user6) from zvk_bmxxb where mxlb=?"),
            {category});
        if (!totals.isValid())
            continue;
        db::runSql(connection, QStringLiteral("update cms_mxlb set zcsxx=?,zcsrs=?,zcsxs=? where mxlb=?"),
                   {totals.readInt(QStringLiteral("count(*)")), totals.readInt(QStringLiteral("sum(csrs)")),
                    totals.readInt(QStringLiteral("sum(user6)")), category});
    }
}

}  // namespace app

/*
 * Reads every entry of a unit in a category into sheet rows and writes them to a file in a worker
 * job. The job takes the worker's own connection and reads the rows with readEntriesExportRows. It
 * releases the connection before handing the rows to exchange::exportRows. A missing connection or
 * a failed read ends with an error message whose second line reasonOf builds.
 */
#include "registration/EntriesExport.h"

#include "app/ExportJob.h"
#include "app/WorkerJob.h"
#include "db/Codes.h"
#include "exchange/SheetExport.h"

namespace registration {

namespace {
// The line below "导出数据失败！" when the database let the export down.
QString reasonOf(const db::DbError& error)
{
    // Statement errors show their numeric code. Other kinds use the error's user message, or a
    // fixed text when that message is empty.
    if (error.kind == db::ErrorKind::Statement)
        return QStringLiteral("读取报名数据失败（错误%1）").arg(error.code);
    const QString text = error.userMessage();
    return text.isEmpty() ? QStringLiteral("读取报名数据失败") : text;
}
}  // namespace

std::optional<std::vector<QVariantList>> readEntriesExportRows(db::Connection* connection, const QString& account,
                                                               const QString& category, db::DbError* error)
{
    db::ResultSet r = db::runQuery(
        connection,
        QStringLiteral("select x.sfzh, x.xsxm, x.xb, b.xx, x.zb, x.fdy, b.dddw, x.lbdm, x.mxxm, m.xmmc, x.xmpl, x.tzbz "
                       "from zvk_xsbm x "
                       "join zvk_bmxxb b on b.yhm=x.yhm and b.mxlb=x.lbdm "
                       "join zvk_mxxm m on m.lbdm=x.lbdm and m.mxxm=x.mxxm "
                       "where x.yhm=? and x.lbdm=? order by x.mxxm, x.user3, x.sfzh"),
        {account, category});
    if (!r.isValid()) {
        // The error is copied only when the caller passed somewhere to put it.
        if (error)
            *error = r.error();
        return std::nullopt;
    }
    std::vector<QVariantList> rows;
    rows.reserve(static_cast<size_t>(r.rowCount()));
    const QStringList names = r.columnNames();
    // Column positions are looked up by name once, so the row loop reads by index; a name not in
    // the result gives -1.
    auto at = [&](const char* column) { return static_cast<int>(names.indexOf(QLatin1String(column))); };
    const int texts[] = {at("sfzh"), at("xsxm"), at("xb"), at("xx")};
    const int group = at("zb");
    const int rest[] = {at("fdy"), at("dddw"), at("lbdm"), at("mxxm"), at("xmmc"), at("xmpl"), at("tzbz")};
    int number = 0;
    for (r.seekRow(0); !r.atEnd(); r.nextRow()) {
        QVariantList row;
        // Thirteen cells: the running number, four texts, the group name, then seven more texts.
        row.reserve(13);
        // The first cell is a count 1, 2, 3… in query order, not a database value.
        row << ++number;
        for (int c : texts)
            row << r.readText(c);
        // zb is read as text and parsed to an int for db::groupName; text that is not a number
        // parses as 0.
        row << db::groupName(r.readText(group).toInt());
        for (int c : rest)
            row << r.readText(c);
        rows.push_back(std::move(row));
    }
    return rows;
}

app::WorkerJob* startEntriesExport(QWidget* page, QLabel* label, const QString& path, const QString& account,
                              const QString& category)
{
    // Captures by value because the lambda runs on the worker after this function has returned.
    return app::WorkerJob::startForPage(page, label, [path, account, category](app::WorkerContext& ctx) {
        using namespace exchange::texts;
        db::Connection* connection = ctx.database();
        if (!connection) {
            ctx.message(withDetail(kRowFailed, QStringLiteral("无法连接数据库服务器")), ui::MessageKind::Error);
            return;
        }
        db::DbError error;
        const std::optional<std::vector<QVariantList>> rows =
            readEntriesExportRows(connection, account, category, &error);
        // Released as soon as the read is done, so the connection is not held while the file is
        // written.
        ctx.releaseDatabase();
        if (!rows) {
            ctx.message(withDetail(kRowFailed, reasonOf(error)), ui::MessageKind::Error);
            return;
        }
        exchange::exportRows(path, exchange::TemplateId::EntriesExport,
                             exchange::templateTitles(exchange::TemplateId::EntriesExport), *rows,
                             app::workerExportFeedback(ctx));
    });
}

}  // namespace registration

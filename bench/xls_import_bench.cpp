// Time of an import's read of 5,000 rows of an entries export: open the
// file and read the sheet, every cell; then the whole path an import page
// takes, every field by its title.
#include "support/Failure.h"
#include "support/Timing.h"

#include "exchange/ExternalDb.h"
#include "exchange/SheetExport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

using namespace exchange;

namespace {

// Builds thirteen text cells per row, fixed by i. The second is i × 7919 modulo 10^8, padded to 10
// digits, and the eleventh repeats a character picked by i % 500, i % 13 + 1 times, so cell
// lengths vary between rows.
QStringList entryRow(int i)
{
    return {QString::number(i),
            QStringLiteral("%1").arg(i * 7919 % 100000000, 10, 10, QLatin1Char('0')),
            QStringLiteral("选手%1号").arg(i),
            i % 2 ? QStringLiteral("男") : QStringLiteral("女"),
            QStringLiteral("第%1实验学校").arg(i % 300),
            QStringLiteral("小学"),
            QStringLiteral("老师%1").arg(i % 40),
            QStringLiteral("定点单位%1").arg(i % 17),
            QStringLiteral("C%1").arg(i % 9),
            QStringLiteral("%1").arg(100 + i % 12),
            QString(i % 13 + 1, QChar(0x4E00 + i % 500)) + QStringLiteral("项目"),
            QStringLiteral("备注 %1").arg(i),
            QStringLiteral("A")};
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int rows = 5000;
    // The directory and the file in it are removed when dir goes out of scope at the end of main.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("entries.xls"));
    const QStringList titles = templateTitles(TemplateId::EntriesExport);
    SheetExport out(path, TemplateId::EntriesExport, titles);
    bench::require(out.open(), QStringLiteral("open the export file ") + path);
    for (int i = 1; i <= rows; ++i)
        out.appendTexts(entryRow(i));
    bench::require(out.finish(), QStringLiteral("write the export file ") + path);

    qint64 cells = 0;
    // Each run opens and reads the file again; cells is reset so the check after timing sees only
    // the last run's count.
    const std::vector<double> read = bench::timeRuns(31, [&] {
        ReadError error = ReadError::None;
        std::unique_ptr<XlsFile> file = XlsFile::open(path, &error);
        // A failed open or read leaves t empty and cells at 0, which the require below reports.
        const std::optional<SheetTable> t = file ? file->readSheet(kDataSheet, &error) : std::nullopt;
        cells = 0;
        if (t)
            for (const std::vector<CellValue>& row : t->rows)
                cells += qint64(row.size());
    });
    // Requires the last run to have read at least one cell per title for each of the rows.
    bench::require(cells >= qint64(rows) * titles.size(), QStringLiteral("the sheet was not read whole: %1 cells").arg(cells));
    bench::report(QStringLiteral("read 5,000 rows"), read);

    // Each run follows the import's own path: every field is read by title and the value is
    // discarded, and the record count must equal rows.
    const std::vector<double> import = bench::timeRuns(31, [&] {
        ExternalDbPtr db = openExternalDb(path);
        bench::require(db != nullptr, QStringLiteral("open the sheet as the import does"));
        ExternalRecordsPtr r = queryExternal(db.get(), selectStatement(), titles);
        bench::require(r != nullptr, QStringLiteral("query the sheet: ") + db->lastErrorText());
        int records = 0;
        for (firstRecord(r.get()); !isEndOfRecords(r.get()); nextRecord(r.get())) {
            for (const QString& t : titles)
                readExternalField(r.get(), t);
            ++records;
        }
        bench::require(records == rows, QStringLiteral("the import read %1 of %2 rows").arg(records).arg(rows));
    });
    bench::report(QStringLiteral("read 5,000 rows, every field by title"), import);
    return 0;
}

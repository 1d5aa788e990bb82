// Time of an import's read of 5,000 rows of an entries export: open the
// file, read the sheet, every cell; the FreeXL-based reader it replaced runs
// the same beside it. Then the whole path an import page takes, every field
// by its title.
#include "support/FreeXlReader.h"
#include "support/Timing.h"

#include "exchange/ExternalDb.h"
#include "exchange/SheetExport.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <cstdio>

using namespace exchange;

namespace {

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
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("entries.xls"));
    const QStringList titles = templateTitles(TemplateId::EntriesExport);
    SheetExport out(path, TemplateId::EntriesExport, titles);
    if (!out.open())
        return 1;
    for (int i = 1; i <= rows; ++i)
        out.appendTexts(entryRow(i));
    if (!out.finish())
        return 1;

    // The same work for both: open the file, read the sheet, touch every cell.
    auto sum = [](const std::optional<SheetTable>& t) {
        qint64 n = 0;
        if (t)
            for (const std::vector<CellValue>& row : t->rows)
                for (const CellValue& c : row)
                    n += c.text.size();
        return n;
    };
    qint64 ownChars = 0, oldChars = 0;
    auto readOwn = [&] {
        ReadError error = ReadError::None;
        std::unique_ptr<XlsFile> file = XlsFile::open(path, &error);
        ownChars = sum(file ? file->readSheet(kDataSheet, &error) : std::nullopt);
    };
    auto readOld = [&] {
        ReadError error = ReadError::None;
        std::unique_ptr<legacy::FreeXlFile> file = legacy::FreeXlFile::open(path, &error);
        oldChars = sum(file ? file->readSheet(kDataSheet, &error) : std::nullopt);
    };
    // Turn about, so that both meet the same load of the machine.
    readOwn();
    readOld();
    std::vector<double> own, old;
    for (int i = 0; i < 31; ++i) {
        own.push_back(bench::timeRuns(1, readOwn, false).front());
        old.push_back(bench::timeRuns(1, readOld, false).front());
    }
    if (ownChars == 0 || ownChars != oldChars)
        std::printf("the readers disagree: %lld and %lld characters\n", ownChars, oldChars);
    const double ownMs = bench::report(QStringLiteral("read 5,000 rows: own reader"), own);
    const double oldMs = bench::report(QStringLiteral("read 5,000 rows: FreeXL reader (before)"), old);
    bench::reportRatio(QStringLiteral("FreeXL / own"), oldMs, ownMs);

    // The whole import path on the own reader: records and fields by title.
    const std::vector<double> import = bench::timeRuns(21, [&] {
        ExternalDbPtr db = openExternalDb(path);
        ExternalRecordsPtr r = queryExternal(db.get(), selectStatement(), titles);
        for (firstRecord(r.get()); !isEndOfRecords(r.get()); nextRecord(r.get()))
            for (const QString& t : titles)
                readExternalField(r.get(), t);
    });
    bench::report(QStringLiteral("read 5,000 rows: own reader, every field by title"), import);
    return 0;
}

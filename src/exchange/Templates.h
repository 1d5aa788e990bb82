#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include "exchange/Workbook.h"

// The blank workbooks every export starts from, built by the writer from their
// visible content: three sheets, the titles in the first row of Sheet1 in
// 宋体 12 pt, centred, with the column widths of each template.
namespace exchange {

enum class TemplateId {
    EntriesExport,        // entries of the registration page; student entries
    EntryImport,          // the form units fill in for the entry import
    RawScoresExport,      // raw scores of the score-entry page
    ResultsExport,        // results, team results, score sheets
    RollCallExport,       // roll-call sheet
    SchoolEntriesExport,  // school entries of the statistics page
    MemberExport,         // members
    UnitFeeExport,        // unit fees of the fee query page
};

// "EntriesExportTemplate" ... as the templates are named.
QString templateName(TemplateId id);
// The titles of Sheet1's first row, in order.
QStringList templateTitles(TemplateId id);
// The titles whose values an export writes as numbers; all others are text.
QStringList templateNumberColumns(TemplateId id);

Workbook buildTemplate(TemplateId id);
QByteArray templateBytes(TemplateId id);

// The sheet every export fills and every import reads.
inline const QString kDataSheet = QStringLiteral("Sheet1");

}  // namespace exchange

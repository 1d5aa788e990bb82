#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

#include "exchange/XlsReader.h"

// Reading raw scores back from a spreadsheet of the raw-score export's
// columns, typically an exported file with scores typed in. Nothing reaches
// the database: the page puts the scores into its grid and the upload stores
// them.
namespace scoring {

struct ImportedScores {
    QString entryNumber;  // 参赛编号
    QStringList texts;    // 成绩1..成绩N as the grid shows them
};

struct ImportMessage {
    QString text;
    bool error = false;  // shown with the error icon
};

struct RawScoreImportResult {
    // The records read, in sheet order, up to a record that stopped the
    // import; the page applies all of them.
    std::vector<ImportedScores> records;
    QList<ImportMessage> messages;  // in the order they are shown
    bool succeeded = false;
};

// Reads the first sheet of the file at path: 参赛编号, 模型类别 and 项目 as
// texts, 成绩1..成绩N as scores (N outside 1..10: no score is read). A record
// of another category or item, or a score that is no number, stops the
// import.
RawScoreImportResult readRawScoreImport(const QString& path, const QString& categoryCode, const QString& itemCode,
                                        int scoreCount);

// A score cell as the grid shows it: empty for an empty cell, otherwise the
// shortest text of its 4-byte value, from a number or from a text that
// reads as one. False when it is neither.
bool importedScoreText(const exchange::CellValue& cell, QString* text);

inline const QString kImportMismatch = QStringLiteral("模型类别或项目不一致！");
inline const QString kImportFailed = QStringLiteral("导入失败");
inline const QString kImportDone = QStringLiteral("导入成功");
// "第5行成绩2不是数字！"
QString importNotNumberText(int sheetRow, int score);

}  // namespace scoring

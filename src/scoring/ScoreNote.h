#pragma once
#include <QDateTime>
#include <QFont>
#include <QList>
#include <QString>

// The score note printed after a round is stored on the timing screen.
namespace scoring {

struct ScoreNote {
    QString categoryName;
    QString itemCode;
    QString itemName;
    QString entryNumber;
    QString name;
    QString sex;
    QString school;
    QString roundText;  // "第2轮"
    struct Score {
        QString title;
        QString text;
    };
    QList<Score> scores;  // the round's scores in order
    QDateTime printedAt;  // the server time read for the submission
};

// The note's lines joined by CR LF, the last without a line end.
QString composeScoreNote(const ScoreNote& note);
// Arial, bold, 9 points.
QFont scoreNoteFont();

inline const QString kPrintFailed = QStringLiteral("打印失败！请检查打印机是否可用。");

}  // namespace scoring

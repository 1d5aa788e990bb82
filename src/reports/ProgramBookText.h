#pragma once
#include <QList>
#include <QString>
#include <optional>

// The program book is plain text with CR LF line ends whose athlete columns
// line up in a fixed-width font by GBK byte width (a Chinese character is two
// columns wide, an ASCII one one).
namespace reports {

inline const QString kLineBreak = QStringLiteral("\r\n");

struct Notice {
    QString title;      // bt
    QString text;       // nr
    QString signature;  // sq
};
QString noticeBlock(const Notice& notice);

// 38 blanks, "运动员名单", a line break.
QString athleteListHeading();

// An athlete's 14-column entry for names of up to four Chinese characters:
// a 4-byte name is split in two halves with two blanks between them (never
// inside a character), then "(sex)" and blanks up to the column.
QString athleteEntry(const QString& name, const QString& sex);

struct ProgramBookAthlete {
    QString entryNumber;
    QString name;
    QString sex;
};

struct ProgramBookForm {
    QString account;   // yhm
    QString category;  // mxlb
    int group = 0;     // zb
    QString school;    // xx
    QString leaders;   // ldxm
    QString coaches;   // jlxm
    QString athleteCount;  // csrs as stored
};

// The block of form number n: school line, leaders, coaches, the athletes
// five to a line, and a closing line break. Without athletes (none, or they
// could not be read) the block ends after the coach line.
QString formBlock(int number, const ProgramBookForm& form, const QList<ProgramBookAthlete>& athletes);

}  // namespace reports

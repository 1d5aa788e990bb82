#pragma once
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include "ui/PrintTable.h"

// The printed roll-call sheet "检录单" and score sheet "成绩记录单" of one
// item, laid out from copies of their page's grid on the shared paged list.
namespace reports {

// What a sheet's grid was last built from: the print names this selection,
// whatever the lists show by the time it is printed.
struct SheetBuild {
    QString categoryCode;
    QString categoryName;
    QString itemCode;
    QString itemTitle;  // "code、name"
    QString groupName = QStringLiteral("全部");
    QString schoolText = QStringLiteral("全部");
    QString genderText = QStringLiteral("全部");
    QString sortCaption;
};

// "选择顺序：1、类别码（A）→2、项目码（01）→3、组别（全部）→4、单位（全部）→5、性别（全部)→6、排序（...)".
QString selectionLine(const SheetBuild& build);
// The score sheet's signature line; blanks before 现场裁判 17 on a full page, 16 otherwise.
QString scoreSheetSignatureLine(bool fullPage, const QDateTime& printedAt);

// Grid rows: 序号, 参赛编号, 姓名, 性别, 单位, 组别, 项目, 备注 (and more,
// not printed). The item text prints cut to 25 GBK bytes.
void layOutRollCallSheet(ui::PrintDataSource& source, const QList<QStringList>& rows, const SheetBuild& build);

// scoreTitles: the grid's score-column titles (S of them); rows: 序号 ..
// 组别 of each athlete; the score and signature cells print empty.
void layOutScoreSheet(ui::PrintDataSource& source, const QStringList& scoreTitles, const QList<QStringList>& rows,
                      const SheetBuild& build, const QString& hostUnitName, const QDateTime& printedAt);

}  // namespace reports

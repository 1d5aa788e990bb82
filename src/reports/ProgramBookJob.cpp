/*
 * Reads what the program book prints: notices from zvk_xxb, and a category's registration forms
 * with their athletes, turned into text. buildProgramBookAthletes runs two queries over one shared
 * where clause and value list, one for the forms and one for the distinct athletes of each
 * account. It then joins them in memory by account and hands the text to the caller's piece
 * callback in batches. The heading always goes out first; when the forms cannot be read, nothing
 * follows it.
 */
#include "reports/ProgramBookJob.h"

#include "reports/ReportData.h"

#include <QHash>

namespace reports {

namespace {
// Form blocks per batch: with 45 forms, batches go out after forms 20 and 40, and the last 5 go
// out with the closing line break.
constexpr int kFormsPerPiece = 20;
}

std::optional<QList<Notice>> readNotices(db::Connection* connection, const QString& number)
{
    QString sql = QStringLiteral("select bt,nr,sq from zvk_xxb");
    QVariantList values;
    if (!number.isEmpty()) {
        // The where clause has to sit before the order by that is appended when the query runs.
        sql += QStringLiteral(" where xh=?");
        values << number;
    }
    db::ResultSet r = db::runQuery(connection, sql + QStringLiteral(" order by xh"), values);
    if (!r.isValid())
        return std::nullopt;
    QList<Notice> notices;
    for (r.seekRow(0); !r.atEnd(); r.nextRow())
        notices << Notice{r.readText(QStringLiteral("bt")), r.readText(QStringLiteral("nr")),
                          r.readText(QStringLiteral("sq"))};
    return notices;
}

void buildProgramBookAthletes(db::Connection* connection, const ProgramBookRequest& request,
                              const std::function<void(const QString&)>& piece)
{
    // Handed over before any query, so the heading appears even when nothing else can be read.
    piece(athleteListHeading());
    const scoring::SqlCondition scope = reportScope(request.hostUnitName).condition();
    // where and values serve both queries below, so their placeholders line up the same way in
    // each: the category, then the optional account, then the scope's values in the order its text
    // expects.
    QString where = QStringLiteral("zvk_bmxxb.mxlb=?");
    QVariantList values{request.categoryCode};
    if (!request.account.isEmpty()) {
        where += QStringLiteral(" and zvk_bmxxb.yhm=?");
        values << request.account;
    }
    where += QStringLiteral(" and ") + scope.text;
    values += scope.values;

    db::ResultSet forms = db::runQuery(
        connection,
        QStringLiteral("select yhm,mxlb,zb,xx,ldxm,jlxm,csrs from zvk_bmxxb where ") + where +
            QStringLiteral(" order by zb,xx,yhm"),
        values);
    // Without readable forms the function stops here, without the closing line break.
    if (!forms.isValid())
        return;

    // Every form's distinct athletes in one read: by sex, then by their
    // first place in the unit's sequence.
    db::ResultSet athletes = db::runQuery(
        connection,
        QStringLiteral("select zvk_xsbm.yhm, zvk_xsbm.sfzh, zvk_xsbm.xsxm, zvk_xsbm.xb, min(zvk_xsbm.user3) as seq"
                       " from zvk_xsbm join zvk_bmxxb on zvk_bmxxb.yhm=zvk_xsbm.yhm"
                       " and zvk_bmxxb.mxlb=zvk_xsbm.lbdm and zvk_bmxxb.zb=zvk_xsbm.zb where ") +
            where +
            QStringLiteral(" group by zvk_xsbm.yhm, zvk_xsbm.sfzh, zvk_xsbm.xsxm, zvk_xsbm.xb"
                           " order by zvk_xsbm.yhm, zvk_xsbm.xb, seq"),
        values);
    // Rows arrive ordered by account, sex and sequence, so each list keeps that order. A failed
    // athlete read leaves the map empty, and every form is still written, just without athletes.
    QHash<QString, QList<ProgramBookAthlete>> byAccount;
    if (athletes.isValid())
        for (athletes.seekRow(0); !athletes.atEnd(); athletes.nextRow())
            byAccount[athletes.readText(QStringLiteral("yhm"))] << ProgramBookAthlete{
                athletes.readText(QStringLiteral("sfzh")), athletes.readText(QStringLiteral("xsxm")),
                athletes.readText(QStringLiteral("xb"))};

    QString text;
    int number = 0;
    for (forms.seekRow(0); !forms.atEnd(); forms.nextRow()) {
        ProgramBookForm form;
        form.account = forms.readText(QStringLiteral("yhm"));
        form.category = forms.readText(QStringLiteral("mxlb"));
        form.group = static_cast<int>(forms.readInt(QStringLiteral("zb")));
        form.school = forms.readText(QStringLiteral("xx"));
        form.leaders = forms.readText(QStringLiteral("ldxm"));
        form.coaches = forms.readText(QStringLiteral("jlxm"));
        form.athleteCount = forms.readText(QStringLiteral("csrs"));
        // number counts from 1 across the whole run, so numbering continues across batches; an
        // account with no athletes gets an empty list from value().
        text += formBlock(++number, form, byAccount.value(form.account));
        if (number % kFormsPerPiece == 0) {
            piece(text);
            text.clear();
        }
    }
    // The last batch may be empty when the form count is a multiple of 20; it still carries the
    // closing line break.
    piece(text + kLineBreak);
}

}  // namespace reports

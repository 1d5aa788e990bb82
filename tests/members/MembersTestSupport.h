#pragma once
// Members, fee standards, competition fees, fee accounts and payments for the
// member and fee tests, on top of the registration fixture's helpers.
#include "exchange/BiffWriter.h"
#include "exchange/Workbook.h"
#include "registration/RegistrationTestSupport.h"

namespace memtest {

using namespace regtest;

inline void addStandard(const QString& nature, const QString& type, const QString& fee, const QString& ages)
{
    exec(QStringLiteral("insert into zvk_hysfbz (hyxz, hylx, hfbz, bztj) values (?, ?, ?, ?)"),
         {nature, type, fee, ages});
}

inline void addCategoryFee(const QString& category, const QString& fee)
{
    exec(QStringLiteral("insert into zvk_hyxmsf (sflb, sffs, sfxm, sfje) values (?, 1, '', ?)"), {category, fee});
}

inline void addItemFee(const QString& category, const QString& item, const QString& fee)
{
    exec(QStringLiteral("insert into zvk_hyxmsf (sflb, sffs, sfxm, sfje) values (?, 2, ?, ?)"),
         {category, item, fee});
}

inline void addMember(const QString& number, const QString& name, const QString& owner = {})
{
    exec(QStringLiteral("insert into zvk_hyb (hyh, hyxz, sfzh, xm, xb, dw, user3) values (?, '个人会员', ?, ?, '男', "
                        "'第一中学', ?)"),
         {number, number, name, owner.isEmpty() ? QVariant() : QVariant(owner)});
}

inline void addAccount(const QString& number, int year, const QString& standard, const QString& paid = QStringLiteral("0"),
                       int count = 0)
{
    exec(QStringLiteral("insert into zvk_hyjf (hyh, jfnd, jfbz, jfcs, jfje) values (?, ?, ?, ?, ?)"),
         {number, year, standard, count, paid});
}

// A payment booked earlier, and its account raised by it.
inline void addPayment(const QString& number, int year, const QString& category, const QString& amount,
                       const QString& account = QStringLiteral("u1"))
{
    exec(QStringLiteral("insert into zvk_hyjfmx (hyh, jfnd, jfrq, jfje, jfyhm, jflb, jfxm, jfbz, user1) "
                        "values (?, ?, '2026-03-01 10:00:00', ?, ?, ?, '', '现金', '')"),
         {number, year, amount, account, category});
    exec(QStringLiteral("update zvk_hyjf set jfcs=jfcs+1, jfje=jfje+? where hyh=? and jfnd=?"), {amount, number, year});
}

// Accounts whose paid amount or count differs from their payments ("" when
// every account agrees).
inline QString accountMismatches()
{
    return rows(QStringLiteral(
                    "select a.hyh, a.jfnd, a.jfje, a.jfcs, coalesce(sum(p.jfje), 0), count(p.id) from zvk_hyjf a "
                    "left join zvk_hyjfmx p on p.hyh=a.hyh and p.jfnd=a.jfnd group by a.hyh, a.jfnd, a.jfje, a.jfcs "
                    "having a.jfje <> coalesce(sum(p.jfje), 0) or a.jfcs <> count(p.id)"))
        .join(QLatin1Char('\n'));
}

// A member number born in the given year.
inline QString memberBorn(int year, int serial)
{
    return QStringLiteral("320102%1%2").arg(year).arg(serial, 8, 10, QLatin1Char('0'));
}

// The titles of a member sheet as a hand-made one may order them.
inline const QStringList kMemberTitles = {"姓名", "会员号", "性别", "籍贯", "单位", "联系电话", "电子邮件", "QQ", "支付宝"};

// A Sheet1 with a title row and rows of texts and numbers.
inline void writeSheet(const QString& path, const QStringList& titles, const QList<QVariantList>& records)
{
    exchange::Workbook book;
    exchange::Sheet sheet;
    sheet.name = QStringLiteral("Sheet1");
    for (int c = 0; c < titles.size(); ++c)
        sheet.setText(0, c, titles.at(c));
    for (int r = 0; r < records.size(); ++r)
        for (int c = 0; c < records.at(r).size(); ++c) {
            const QVariant& v = records.at(r).at(c);
            if (v.typeId() == QMetaType::Double)
                sheet.setNumber(r + 1, c, v.toDouble());
            else if (!v.toString().isEmpty())
                sheet.setText(r + 1, c, v.toString());
        }
    book.sheets.push_back(sheet);
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(exchange::buildXlsFile(book));
}

}  // namespace memtest

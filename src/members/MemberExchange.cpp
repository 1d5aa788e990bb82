#include "members/MemberExchange.h"

#include "exchange/ExternalDb.h"
#include "exchange/SheetExport.h"
#include "members/MemberStore.h"
#include "ui/Dialogs.h"

namespace members {

QStringList memberSheetTitles() { return exchange::templateTitles(exchange::TemplateId::MemberExport); }

void exportInHandler(QWidget* parent, const QString& path, exchange::TemplateId templ, const QStringList& titles,
                     const std::vector<QVariantList>& rows)
{
    exchange::ExportFeedback feedback;
    feedback.countInMessage = true;
    feedback.message = [parent](const QString& text, exchange::ExportOutcome outcome) {
        ui::showMessage(parent, text,
                        outcome == exchange::ExportOutcome::Done ? ui::MessageKind::Information : ui::MessageKind::Error);
    };
    exchange::exportRows(path, templ, titles, rows, feedback);
}

MemberImportOutcome importMembers(db::Connection* connection, const QString& path)
{
    MemberImportOutcome out;
    exchange::ExchangeError error = exchange::ExchangeError::None;
    exchange::ExternalDbPtr file = exchange::openExternalDb(path, &error);
    if (!file) {
        out.stage = MemberImportOutcome::Stage::OpenFailed;
        out.detail = exchange::errorDetail(error);
        return out;
    }
    const QString numberTitle = QStringLiteral("会员号");
    QStringList required = memberSheetTitles();
    // An 18-digit number typed as a number is not exact: it fails its own
    // record below instead of the whole sheet.
    required.removeAll(numberTitle);
    exchange::ExternalRecordsPtr records = exchange::queryExternal(file.get(), exchange::selectStatement(), required);
    if (!records || !records->titles().contains(numberTitle)) {
        out.stage = MemberImportOutcome::Stage::QueryFailed;
        out.detail = records ? exchange::errorDetail(exchange::ExchangeError::MissingTitle, numberTitle)
                             : file->lastErrorText();
        return out;
    }
    auto fail = [&out](int row) {
        if (++out.failed == 1)
            out.firstFailedRow = row;
    };
    // Without the server every record left would wait through the reconnect
    // timeouts and fail, and an account that may no longer write has every
    // record refused: the import ends at the first such failure.
    int reached = 0;
    auto stop = [&](const db::DbError& error, bool recordMayBeStored) {
        out.error = error;
        out.stoppedAtRow = records->sheetRow();
        out.notTaken = records->recordCount() - reached + (recordMayBeStored ? 0 : 1);
    };
    for (exchange::firstRecord(records.get()); !exchange::isEndOfRecords(records.get());
         exchange::nextRecord(records.get())) {
        ++reached;
        auto text = [&](const QString& title) { return exchange::readExternalField(records.get(), title); };
        const exchange::CellValue number = exchange::readExternalValue(records.get(), numberTitle);
        MemberRecord m;
        m.number = number.text;
        m.name = text(QStringLiteral("姓名"));
        m.sex = text(QStringLiteral("性别"));
        if (number.kind != exchange::CellValue::Kind::Text || !isValidMemberNumber(m.number) || m.name.isEmpty() ||
            m.sex.isEmpty()) {
            fail(records->sheetRow());
            continue;
        }
        m.nativePlace = text(QStringLiteral("籍贯"));
        m.unit = text(QStringLiteral("单位"));
        m.telephone = text(QStringLiteral("联系电话"));
        m.email = text(QStringLiteral("电子邮件"));
        m.qq = text(QStringLiteral("QQ"));
        m.alipay = text(QStringLiteral("支付宝"));
        db::DbError countError;
        const std::optional<qint64> existing = countMembers(connection, m.number, &countError);
        if (!existing && db::isConnectionLost(countError)) {
            stop(countError, false);
            break;
        }
        if (existing && *existing > 0) {
            ++out.present;
            continue;
        }
        const db::SqlStatus st = insertMember(connection, m);
        if (st.ok) {
            ++out.imported;
        } else if (db::endsEveryWrite(st.error)) {
            stop(st.error, st.error.kind == db::ErrorKind::OutcomeUnknown);
            break;
        } else if (isDuplicateKey(st.error)) {
            ++out.present;
        } else {
            fail(records->sheetRow());
        }
    }
    return out;
}

QString importMessage(const MemberImportOutcome& o)
{
    QString text;
    if (o.imported > 0 && o.present == 0)
        text = QStringLiteral("导入成功%1条").arg(o.imported);
    else if (o.imported > 0)
        text = QStringLiteral("导入成功%1条，已在会员表中%2条！").arg(o.imported).arg(o.present);
    else if (o.present == 0)
        text = QStringLiteral("导入失败");
    else
        text = QStringLiteral("导入失败，已在会员表中%1条！").arg(o.present);
    if (o.failed > 0)
        text += QStringLiteral("\n另有%1条记录有误未导入，第一条在第%2行。").arg(o.failed).arg(o.firstFailedRow);
    // Why the import stopped follows on the line below (the lost connection).
    if (o.stoppedAtRow > 0)
        text += QStringLiteral("\n导入在第%1行中止，其余%2条记录未导入。").arg(o.stoppedAtRow).arg(o.notTaken);
    return text;
}

}  // namespace members

/*
 * Turns the rows the fee dialog shows into payments. bookPayments walks the rows and hands each
 * bookable one to bookOne. bookOne runs one transaction whose callback returns false to abandon
 * the booking before anything is kept. The outcome counts the rows and keeps one error.
 */
#include "members/PaymentBooking.h"

namespace members {

QString storedPaymentAccount(const QString& method, const QString& accountText)
{
    // For card or cash, "1234567890" is stored as "7890"; a text shorter than four characters is
    // kept whole.
    if (method == payment_method::Card || method == payment_method::Cash)
        return accountText.right(4);
    return accountText;
}

std::optional<QDateTime> readBookingTime(db::Connection* connection, db::DbError* error)
{
    db::ResultSet r = db::runQuery(connection, QStringLiteral("select now() as t"));
    // The error is set only when the statement failed; an empty result or an unreadable time
    // returns nothing with the error untouched.
    if (!r.isValid() && error)
        *error = r.error();
    if (!r.isValid() || r.atEnd())
        return std::nullopt;
    const QDateTime t = r.readDateTime(QStringLiteral("t"));
    if (!t.isValid())
        return std::nullopt;
    return t;
}

namespace {
db::TransactionResult bookOne(db::Connection* connection, const BookingRequest& request, const ShownPayment& row)
{
    // Every row of one request gets the same booking time string.
    const QString bookedAt = request.bookedAt.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    const QString stored = storedPaymentAccount(request.method, request.accountText);
    return db::runInTransaction(connection, [&] {
               db::ResultSet lock = connection->query(
                   QStringLiteral("select jfje from zvk_hyjf where hyh=? and jfnd=? for update"),
                   {row.memberNumber, row.feeYear});
               // When there is no account for that member and year, nothing is written.
               if (!lock.isValid() || lock.atEnd())
                   return false;
               // The figures again, now that no other booking can change them.
               FeeEntrantFilter filter;
               filter.category = request.category;
               filter.mode = request.mode;
               filter.account = request.unitAccount;
               filter.memberNumber = row.memberNumber;
               filter.chargedEntriesOnly = true;
               std::optional<std::vector<FeeEntrant>> now = loadFeeEntrants(connection, filter);
               // The booking needs exactly one entrant, with the same year and the same amount to
               // pay as shown. If a shown 80.00 is now 0.00 because another client booked it
               // first, the booking is abandoned.
               if (!now || now->size() != 1 || now->front().feeYear != row.feeYear ||
                   now->front().figures.toPay() != row.toPay)
                   return false;
               // The same amount text is bound to both the insert and the update, so the account
               // grows by exactly the payment written.
               const QString amount = amountText(row.toPay);
               db::SqlStatus paid = connection->exec(
                   QStringLiteral("insert into zvk_hyjfmx (hyh, jfnd, jfrq, jfje, jfyhm, jflb, jfxm, jfbz, user1) "
                                  "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {row.memberNumber, row.feeYear, bookedAt, amount, request.unitAccount, request.category,
                    row.items, request.method, stored});
               if (!paid.ok || paid.rows != 1)
                   return false;
               db::SqlStatus added = connection->exec(
                   QStringLiteral("update zvk_hyjf set jfcs=jfcs+1, jfje=jfje+? where hyh=? and jfnd=?"),
                   {amount, row.memberNumber, row.feeYear});
               // The transaction commits only if the update changed exactly one account row.
               return added.ok && added.rows == 1;
           });
}
}  // namespace

BookingOutcome bookPayments(db::Connection* connection, const BookingRequest& request)
{
    BookingOutcome outcome;
    bool stopped = false;
    for (const ShownPayment& row : request.rows) {
        if (!isBookable(row.toPay))
            continue;
        // Once the connection is lost (or the account may no longer write) the
        // rest waits for another upload: each member would otherwise wait
        // through the reconnect timeouts, or be refused in turn.
        if (stopped) {
            ++outcome.notBooked;
            continue;
        }
        const db::TransactionResult booked = bookOne(connection, request, row);
        if (booked.committed) {
            ++outcome.booked;
            continue;
        }
        ++outcome.notBooked;
        // The first error is kept unless a later one has an unknown outcome. For example, if row 1
        // fails with a statement error and row 2's outcome is unknown, row 2's error is reported.
        const bool unknown = booked.error.kind == db::ErrorKind::OutcomeUnknown;
        if (booked.error.isSet() &&
            (!outcome.error.isSet() || (unknown && outcome.error.kind != db::ErrorKind::OutcomeUnknown)))
            outcome.error = booked.error;
        stopped = db::endsEveryWrite(booked.error);
    }
    return outcome;
}

}  // namespace members

#pragma once
#include <QDateTime>
#include <QString>
#include <optional>
#include <vector>

#include "db/Database.h"
#include "members/FeeEntrants.h"

// Booking the amounts the member fee dialog shows as payments. Each member is
// booked in a transaction of its own: its yearly fee account is locked, its
// amount to pay recomputed, and only when that still equals the amount shown
// is the payment written and added to the account. So a member is never
// charged an amount other than the one the user saw, and two clients
// booking the same members at once book each member once.
namespace members {

// PaymentMethod texts, in the order of the dialog's list.
namespace payment_method {
inline const QString Cash = QStringLiteral("现金");
inline const QString Card = QStringLiteral("刷卡");
inline const QString BankTransfer = QStringLiteral("汇款");
inline const QString Alipay = QStringLiteral("支付宝");
}  // namespace payment_method

// What is stored of the account text given with a payment: a card number,
// and whatever was left in the locked box under cash, keep only their last
// four characters; a bank account or an Alipay account is kept whole.
QString storedPaymentAccount(const QString& method, const QString& accountText);

struct ShownPayment {
    QString memberNumber;
    int feeYear = 0;
    QString items;   // jfxm: the item codes as shown
    Cents toPay = 0; // T as shown
};

struct BookingRequest {
    QString category;
    QString unitAccount;  // jfyhm
    FeeMode mode = FeeMode::None;
    QString method;
    QString accountText;  // the account box as it stands
    QDateTime bookedAt;   // the server clock read when the upload started
    std::vector<ShownPayment> rows;
};

struct BookingOutcome {
    int booked = 0;     // members whose payment and account change were committed
    int notBooked = 0;  // members with T > 0 not booked, or whose booking's outcome is unknown
    // Why a member was not booked, when a statement failed: a booking whose
    // outcome is unknown (its commit's reply lost) is named before any other.
    db::DbError error;
};

// The server clock for a booking; nothing when it cannot be read, and then
// in error why, when a statement failed.
std::optional<QDateTime> readBookingTime(db::Connection* connection, db::DbError* error = nullptr);

// Books every row with T > 0; rows with T <= 0 are passed over and counted
// in neither figure. A lost connection ends the booking: the rows after it
// are not tried and count as not booked.
BookingOutcome bookPayments(db::Connection* connection, const BookingRequest& request);

}  // namespace members

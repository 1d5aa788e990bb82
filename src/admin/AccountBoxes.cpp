/*
 * Moves account details between the shared detail boxes and the structs that carry them: show
 * fills the boxes, and the two readInto overloads copy the box texts back out.
 */
#include "admin/AccountBoxes.h"

#include <QLineEdit>
#include <QPlainTextEdit>

namespace admin::accounts {

void AccountBoxes::show(const AccountDetails& a) const
{
    name->setText(a.name);
    unit->setText(a.unit);
    unitAddress->setText(a.unitAddress);
    unitPhone->setText(a.unitPhone);
    phone->setText(a.phone);
    email->setText(a.email);
    qq->setText(a.qq);
    remark->setPlainText(a.remark);
}

void AccountBoxes::readInto(AccountDetails& a) const
{
    a.name = name->text();
    a.unit = unit->text();
    a.unitAddress = unitAddress->text();
    a.unitPhone = unitPhone->text();
    a.phone = phone->text();
    a.email = email->text();
    a.qq = qq->text();
    a.remark = remark->toPlainText();
}

// Only the five boxes that the form check requires are copied. User name, passwords, type index,
// email, qq and remark are left in input as they were.
void AccountBoxes::readInto(AccountFormInput& in) const
{
    in.name = name->text();
    in.unit = unit->text();
    in.unitAddress = unitAddress->text();
    in.unitPhone = unitPhone->text();
    in.phone = phone->text();
}

}  // namespace admin::accounts

// Form checks, type list, header sort directions, number typing and the
// clean-up password rule, without a window or a database.
#include "admin/AccountForm.h"
#include "admin/AccountLists.h"
#include "admin/CleanupTargets.h"
#include "admin/SettingsRow.h"
#include "db/PasswordHash.h"

#include <QtTest>

using admin::accounts::FormCheck;

// Registers FormCheck as a Qt meta-type so that it can serve as a QTest data column and be read
// back with QFETCH in formChecks.
Q_DECLARE_METATYPE(FormCheck)

namespace {
// Builds a form that passes all three rule sets, as the "complete" row shows with Ok for each.
// Every other data row starts from it and blanks or alters exactly one field, so any failure
// points to that field.
admin::accounts::AccountFormInput complete()
{
    admin::accounts::AccountFormInput in;
    in.userName = QStringLiteral("yizhong");
    in.password = QStringLiteral("secret");
    in.confirmation = QStringLiteral("secret");
    in.typeIndex = 0;
    in.name = QStringLiteral("张三");
    in.unit = QStringLiteral("第一中学");
    in.unitAddress = QStringLiteral("人民路1号");
    in.unitPhone = QStringLiteral("0571-1");
    in.phone = QStringLiteral("13900000000");
    return in;
}

// Three rule sets for the same form. A new account requires user name, type and password. A
// changed account requires the type only, so a blank user name or blank password pair is Ok there.
// The own account requires user name and password but not the type.
const admin::accounts::AccountFormRules kNew{.userNameRequired = true, .typeRequired = true, .passwordRequired = true};
const admin::accounts::AccountFormRules kChange{
    .userNameRequired = false, .typeRequired = true, .passwordRequired = false};
const admin::accounts::AccountFormRules kOwn{
    .userNameRequired = true, .typeRequired = false, .passwordRequired = true};
}  // namespace

class AccountLogicTest : public QObject {
    Q_OBJECT
private slots:
    // Each row names the field to change and its new value, then gives the expected result under
    // kNew, kChange and kOwn in that order.
    void formChecks_data()
    {
        QTest::addColumn<QString>("field");  // which field to change
        QTest::addColumn<QString>("value");
        QTest::addColumn<FormCheck>("newAccount");
        QTest::addColumn<FormCheck>("changedAccount");
        QTest::addColumn<FormCheck>("ownAccount");
        // The empty text serves both as "change no field" in the "complete" row and as the blank
        // value in the other rows.
        const QString none;
        QTest::newRow("complete") << none << none << FormCheck::Ok << FormCheck::Ok << FormCheck::Ok;
        QTest::newRow("no user name") << "userName" << none << FormCheck::MissingRequired << FormCheck::Ok
                                      << FormCheck::MissingRequired;
        QTest::newRow("no type") << "type" << none << FormCheck::MissingRequired << FormCheck::MissingRequired
                                 << FormCheck::Ok;
        QTest::newRow("no name") << "name" << none << FormCheck::MissingRequired << FormCheck::MissingRequired
                                 << FormCheck::MissingRequired;
        QTest::newRow("no unit") << "unit" << none << FormCheck::MissingRequired << FormCheck::MissingRequired
                                 << FormCheck::MissingRequired;
        QTest::newRow("no address") << "unitAddress" << none << FormCheck::MissingRequired
                                    << FormCheck::MissingRequired << FormCheck::MissingRequired;
        QTest::newRow("no unit phone") << "unitPhone" << none << FormCheck::MissingRequired
                                       << FormCheck::MissingRequired << FormCheck::MissingRequired;
        QTest::newRow("no phone") << "phone" << none << FormCheck::MissingRequired << FormCheck::MissingRequired
                                  << FormCheck::MissingRequired;
        // Keeping the stored password is allowed only where it is optional.
        QTest::newRow("no passwords") << "passwords" << none << FormCheck::MissingRequired << FormCheck::Ok
                                      << FormCheck::MissingRequired;
        // A blank password with the confirmation still "secret" is MissingRequired even under
        // kChange. A half-filled pair is therefore not read as "keep the stored password".
        QTest::newRow("only confirmation") << "password" << none << FormCheck::MissingRequired
                                           << FormCheck::MissingRequired << FormCheck::MissingRequired;
        QTest::newRow("only password") << "confirmation" << none << FormCheck::MissingRequired
                                       << FormCheck::MissingRequired << FormCheck::MissingRequired;
        // A mismatch gives PasswordMismatch under every rule set. The "case differs" row ("secret"
        // against "Secret") shows that the comparison is case-sensitive.
        QTest::newRow("different") << "confirmation" << "other" << FormCheck::PasswordMismatch
                                   << FormCheck::PasswordMismatch << FormCheck::PasswordMismatch;
        QTest::newRow("case differs") << "confirmation" << "Secret" << FormCheck::PasswordMismatch
                                      << FormCheck::PasswordMismatch << FormCheck::PasswordMismatch;
    }
    void formChecks()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(FormCheck, newAccount);
        QFETCH(FormCheck, changedAccount);
        QFETCH(FormCheck, ownAccount);
        admin::accounts::AccountFormInput in = complete();
        // "type" ignores the value and sets typeIndex to -1, meaning nothing is selected.
        // "passwords" blanks both password fields at once. An empty field name matches no branch
        // and leaves the complete form as it is.
        if (field == "userName")
            in.userName = value;
        else if (field == "type")
            in.typeIndex = -1;
        else if (field == "name")
            in.name = value;
        else if (field == "unit")
            in.unit = value;
        else if (field == "unitAddress")
            in.unitAddress = value;
        else if (field == "unitPhone")
            in.unitPhone = value;
        else if (field == "phone")
            in.phone = value;
        else if (field == "passwords")
            in.password = in.confirmation = value;
        else if (field == "password")
            in.password = value;
        else if (field == "confirmation")
            in.confirmation = value;
        // The same input is checked against each rule set, so one row covers all three forms.
        QCOMPARE(admin::accounts::checkAccountForm(in, kNew), newAccount);
        QCOMPARE(admin::accounts::checkAccountForm(in, kChange), changedAccount);
        QCOMPARE(admin::accounts::checkAccountForm(in, kOwn), ownAccount);
    }

    // Type index i maps to role i+1 both ways: 0 to "1", 1 to "2", 2 to "3". An index outside 0..2
    // gives an empty role. An unknown role, an empty role or " 1" gives -1, so the role text is
    // not trimmed.
    void typeListAndRoles()
    {
        QCOMPARE(admin::accounts::accountTypeNames(),
                 QStringList({QStringLiteral("学校用户"), QStringLiteral("裁判用户"), QStringLiteral("超级用户")}));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(admin::accounts::roleForTypeIndex(i), QString::number(i + 1));
            QCOMPARE(admin::accounts::typeIndexForRole(QString::number(i + 1)), i);
        }
        QCOMPARE(admin::accounts::roleForTypeIndex(-1), QString());
        QCOMPARE(admin::accounts::roleForTypeIndex(3), QString());
        QCOMPARE(admin::accounts::typeIndexForRole(QStringLiteral("4")), -1);
        QCOMPARE(admin::accounts::typeIndexForRole(QString()), -1);
        QCOMPARE(admin::accounts::typeIndexForRole(QStringLiteral(" 1")), -1);
    }

    // The direction starts ascending and flips on every click, whether or not the column sorts.
    // Traced: click 4 gives descending, click 4 gives ascending, click 1 (nullopt) gives
    // descending, click 4 gives ascending. Columns 4, 5, 12 and 13 map to Name, Unit, Applied and
    // LastLogin; columns 0 and 1 give nullopt.
    void headerSortFlipsOnEveryClick()
    {
        admin::accounts::UnitAccountSort sort;
        QVERIFY(!sort.descending());
        // Name twice: descending, then ascending.
        QCOMPARE(sort.headerClicked(4), admin::accounts::UnitAccountOrder::Name);
        QVERIFY(sort.descending());
        QCOMPARE(sort.headerClicked(4), admin::accounts::UnitAccountOrder::Name);
        QVERIFY(!sort.descending());
        // A column that does not sort still flips the direction.
        QCOMPARE(sort.headerClicked(1), std::nullopt);
        QVERIFY(sort.descending());
        QCOMPARE(sort.headerClicked(4), admin::accounts::UnitAccountOrder::Name);
        QVERIFY(!sort.descending());
        QCOMPARE(sort.headerClicked(5), admin::accounts::UnitAccountOrder::Unit);
        QCOMPARE(sort.headerClicked(12), admin::accounts::UnitAccountOrder::Applied);
        QCOMPARE(sort.headerClicked(13), admin::accounts::UnitAccountOrder::LastLogin);
        QCOMPARE(sort.headerClicked(0), std::nullopt);
    }

    // Default is asked for without a direction and yields a fixed clause: sfsh first, then sqrq
    // descending. The other orders name their column and add asc or desc from the flag.
    void orderClauses()
    {
        using O = admin::accounts::UnitAccountOrder;
        QCOMPARE(admin::accounts::orderClause(O::Default), QStringLiteral(" order by sfsh,sqrq desc"));
        QCOMPARE(admin::accounts::orderClause(O::Name, true), QStringLiteral(" order by xm desc"));
        QCOMPARE(admin::accounts::orderClause(O::Unit, false), QStringLiteral(" order by gzdw asc"));
        QCOMPARE(admin::accounts::orderClause(O::Applied, true), QStringLiteral(" order by sqrq desc"));
        QCOMPARE(admin::accounts::orderClause(O::LastLogin, false), QStringLiteral(" order by dlrq asc"));
    }

    void searchTextIsBoundAndEscaped()
    {
        const admin::accounts::AccountFilter all = admin::accounts::allAccounts();
        QCOMPARE(all.condition, QStringLiteral(" 1=1 "));
        QVERIFY(all.values.isEmpty());
        const admin::accounts::AccountFilter f = admin::accounts::unitContaining(QStringLiteral("50%_\\'"));
        QVERIFY(!f.condition.contains(QStringLiteral("50")));
        QCOMPARE(f.values, QVariantList{QStringLiteral("%50\\%\\_\\\\'%")});
    }

    // A limit of the settings: a decimal part is dropped, and
    // a text that is no number is refused (-1) rather than stored as 0.
    void wholeNumbers_data()
    {
        // Surrounding blanks are trimmed, but a negative number, trailing text, a group separator,
        // a decimal comma, an empty text and a value too large for an int are all refused.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::newRow("whole") << "30" << 30;
        QTest::newRow("fraction dropped") << "12.8" << 12;
        QTest::newRow("blanks") << " 7 " << 7;
        QTest::newRow("negative") << "-3.7" << -1;
        QTest::newRow("no number") << "abc" << -1;
        QTest::newRow("number then text") << "12人" << -1;
        QTest::newRow("empty") << "" << -1;
        QTest::newRow("group separator") << "1,000" << -1;
        QTest::newRow("decimal comma") << "1,5" << -1;
        QTest::newRow("too large") << "99999999999" << -1;
    }
    void wholeNumbers()
    {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        // value_or(-1) turns a refusal into -1 so that one int column can hold both outcomes. No
        // row expects a stored -1.
        QCOMPARE(admin::settingsrow::wholeNumberFromText(typed).value_or(-1), stored);
    }

    // The count is placed inside the prompt even when it is 0, and the unit-accounts caption puts
    // its count on a second line in full-width parentheses. The clean-up lists five targets. The
    // unit-accounts target deletes only rows with yhlx='1', and the items target is table
    // zvk_mxxm.
    void cleanupTexts()
    {
        QCOMPARE(admin::cleanup::passwordPrompt(0), QStringLiteral("数据库中有0条记录，要删除请输入您的登录密码！"));
        QCOMPARE(admin::cleanup::passwordPrompt(57), QStringLiteral("数据库中有57条记录，要删除请输入您的登录密码！"));
        QCOMPARE(admin::cleanup::unitAccountsCaption(3), QStringLiteral("清空用户信息\n（3）"));
        QCOMPARE(admin::cleanup::targets().size(), 5);
        QCOMPARE(admin::cleanup::info(admin::cleanup::Target::UnitAccounts).condition,
                 QStringLiteral(" where yhlx='1'"));
        QCOMPARE(admin::cleanup::info(admin::cleanup::Target::Items).table, QStringLiteral("zvk_mxxm"));
    }

    void cleanupPasswordRule()
    {
        // The stored value is made by the same hashPassword that login passwords use.
        const QString hash = db::passwords::hashPassword(QStringLiteral("登录密码1"));
        QVERIFY(admin::cleanup::confirmsLoginPassword(hash, QStringLiteral("登录密码1")));
        QVERIFY(!admin::cleanup::confirmsLoginPassword(hash, QStringLiteral("登录密码2")));
        // An empty typed password never confirms a hashed one.
        QVERIFY(!admin::cleanup::confirmsLoginPassword(hash, QString()));
        // The hash itself typed in is not the password.
        QVERIFY(!admin::cleanup::confirmsLoginPassword(hash, hash));
        // An older database keeps clear passwords.
        QVERIFY(admin::cleanup::confirmsLoginPassword(QStringLiteral("old"), QStringLiteral("old")));
        // A stored value that is not a hash is compared as plain text, so a prefix such as "ol"
        // fails.
        QVERIFY(!admin::cleanup::confirmsLoginPassword(QStringLiteral("old"), QStringLiteral("ol")));
        // Empty stored and empty typed is refused, so a blank stored password cannot be confirmed
        // by typing nothing.
        QVERIFY(!admin::cleanup::confirmsLoginPassword(QString(), QString()));
    }
};

// No QApplication is created here, matching the file's claim that it runs without a window.
QTEST_GUILESS_MAIN(AccountLogicTest)
#include "account_logic_test.moc"

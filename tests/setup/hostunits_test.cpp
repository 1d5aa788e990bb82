// Host units: the link to an account, the form and its checks, deleting, and
// the grid of registration forms held at a unit.
#include "app/Session.h"
#include "db/Codes.h"
#include "setup/HostUnitEntrants.h"
#include "setup/HostUnitLink.h"
#include "setup/HostUnitRecords.h"
#include "setup/HostUnitsPage.h"
#include "support/TestDatabase.h"
#include "support/Typing.h"
#include "ui/CellGrid.h"
#include "ui/Dialogs.h"
#include "ui/GbkLineEdit.h"
#include "ui/ReportList.h"

#include <QComboBox>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>
#include <memory>

using setup::HostUnitsPage;

namespace {
// The refusal shown when the chosen account link is held by another unit.
const QString kLinkTaken = QStringLiteral("该校已关联到其它定点单位帐户,无法关联到该校！");
// Link texts take the form of work unit|account name, as accountLinkText builds them in linkText.
// Each of the three matches one audited unit account added in init.
const QString kLinkA = QStringLiteral("第一中学|yz1");
const QString kLinkB = QStringLiteral("第二中学|ez2");
const QString kLinkC = QStringLiteral("实验小学|sx3");

// This file seeds and checks through the same login connection the page itself uses, not through a
// separate root connection.
db::Connection* conn() { return app::loginConnection(); }

// Fails the test with the server's message and the statement when the statement errors.
void exec(const QString& sql, const QVariantList& values = {})
{
    db::SqlStatus st = conn()->exec(sql, values);
    QVERIFY2(st.ok, qPrintable(st.error.message + QStringLiteral(" in ") + sql));
}

// Writes a unit straight to zvk_dddw with fixed contact fields. The link goes into user2 as a
// QVariant, so a test can store NULL, an empty string or any text.
void insertUnit(const QString& name, const QVariant& link, const QString& address = QStringLiteral("旧地址"))
{
    exec(QStringLiteral("insert into zvk_dddw (dwmc, dwdz, szqy, xxfz, xxdh, jsfz, jsdh, xxjj, user2) "
                        "values (?, ?, '市区', '张三', '111', '李四', '222', '简介', ?)"),
         {name, address, link});
}

// Returns column 0 of the query's first row as text.
QString scalar(const QString& sql, const QVariantList& values = {})
{
    db::ResultSet r = conn()->query(sql, values);
    return r.readText(0);
}

// Converts the scalar text to int; count(*) queries rely on this.
int count(const QString& sql, const QVariantList& values = {}) { return scalar(sql, values).toInt(); }
}  // namespace

class HostUnitsTest : public QObject {
    Q_OBJECT

    app::ClientConfiguration config_;
    std::unique_ptr<HostUnitsPage> page_;

    // Finds a child of the current page by its UTF-8 object name.
    template <typename T>
    T* child(const char* name)
    {
        return testui::findNamed<T>(page_.get(), QString::fromUtf8(name));
    }
    // The page's text fields are GbkLineEdit widgets, so the text boxes are reached through this
    // accessor.
    ui::GbkLineEdit* edit(const char* name) { return child<ui::GbkLineEdit>(name); }
    QComboBox* regionCombo() { return child<QComboBox>("区域_组合框1"); }
    QComboBox* accountCombo() { return child<QComboBox>("定点单位关联_组合框2"); }
    QListWidget* unitList() { return child<QListWidget>("列表框1"); }
    ui::ReportList* categoryList() { return child<ui::ReportList>("定点单位_模型类别_超级列表框4"); }
    ui::CellGrid* grid() { return child<ui::CellGrid>("高级表格3"); }
    void click(const char* name) { child<QPushButton>(name)->click(); }

    // Fills every field needed for an add. The name is set directly, while the address is typed
    // key by key through typeText.
    void fillForm(const QString& name, const QString& link)
    {
        edit("单位名称_编辑框1")->setText(name);
        testui::typeText(edit("单位地址_编辑框3"), QStringLiteral("人民路1号"));
        regionCombo()->setCurrentIndex(regionCombo()->findText(QStringLiteral("郊区")));
        edit("学校负责_编辑框4")->setText(QStringLiteral("王校长"));
        edit("学校电话_编辑框5")->setText(QStringLiteral("0571-1234"));
        edit("竞赛负责_编辑框6")->setText(QStringLiteral("赵老师"));
        edit("竞赛电话_编辑框7")->setText(QStringLiteral("139000"));
        child<QPlainTextEdit>("学校简介_编辑框8")->setPlainText(QStringLiteral("乘1路公交"));
        // A null link leaves the account combo at index -1 with nothing chosen. Otherwise findText
        // picks the exact text, and the QCOMPARE below fails if that text is not offered.
        accountCombo()->setCurrentIndex(link.isNull() ? -1 : accountCombo()->findText(link));
        if (!link.isNull())
            QCOMPARE(accountCombo()->currentText(), link);
    }

    // Requires exactly one exact match. Making it the current item is what loads the unit into the
    // form in the tests below.
    void selectUnit(const QString& name)
    {
        const auto found = unitList()->findItems(name, Qt::MatchExactly);
        QCOMPARE(found.size(), 1);
        unitList()->setCurrentItem(found.first());
    }

    // Fails if the link is not offered, since findText would then give -1 and the current text
    // would not match.
    void chooseLink(const QString& link)
    {
        accountCombo()->setCurrentIndex(accountCombo()->findText(link));
        QCOMPARE(accountCombo()->currentText(), link);
    }

    // Reads user2 of the named unit as text.
    QString storedLink(const QString& unit)
    {
        return scalar(QStringLiteral("select user2 from zvk_dddw where dwmc=?"), {unit});
    }

private slots:
    void initTestCase()
    {
        config_ = testdb::freshDatabase();
        testdb::openLoginConnection(config_);
    }

    // Adds two regions and five accounts: three audited unit accounts, one unaudited unit account
    // (wait4) and one judge account (judge5). Only the three audited unit accounts are offered as
    // links.
    void init()
    {
        testdb::resetTables(config_);
        testdb::setLoggedIn(QStringLiteral("admin"), db::UserRole::Super);
        for (const QString& region : {QStringLiteral("市区"), QStringLiteral("郊区")})
            exec(QStringLiteral("insert into zvk_qyb (qymc) values (?)"), {region});
        testdb::addAccount(conn(), QStringLiteral("yz1"), QStringLiteral("pw-1"), db::UserRole::Unit, true,
                           QStringLiteral("第一中学"));
        testdb::addAccount(conn(), QStringLiteral("ez2"), QStringLiteral("pw-2"), db::UserRole::Unit, true,
                           QStringLiteral("第二中学"));
        testdb::addAccount(conn(), QStringLiteral("sx3"), QStringLiteral("pw-3"), db::UserRole::Unit, true,
                           QStringLiteral("实验小学"));
        testdb::addAccount(conn(), QStringLiteral("wait4"), QStringLiteral("pw-4"), db::UserRole::Unit, false,
                           QStringLiteral("待审学校"));
        testdb::addAccount(conn(), QStringLiteral("judge5"), QStringLiteral("pw-5"), db::UserRole::Judge, true,
                           QStringLiteral("裁判单位"));
        page_ = std::make_unique<HostUnitsPage>();
    }

    void cleanup() { page_.reset(); }

    // ------------------------------------------------------------ plain rules

    void linkText()
    {
        QCOMPARE(setup::hostunits::accountLinkText(QStringLiteral("第一中学"), QStringLiteral("yz1")), kLinkA);
        // An empty string and 无 both count as no account.
        QVERIFY(setup::hostunits::linksNoAccount(QString()));
        QVERIFY(setup::hostunits::linksNoAccount(QStringLiteral("无")));
        QVERIFY(!setup::hostunits::linksNoAccount(kLinkA));
    }

    // otherHolders is the number of other units whose link equals newLink.
    void linkAllowed_data()
    {
        QTest::addColumn<QString>("newLink");
        QTest::addColumn<QString>("currentLink");
        QTest::addColumn<int>("otherHolders");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("free link") << kLinkA << QString() << 0 << true;
        QTest::newRow("held by another") << kLinkA << QString() << 1 << false;
        QTest::newRow("held by another, unit has another") << kLinkA << kLinkB << 1 << false;
        // A unit may keep a link it already has, even when another unit shares it.
        QTest::newRow("own link shared with another") << kLinkA << kLinkA << 1 << true;
        // Choosing no account is allowed however many other units also have none, and so is
        // leaving the link empty.
        QTest::newRow("none while others have none") << QStringLiteral("无") << kLinkA << 3 << true;
        QTest::newRow("empty while others have empty") << QString() << kLinkA << 3 << true;
    }
    void linkAllowed()
    {
        QFETCH(QString, newLink);
        QFETCH(QString, currentLink);
        QFETCH(int, otherHolders);
        QFETCH(bool, allowed);
        QCOMPARE(setup::hostunits::linkAllowed(newLink, currentLink, otherHolders), allowed);
    }

    // emptyField picks which field the test clears; forAdd and forModify give the expected results
    // of the two checks.
    void formCompleteness_data()
    {
        QTest::addColumn<int>("emptyField");
        QTest::addColumn<bool>("forAdd");
        QTest::addColumn<bool>("forModify");
        // 0 name, 1 address, 2 region, 3 unit head, 4 unit phone, 5 competition
        // head, 6 competition phone, 7 profile, -1 nothing empty
        QTest::newRow("all filled") << -1 << true << true;
        QTest::newRow("no name") << 0 << false << false;
        QTest::newRow("blank address") << 1 << false << false;
        QTest::newRow("no region") << 2 << false << false;
        QTest::newRow("no unit head") << 3 << false << false;
        QTest::newRow("no unit phone") << 4 << false << false;
        QTest::newRow("no competition head") << 5 << false << false;
        QTest::newRow("no competition phone") << 6 << false << false;
        // The profile is the only optional field, and only when adding.
        QTest::newRow("no profile") << 7 << true << false;
    }
    void formCompleteness()
    {
        QFETCH(int, emptyField);
        QFETCH(bool, forAdd);
        QFETCH(bool, forModify);
        // A record with every field filled and std::nullopt in the last member.
        setup::hostunits::HostUnitRecord r{QStringLiteral("一中"), QStringLiteral("路"), QStringLiteral("市区"),
                                           QStringLiteral("甲"), QStringLiteral("1"), QStringLiteral("乙"),
                                           QStringLiteral("2"), QStringLiteral("简介"), std::nullopt};
        // Indexed by emptyField, in the order the data comment gives.
        QString* fields[] = {&r.name, &r.address, &r.region, &r.unitHead, &r.unitPhone,
                             &r.competitionHead, &r.competitionPhone, &r.profile};
        if (emptyField >= 0)
            *fields[emptyField] = emptyField == 1 ? QStringLiteral("  ") : QString();
        QCOMPARE(setup::hostunits::completeForAdd(r), forAdd);
        QCOMPARE(setup::hostunits::completeForModify(r), forModify);
    }

    // Two forms give two numbered rows plus a total row. The total in column 8 sums each form's
    // last value: 7 + 5 = 12.
    void entrantRowsAndTotal()
    {
        QList<setup::hostunits::EntrantForm> forms;
        forms << setup::hostunits::EntrantForm{QStringLiteral("一中"), 2, QStringLiteral("1"), QStringLiteral("甲"),
                                               QStringLiteral("2"), QStringLiteral("乙"), QStringLiteral("3"), 7};
        forms << setup::hostunits::EntrantForm{QStringLiteral("二中"), 3, {}, {}, {}, {}, {}, 5};
        const QList<QStringList> rows = setup::hostunits::entrantGridRows(forms);
        QCOMPARE(rows.size(), 3);
        // The first form's group 2 becomes a group name in column 2; the remaining fields are
        // copied in order.
        QCOMPARE(rows.at(0), (QStringList{QStringLiteral("1"), QStringLiteral("一中"), QStringLiteral("初中"),
                                          QStringLiteral("1"), QStringLiteral("甲"), QStringLiteral("2"),
                                          QStringLiteral("乙"), QStringLiteral("3"), QStringLiteral("7")}));
        QCOMPARE(rows.at(1).at(0), QStringLiteral("2"));
        QCOMPARE(rows.at(1).at(2), QStringLiteral("3"));  // not a group bit: the number
        QCOMPARE(rows.at(2).at(0), QStringLiteral("合计"));
        QCOMPARE(rows.at(2).at(8), QStringLiteral("12"));
        QCOMPARE(rows.at(2).at(1), QString());
        // With no forms there is still one row: the total row, with 0 and an empty column 1.
        const QList<QStringList> none = setup::hostunits::entrantGridRows({});
        QCOMPARE(none.size(), 1);
        QCOMPARE(none.at(0).at(0), QStringLiteral("合计"));
        QCOMPARE(none.at(0).at(8), QStringLiteral("0"));
    }

    // ------------------------------------------------------------ the page

    void loadFillsListsAndCombos()
    {
        // Inserted in the order 乙 then 甲, so the check below shows the list follows the database
        // order rather than insert order.
        insertUnit(QStringLiteral("乙校"), kLinkB);
        insertUnit(QStringLiteral("甲校"), kLinkA);
        page_->load();
        QCOMPARE(unitList()->count(), 2);
        QCOMPARE(unitList()->item(0)->text(), scalar(QStringLiteral("select dwmc from zvk_dddw order by dwmc")));
        QCOMPARE(regionCombo()->count(), 2);
        // No region is preset after load.
        QCOMPARE(regionCombo()->currentIndex(), -1);
        QStringList links;
        for (int i = 0; i < accountCombo()->count(); ++i)
            links << accountCombo()->itemText(i);
        // 无 comes first. The remaining entries are compared sorted because their order is not
        // asserted.
        QCOMPARE(links.first(), QStringLiteral("无"));
        links.removeFirst();
        links.sort();
        QStringList expected{kLinkA, kLinkB, kLinkC};  // audited unit accounts only
        expected.sort();
        QCOMPARE(links, expected);
        QCOMPARE(accountCombo()->currentIndex(), -1);
        QVERIFY(edit("单位名称_编辑框1")->isEnabled());
        // Before any unit or category is chosen, the grid has 9 columns and only its title row.
        QCOMPARE(grid()->gridColumns(), 9);
        QCOMPARE(grid()->gridRows(), 1);
        QCOMPARE(grid()->cellText(0, 1), QStringLiteral("参赛单位"));
        QCOMPARE(grid()->columnWidth(1), 150);
    }

    // A full add writes every form field to its column, and user2 gets the chosen link text.
    void addStoresTheUnit()
    {
        ui::DialogScript script;
        page_->load();
        fillForm(QStringLiteral("第一中学"), kLinkA);
        click("添加_按钮2");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("添加定点单位成功")});
        db::ResultSet r = conn()->query(QStringLiteral("select * from zvk_dddw where dwmc=?"), {QStringLiteral("第一中学")});
        QCOMPARE(r.rowCount(), 1);
        QCOMPARE(r.readText(QStringLiteral("dwdz")), QStringLiteral("人民路1号"));
        QCOMPARE(r.readText(QStringLiteral("szqy")), QStringLiteral("郊区"));
        QCOMPARE(r.readText(QStringLiteral("xxfz")), QStringLiteral("王校长"));
        QCOMPARE(r.readText(QStringLiteral("xxdh")), QStringLiteral("0571-1234"));
        QCOMPARE(r.readText(QStringLiteral("jsfz")), QStringLiteral("赵老师"));
        QCOMPARE(r.readText(QStringLiteral("jsdh")), QStringLiteral("139000"));
        QCOMPARE(r.readText(QStringLiteral("xxjj")), QStringLiteral("乘1路公交"));
        QCOMPARE(r.readText(QStringLiteral("user2")), kLinkA);
        QCOMPARE(unitList()->count(), 1);
        // The form keeps what was typed and the name stays editable.
        QCOMPARE(edit("单位名称_编辑框1")->text(), QStringLiteral("第一中学"));
        QVERIFY(edit("单位名称_编辑框1")->isEnabled());
        // The chosen link stays chosen after the add.
        QCOMPARE(accountCombo()->currentText(), kLinkA);
    }

    // Both no choice and choosing 无 store 无.
    void addWithoutLinkStoresNoAccount_data()
    {
        QTest::addColumn<QString>("link");
        QTest::newRow("nothing chosen") << QString();
        QTest::newRow("无 chosen") << QStringLiteral("无");
    }
    void addWithoutLinkStoresNoAccount()
    {
        QFETCH(QString, link);
        ui::DialogScript script;
        insertUnit(QStringLiteral("旧校"), QString(""));  // an empty link is no link to share
        page_->load();
        fillForm(QStringLiteral("新校"), link);
        click("添加_按钮2");
        QCOMPARE(script.lastMessage(), QStringLiteral("添加定点单位成功"));
        QCOMPARE(storedLink(QStringLiteral("新校")), QStringLiteral("无"));
    }

    void addRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("dropRegion");
        QTest::addColumn<QString>("message");
        QTest::newRow("duplicate name") << QStringLiteral("老校") << kLinkB << false
                                        << QStringLiteral("当前定点单位名称已存在，请重新输入。");
        QTest::newRow("link held by another unit") << QStringLiteral("新校") << kLinkA << false << kLinkTaken;
        // dropRegion clears the region after the form is filled, so the only gap is the region.
        QTest::newRow("no region") << QStringLiteral("新校") << kLinkB << true << QStringLiteral("请将资料填写完整！");
        QTest::newRow("no name") << QString() << kLinkB << false << QStringLiteral("请将资料填写完整！");
    }
    // Each refusal leaves the one existing unit exactly as inserted: count 1, link A and the old
    // address.
    void addRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, link);
        QFETCH(bool, dropRegion);
        QFETCH(QString, message);
        ui::DialogScript script;
        insertUnit(QStringLiteral("老校"), kLinkA);
        page_->load();
        fillForm(name, link);
        if (dropRegion)
            regionCombo()->setCurrentIndex(-1);
        click("添加_按钮2");
        QCOMPARE(script.messages(), QStringList{message});
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_dddw")), 1);
        QCOMPARE(storedLink(QStringLiteral("老校")), kLinkA);
        QCOMPARE(scalar(QStringLiteral("select dwdz from zvk_dddw")), QStringLiteral("旧地址"));
    }

    // The appended character, given as UTF-8 bytes, cannot be stored. The add fails with one
    // message whose first line is the failure text and whose remaining lines contain that
    // character; nothing is written, and the form keeps the name.
    void addWithUnstorableTextLosesNothing()
    {
        ui::DialogScript script;
        page_->load();
        fillForm(QStringLiteral("新校"), kLinkA);
        child<QPlainTextEdit>("学校简介_编辑框8")->setPlainText(QStringLiteral("路线") + QString::fromUtf8("\xF0\x9F\x9A\x8C"));
        click("添加_按钮2");
        QCOMPARE(script.messages().size(), 1);
        QCOMPARE(script.lastMessage().section('\n', 0, 0), QStringLiteral("操作失败！"));
        QVERIFY(script.lastMessage().section('\n', 1).contains(QString::fromUtf8("\xF0\x9F\x9A\x8C")));
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_dddw")), 0);
        QCOMPARE(edit("单位名称_编辑框1")->text(), QStringLiteral("新校"));
    }

    // Category B is stored with sfqy 'N', and A and C with 'Y'; after selecting the unit, only A
    // and C are listed.
    void selectingLoadsTheUnit()
    {
        insertUnit(QStringLiteral("甲校"), kLinkA, QStringLiteral("甲路"));
        exec(QStringLiteral("insert into zvk_mxlb (lbdm, lbmc, sfqy) values ('A', '航模', 'Y'), ('B', '车模', 'N'), "
                            "('C', '船模', 'Y')"));
        page_->load();
        selectUnit(QStringLiteral("甲校"));
        QCOMPARE(edit("单位名称_编辑框1")->text(), QStringLiteral("甲校"));
        // The name box is disabled while a unit read from the table is shown.
        QVERIFY(!edit("单位名称_编辑框1")->isEnabled());
        QCOMPARE(edit("单位地址_编辑框3")->text(), QStringLiteral("甲路"));
        QCOMPARE(regionCombo()->currentText(), QStringLiteral("市区"));
        QCOMPARE(edit("竞赛电话_编辑框7")->text(), QStringLiteral("222"));
        QCOMPARE(child<QPlainTextEdit>("学校简介_编辑框8")->toPlainText(), QStringLiteral("简介"));
        QCOMPARE(accountCombo()->currentText(), kLinkA);
        // The page keeps the link it read, apart from the combo; the modify checks use this stored
        // link.
        QCOMPARE(page_->storedAccountLink(), kLinkA);
        // Only enabled categories, and no grid until one is chosen.
        QCOMPARE(categoryList()->rowCount(), 2);
        QStringList codes{categoryList()->text(0, 0), categoryList()->text(1, 0)};
        codes.sort();
        QCOMPARE(codes, (QStringList{QStringLiteral("A"), QStringLiteral("C")}));
        // The grid has no columns until a category is chosen.
        QCOMPARE(grid()->gridColumns(), 0);

        // Clearing enables and empties the name box and drops the link choice, but the category
        // list keeps its 2 rows.
        click("清空_按钮1");
        QVERIFY(edit("单位名称_编辑框1")->isEnabled());
        QCOMPARE(edit("单位名称_编辑框1")->text(), QString());
        QCOMPARE(accountCombo()->currentIndex(), -1);
        QCOMPARE(categoryList()->rowCount(), 2);
    }

    void emptyLinkShowsAsNone_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("empty") << QVariant(QString(""));
        QTest::newRow("NULL") << QVariant();
    }
    // Whether user2 holds an empty string or NULL, the combo shows 无. Modifying without touching
    // the link succeeds although 乙校 also has 无, and stores a value linksNoAccount accepts.
    void emptyLinkShowsAsNone()
    {
        QFETCH(QVariant, stored);
        ui::DialogScript script;
        insertUnit(QStringLiteral("甲校"), stored);
        insertUnit(QStringLiteral("乙校"), QStringLiteral("无"));
        page_->load();
        selectUnit(QStringLiteral("甲校"));
        QCOMPARE(accountCombo()->currentText(), QStringLiteral("无"));
        click("修改_按钮3");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功!")});
        QVERIFY(setup::hostunits::linksNoAccount(storedLink(QStringLiteral("甲校"))));
    }

    void modifyChangesTheUnitAndItsLink()
    {
        ui::DialogScript script;
        insertUnit(QStringLiteral("甲校"), kLinkA);
        insertUnit(QStringLiteral("乙校"), kLinkB);
        page_->load();
        selectUnit(QStringLiteral("甲校"));
        edit("单位地址_编辑框3")->setText(QStringLiteral("新路"));
        chooseLink(kLinkC);
        click("修改_按钮3");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功!")});
        QCOMPARE(storedLink(QStringLiteral("甲校")), kLinkC);
        QCOMPARE(scalar(QStringLiteral("select dwdz from zvk_dddw where dwmc='甲校'")), QStringLiteral("新路"));
        // After success the remembered link becomes C, so the next modify checks against C.
        QCOMPARE(page_->storedAccountLink(), kLinkC);
        // Again without choosing the unit anew: the freed link can be taken back.
        chooseLink(kLinkA);
        click("修改_按钮3");
        QCOMPARE(script.lastMessage(), QStringLiteral("修改成功!"));
        QCOMPARE(storedLink(QStringLiteral("甲校")), kLinkA);
        // 乙校 still has B: taking A back changed only 甲校.
        QCOMPARE(storedLink(QStringLiteral("乙校")), kLinkB);
    }

    void modifyRefusesALinkHeldElsewhere()
    {
        ui::DialogScript script;
        insertUnit(QStringLiteral("甲校"), kLinkA);
        insertUnit(QStringLiteral("乙校"), kLinkB);
        page_->load();
        selectUnit(QStringLiteral("甲校"));
        edit("单位地址_编辑框3")->setText(QStringLiteral("不该写入"));
        chooseLink(kLinkB);
        click("修改_按钮3");
        QCOMPARE(script.messages(), QStringList{kLinkTaken});
        // After the refusal the combo goes back to the stored link A, and nothing was written, not
        // even the changed address.
        QCOMPARE(accountCombo()->currentText(), kLinkA);
        QCOMPARE(storedLink(QStringLiteral("甲校")), kLinkA);
        QCOMPARE(scalar(QStringLiteral("select dwdz from zvk_dddw where dwmc='甲校'")), QStringLiteral("旧地址"));
    }

    void modifyAfterClearingChecksTheTypedUnitsOwnLink()
    {
        // The link remembered from 甲校 must not let 乙校 take it; a unit
        // typed in rather than read is not modified at all.
        ui::DialogScript script;
        insertUnit(QStringLiteral("甲校"), kLinkA);
        insertUnit(QStringLiteral("乙校"), kLinkB);
        page_->load();
        selectUnit(QStringLiteral("甲校"));
        click("清空_按钮1");
        fillForm(QStringLiteral("乙校"), kLinkA);
        click("修改_按钮3");
        // Clearing drops the unit that was read, so modify refuses with kFormNotRead before any
        // link check. 乙校 keeps B, and A is still held only by 甲校.
        QCOMPARE(script.messages(), QStringList{ui::kFormNotRead});
        QCOMPARE(storedLink(QStringLiteral("乙校")), kLinkB);
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_dddw where user2=?"), {kLinkA}), 1);
    }

    void modifyKeepsASharedLinkItAlreadyHas()
    {
        ui::DialogScript script;
        insertUnit(QStringLiteral("甲校"), kLinkA);
        insertUnit(QStringLiteral("乙校"), kLinkA);  // shared from older data
        page_->load();
        selectUnit(QStringLiteral("乙校"));
        edit("学校电话_编辑框5")->setText(QStringLiteral("888"));
        click("修改_按钮3");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功!")});
        // Link A is shared by both units before the change, and modifying 乙校's phone still
        // succeeds.
        QCOMPARE(scalar(QStringLiteral("select xxdh from zvk_dddw where dwmc='乙校'")), QStringLiteral("888"));
    }

    void modifyKeepsALinkThatIsNoLongerOffered()
    {
        // The account changed its work unit: the old text is not offered, and
        // an unrelated change must not drop it.
        ui::DialogScript script;
        const QString oldLink = QStringLiteral("旧名中学|yz1");
        insertUnit(QStringLiteral("甲校"), oldLink);
        page_->load();
        selectUnit(QStringLiteral("甲校"));
        // The stored text is not offered in the combo, so nothing is selected; the modify still
        // keeps the stored link.
        QCOMPARE(accountCombo()->currentIndex(), -1);
        edit("竞赛负责_编辑框6")->setText(QStringLiteral("钱老师"));
        click("修改_按钮3");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("修改成功!")});
        QCOMPARE(storedLink(QStringLiteral("甲校")), oldLink);
        QCOMPARE(scalar(QStringLiteral("select jsfz from zvk_dddw where dwmc='甲校'")), QStringLiteral("钱老师"));
    }

    void modifyFailures()
    {
        ui::DialogScript script;
        insertUnit(QStringLiteral("甲校"), kLinkA);
        page_->load();
        selectUnit(QStringLiteral("甲校"));
        child<QPlainTextEdit>("学校简介_编辑框8")->clear();
        click("修改_按钮3");
        // Modify refuses an empty profile with its own message, which differs from the add's.
        QCOMPARE(script.lastMessage(), QStringLiteral("各项目必须填写!"));
        child<QPlainTextEdit>("学校简介_编辑框8")->setPlainText(QStringLiteral("简介"));
        // Another client removed the unit meanwhile: no success is claimed,
        // and the page lists the units anew.
        exec(QStringLiteral("delete from zvk_dddw"));
        click("修改_按钮3");
        // Modify reports kChangedByAnotherUser rather than success when the unit is gone. The list
        // is then reloaded empty and the form cleared.
        QCOMPARE(script.lastMessage(), ui::kChangedByAnotherUser);
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_dddw")), 0);
        QCOMPARE(unitList()->count(), 0);
        QCOMPARE(edit("单位名称_编辑框1")->text(), QString());
    }

    void deleteAsksFirstAndRemovesOnlyTheUnit()
    {
        ui::DialogScript script;
        insertUnit(QStringLiteral("甲校"), kLinkA);
        insertUnit(QStringLiteral("乙校"), kLinkB);
        exec(QStringLiteral("insert into zvk_mxjsdw (mxlb, dddw, qzcs) values ('A', '甲校', 'Y')"));
        exec(QStringLiteral("insert into zvk_bmxxb (yhm, mxlb, xx, zb, dddw, csrs) values ('ez2', 'A', '第二中学', 1, '甲校', 3)"));
        page_->load();
        selectUnit(QStringLiteral("甲校"));

        // Answering no: the question is asked, nothing is deleted and no message is shown.
        script.answerConfirm(false);
        click("删除_按钮4");
        QCOMPARE(script.questions(), QStringList{QStringLiteral("是否真的将‘甲校’删除吗？")});
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_dddw")), 2);
        QVERIFY(script.messages().isEmpty());

        // Answering yes deletes only the unit. The list then holds 乙校 and the form is emptied and
        // editable.
        script.answerConfirm(true);
        click("删除_按钮4");
        QCOMPARE(script.messages(), QStringList{QStringLiteral("删除成功")});
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_dddw")), 1);
        QCOMPARE(unitList()->count(), 1);
        QCOMPARE(unitList()->item(0)->text(), QStringLiteral("乙校"));
        QVERIFY(edit("单位名称_编辑框1")->isEnabled());
        QCOMPARE(edit("单位名称_编辑框1")->text(), QString());
        // Venues and forms naming it stay.
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_mxjsdw where dddw='甲校'")), 1);
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_bmxxb where dddw='甲校'")), 1);

        // Nothing selected: nothing asked.
        script.clear();
        // After the delete no unit is selected, so no question is asked.
        click("删除_按钮4");
        QVERIFY(script.questions().isEmpty());
    }

    // The session is switched to a unit account after load. The add, the modify and the confirmed
    // delete are each refused with the same message, three in all, and the table is unchanged.
    void onlySuperUsersWrite()
    {
        ui::DialogScript script;
        insertUnit(QStringLiteral("甲校"), kLinkA);
        page_->load();
        testdb::setLoggedIn(QStringLiteral("yz1"), db::UserRole::Unit, QStringLiteral("第一中学"));
        fillForm(QStringLiteral("新校"), kLinkB);
        click("添加_按钮2");
        selectUnit(QStringLiteral("甲校"));
        edit("单位地址_编辑框3")->setText(QStringLiteral("不该写入"));
        click("修改_按钮3");
        script.answerConfirm(true);
        click("删除_按钮4");
        QCOMPARE(script.messages().size(), 3);
        for (const QString& m : script.messages())
            QCOMPARE(m, QStringLiteral("只有超级用户才能进行此操作！"));
        QCOMPARE(count(QStringLiteral("select count(*) from zvk_dddw")), 1);
        QCOMPARE(scalar(QStringLiteral("select dwdz from zvk_dddw")), QStringLiteral("旧地址"));
    }

    void gridListsTheFormsHeldAtTheUnit()
    {
        insertUnit(QStringLiteral("甲校"), kLinkA);
        insertUnit(QStringLiteral("乙校"), kLinkB);
        exec(QStringLiteral("insert into zvk_mxlb (lbdm, lbmc, sfqy) values ('A', '航模', 'Y'), ('C', '船模', 'Y')"));
        const QString form = QStringLiteral(
            "insert into zvk_bmxxb (yhm, mxlb, xx, zb, lxdh, ldxm, lddh, jlxm, jldh, dddw, csrs) "
            "values (?, ?, ?, ?, '电话', '领队', '领队电话', '教练', '教练电话', ?, ?)");
        // Two 甲校 forms in category A, with groups 4 and 1 and counts 6 and 9. A 乙校 form in A and a
        // 甲校 form in C must not appear in A's grid.
        exec(form, {QStringLiteral("u1"), QStringLiteral("A"), QStringLiteral("高中校"), 4, QStringLiteral("甲校"), 6});
        exec(form, {QStringLiteral("u2"), QStringLiteral("A"), QStringLiteral("小学校"), 1, QStringLiteral("甲校"), 9});
        exec(form, {QStringLiteral("u3"), QStringLiteral("A"), QStringLiteral("别处校"), 1, QStringLiteral("乙校"), 50});
        exec(form, {QStringLiteral("u1"), QStringLiteral("C"), QStringLiteral("高中校"), 4, QStringLiteral("甲校"), 70});
        page_->load();
        selectUnit(QStringLiteral("甲校"));
        // The category list order is not assumed; the row for A is found by its code.
        const int rowA = categoryList()->text(0, 0) == QStringLiteral("A") ? 0 : 1;
        categoryList()->selectRow(rowA);

        QCOMPARE(grid()->gridColumns(), 9);
        QCOMPARE(grid()->gridRows(), 4);  // title, two forms, total
        QCOMPARE(grid()->cellText(1, 0), QStringLiteral("1"));
        QCOMPARE(grid()->cellText(1, 1), QStringLiteral("小学校"));  // ordered by group
        QCOMPARE(grid()->cellText(1, 2), QStringLiteral("小学"));
        QCOMPARE(grid()->cellText(1, 3), QStringLiteral("电话"));
        QCOMPARE(grid()->cellText(1, 7), QStringLiteral("教练电话"));
        // The last column is the count (csrs): 9 for the group 1 form.
        QCOMPARE(grid()->cellText(1, 8), QStringLiteral("9"));
        QCOMPARE(grid()->cellText(2, 1), QStringLiteral("高中校"));
        QCOMPARE(grid()->cellText(2, 2), QStringLiteral("高中"));
        QCOMPARE(grid()->cellText(3, 0), QStringLiteral("合计"));
        // The total is the sum of both counts: 6 + 9 = 15.
        QCOMPARE(grid()->cellText(3, 8), QStringLiteral("15"));
        // Data cells are locked against editing.
        QVERIFY(grid()->isCellLocked(1, 1));

        // A category without forms at the unit: the total row with 0.
        exec(QStringLiteral("delete from zvk_bmxxb where mxlb='C'"));
        // The C form was deleted before C is chosen, so only the total row with 0 follows the
        // title.
        categoryList()->selectRow(1 - rowA);
        QCOMPARE(grid()->gridRows(), 2);
        QCOMPARE(grid()->cellText(1, 0), QStringLiteral("合计"));
        QCOMPARE(grid()->cellText(1, 8), QStringLiteral("0"));

        // After a delete no unit is selected: only the title row.
        ui::DialogScript script;
        script.answerConfirm(true);
        click("删除_按钮4");
        // With no unit selected after the delete, choosing A shows only the title row, still with
        // 9 columns.
        categoryList()->selectRow(rowA);
        QCOMPARE(grid()->gridRows(), 1);
        QCOMPARE(grid()->gridColumns(), 9);
    }
};

// Builds a QApplication-based main that runs every private slot of HostUnitsTest.
QTEST_MAIN(HostUnitsTest)
#include "hostunits_test.moc"

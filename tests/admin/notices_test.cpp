// Notices: the text layout, the two page lists, and publishing, modifying
// and deleting through the admin page and its dialog.
#include "admin/CheckedWrite.h"
#include "admin/NoticeAdminPage.h"
#include "admin/NoticeBoardPage.h"
#include "admin/NoticeEditDialog.h"
#include "admin/NoticeLayout.h"
#include "admin/NoticeStore.h"
#include "app/Session.h"
#include "db/Codes.h"
#include "db/DateText.h"
#include "support/TestDatabase.h"
#include "support/Typing.h"
#include "ui/Dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <functional>
#include <latch>
#include <mutex>
#include <thread>

using admin::NoticeAdminPage;
using admin::NoticeBoardPage;
using admin::NoticeEditDialog;

namespace {
// Runs act on the modal window that opens next, then closes it.
void whenModalOpens(std::function<void(QWidget*)> act)
{
    // Same pattern as the single shot above: it runs inside the modal window's own loop when set
    // up just before the click that opens it.
    QTimer::singleShot(0, [act] {
        QWidget* modal = QApplication::activeModalWidget();
        act(modal);
        if (modal)
            modal->close();
    });
}

// Fills the three boxes of a notice edit dialog: title, body and closing line.
void fillDialog(QWidget* dialog, const QString& title, const QString& body, const QString& closing)
{
    auto* titleBox = dialog->findChild<QLineEdit*>(QStringLiteral("编辑框1"));
    auto* bodyBox = dialog->findChild<QPlainTextEdit*>(QStringLiteral("编辑框2"));
    auto* closingBox = dialog->findChild<QLineEdit*>(QStringLiteral("编辑框3"));
    // Cleared first, so a fill replaces whatever the dialog loaded or was given before.
    titleBox->clear();
    bodyBox->clear();
    closingBox->clear();
    testui::typeText(titleBox, title);
    // The body is set in one go, so its line breaks arrive unchanged.
    bodyBox->setPlainText(body);
    testui::typeText(closingBox, closing);
}

// The submit button, in publish and modify mode alike.
void pressSubmit(QWidget* dialog) { dialog->findChild<QPushButton*>(QStringLiteral("按钮1"))->click(); }

QString blanks(int n) { return QString(n, QLatin1Char(' ')); }
}  // namespace

class NoticesTest : public QObject {
    Q_OBJECT
    app::ClientConfiguration config_;
    db::ConnectionPtr root_;

    // Inserts a shown notice (zt Y) directly through root, outside the notice store.
    void addNotice(int xh, const QString& title, const QString& body = QStringLiteral("正文"),
                   const QString& closing = QStringLiteral("协会"))
    {
        QVERIFY(root_->exec(QStringLiteral("insert into zvk_xxb (xh,bt,nr,sq,zt) values (?,?,?,?,'Y')"),
                            {xh, title, body, closing})
                    .ok);
    }
    // One line per stored notice, "xh|bt|nr|sq|zt", in number order, so a test compares the whole
    // table at once.
    QStringList storedNotices()
    {
        db::ResultSet r = root_->query(QStringLiteral("select xh,bt,nr,sq,zt from zvk_xxb order by xh"));
        QStringList rows;
        for (int i = 0; i < r.rowCount(); ++i) {
            r.seekRow(i);
            rows << QStringList{r.readText("xh"), r.readText("bt"), r.readText("nr"), r.readText("sq"), r.readText("zt")}
                        .join('|');
        }
        return rows;
    }
    static QStringList entries(QListWidget* list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }

private slots:
    void initTestCase()
    {
        config_ = testdb::freshDatabase();
        root_ = testdb::rootConnection(config_.databaseName);
    }
    void init()
    {
        app::resetSessionState();
        testdb::resetTables(config_);
        testdb::openLoginConnection(config_);
        // Every test starts logged in as a super user unless it changes that itself.
        testdb::setLoggedIn(QStringLiteral("boss"), db::UserRole::Super);
    }

    void pageLayout_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("title");
        QTest::addColumn<int>("titleBlanks");
        QTest::addColumn<int>("closingBlanks");
        // Width 840 gives 102 cells; ten Chinese characters take 20 cells, so (102 − 20) / 2 = 41
        // blanks.
        QTest::newRow("board, 10 Chinese characters") << 840 << "一二三四五六七八九十" << 41 << 87;
        // Width 824 gives 100 cells: (100 − 20) / 2 = 40.
        QTest::newRow("admin, 10 Chinese characters") << 824 << "一二三四五六七八九十" << 40 << 85;
        // Seven wide characters and one digit make 15 cells: (102 − 15) / 2 = 43.5, rounded down
        // to 43.
        QTest::newRow("board, 7 characters and a digit") << 840 << "一二三四五六七8" << 43 << 87;
        QTest::newRow("board, empty title") << 840 << "" << 51 << 87;
        // A title as wide as the box or wider gets no blanks.
        QTest::newRow("title wider than the box") << 840 << QString(60, QChar(0x4e2d)) << 0 << 87;
        QTest::newRow("title as wide as the box") << 840 << QString(51, QChar(0x4e2d)) << 0 << 87;
        // Width 100 gives 12 cells: "a" gets (12 − 1) / 2 = 5 blanks; the closing blanks, box
        // cells minus 15 in the other rows (87, 85), drop to zero here.
        QTest::newRow("tiny box") << 100 << "a" << 5 << 0;
    }
    void pageLayout()
    {
        QFETCH(int, width);
        QFETCH(QString, title);
        QFETCH(int, titleBlanks);
        QFETCH(int, closingBlanks);
        const admin::notices::NoticeText n{title, QStringLiteral("第一行\n第二行"), QStringLiteral("2026年1月5日")};
        // Title line, the body unchanged, then the closing line pushed right.
        QCOMPARE(admin::notices::layOutForPage(n, width),
                 blanks(titleBlanks) + title + QStringLiteral("\n第一行\n第二行\n") + blanks(closingBlanks) +
                     QStringLiteral("2026年1月5日"));
    }

    void boxCells()
    {
        // The width is divided by 8.2 and rounded down: 840 / 8.2 = 102.4 gives 102, 824 gives
        // 100, 82 gives 10.
        QCOMPARE(admin::notices::boxCells(840), 102);
        QCOMPARE(admin::notices::boxCells(824), 100);
        QCOMPARE(admin::notices::boxCells(82), 10);
        QCOMPARE(admin::notices::boxCells(0), 0);
    }

    void readerLayout()
    {
        const admin::notices::NoticeText n{QStringLiteral("一二三四五六七八九十"), QStringLiteral("正文"), QStringLiteral("协会")};
        // Ten wide characters take 20 of the reader's 72 cells: (72 − 20) / 2 = 26; the closing
        // line gets a fixed 60 blanks.
        QCOMPARE(admin::notices::layOutForReader(n),
                 blanks(26) + n.title + QStringLiteral("\n正文\n") + blanks(60) + QStringLiteral("协会"));
        const admin::notices::NoticeText odd{QStringLiteral("abc"), QStringLiteral("b"), QStringLiteral("c")};
        // "abc" is 3 cells: (72 − 3) / 2 = 34.5, rounded down to 34.
        QVERIFY(admin::notices::layOutForReader(odd).startsWith(blanks(34) + QStringLiteral("abc")));
        const admin::notices::NoticeText wide{QString(40, QChar(0x4e2d)), QStringLiteral("b"), QStringLiteral("c")};
        // Forty wide characters are 80 cells, more than 72, so the title gets no blanks.
        QVERIFY(admin::notices::layOutForReader(wide).startsWith(wide.title));
        // Line breaks of older clients are shown as one break.
        const admin::notices::NoticeText crlf{QStringLiteral("t"), QStringLiteral("a\r\nb"), QStringLiteral("c")};
        QVERIFY(admin::notices::layOutForReader(crlf).contains(QStringLiteral("\na\nb\n")));
    }

    void listEntries()
    {
        // An entry is the number, a dot, then the title; dots inside the title stay.
        QCOMPARE(admin::notices::listEntryText(12, QStringLiteral("运动会.通知")), QStringLiteral("12.运动会.通知"));
        // The number is read up to the first dot, so dots in the title do not disturb it.
        QCOMPARE(admin::notices::numberOfListEntry(QStringLiteral("12.运动会.通知")), QStringLiteral("12"));
        // Without a dot there is no number and the result is empty.
        QCOMPARE(admin::notices::numberOfListEntry(QStringLiteral("无编号")), QString());
    }

    void boardListsAndShowsNotices()
    {
        addNotice(2, QStringLiteral("乙"));
        addNotice(12, QStringLiteral("甲"), QStringLiteral("第一行\n第二行"), QStringLiteral("2026年1月5日"));
        addNotice(3, QStringLiteral("丙"));
        NoticeBoardPage page;
        page.load();
        auto* list = page.findChild<QListWidget*>(QStringLiteral("通知_列表框1"));
        auto* box = page.findChild<QPlainTextEdit*>(QStringLiteral("通知_编辑框1"));
        // Ordered by number from the highest down: 12 comes before 3, which a text sort would not
        // give.
        QCOMPARE(entries(list), (QStringList{"12.甲", "3.丙", "2.乙"}));
        QCOMPARE(box->width(), 840);
        QVERIFY(box->isReadOnly());
        list->setCurrentRow(0);
        // The title is 2 cells: (102 − 2) / 2 = 50 blanks; the closing line gets 102 − 15 = 87.
        QCOMPARE(box->toPlainText(), blanks(50) + QStringLiteral("甲\n第一行\n第二行\n") + blanks(87) +
                                         QStringLiteral("2026年1月5日"));
        // The cursor is put at the start so the notice is shown from its top.
        QCOMPARE(box->textCursor().position(), 0);
        // Refilling leaves the shown text until another entry is chosen.
        page.load();
        QCOMPARE(list->count(), 3);
        QVERIFY(!box->toPlainText().isEmpty());
    }

    void publishingNumbersAndRefillsTheList()
    {
        ui::DialogScript script;
        NoticeAdminPage page;
        page.load();
        auto* list = page.findChild<QListWidget*>(QStringLiteral("通知管理_列表框2"));
        QCOMPARE(list->count(), 0);
        QString caption, buttonText, dateLine;
        whenModalOpens([&](QWidget* dialog) {
            QVERIFY(qobject_cast<NoticeEditDialog*>(dialog));
            caption = dialog->windowTitle();
            buttonText = dialog->findChild<QPushButton*>(QStringLiteral("按钮1"))->text();
            dateLine = dialog->findChild<QLineEdit*>(QStringLiteral("编辑框3"))->text();
            fillDialog(dialog, QStringLiteral("报名通知"), QStringLiteral("请按时报名。"), QStringLiteral("2026年3月1日"));
            pressSubmit(dialog);
            pressSubmit(dialog);  // twice without closing: two notices
        });
        page.findChild<QPushButton*>(QStringLiteral("发布新通知"))->click();
        QCOMPARE(caption, QStringLiteral("发布新通知"));
        QCOMPARE(buttonText, QStringLiteral("发布"));
        // In publish mode the closing box starts with today's date text.
        QCOMPARE(dateLine, db::dateText(QDate::currentDate()));
        QCOMPARE(script.messages(), (QStringList{"发布成功！", "发布成功！"}));
        QCOMPARE(storedNotices(), (QStringList{"1|报名通知|请按时报名。|2026年3月1日|Y",
                                               "2|报名通知|请按时报名。|2026年3月1日|Y"}));
        // Refilled after each publish, newest first.
        QCOMPARE(entries(list), (QStringList{"2.报名通知", "1.报名通知"}));
    }

    void newNumberIsOneAboveTheHighest()
    {
        addNotice(7, QStringLiteral("旧"));
        addNotice(3, QStringLiteral("更旧"));
        ui::DialogScript script;
        NoticeEditDialog dialog(NoticeEditDialog::Publish, QString());
        fillDialog(&dialog, QStringLiteral("新"), QStringLiteral("n"), QStringLiteral("s"));
        pressSubmit(&dialog);
        QCOMPARE(script.messages(), QStringList{"发布成功！"});
        // The new number is the highest plus one, 7 + 1 = 8, not the count plus one.
        QCOMPARE(storedNotices().last(), QStringLiteral("8|新|n|s|Y"));
    }

    void everyBoxIsRequired_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("closing");
        QTest::newRow("no title") << "" << "b" << "c";
        QTest::newRow("no body") << "t" << "" << "c";
        QTest::newRow("no closing line") << "t" << "b" << "";
    }
    void everyBoxIsRequired()
    {
        QFETCH(QString, title);
        QFETCH(QString, body);
        QFETCH(QString, closing);
        addNotice(1, QStringLiteral("原"));
        // Both modes check the boxes before any write.
        for (int mode : {NoticeEditDialog::Publish, NoticeEditDialog::Modify}) {
            ui::DialogScript script;
            NoticeEditDialog dialog(mode, QStringLiteral("1"));
            fillDialog(&dialog, title, body, closing);
            pressSubmit(&dialog);
            QCOMPARE(script.messages(), QStringList{"请将各项填写完整！"});
        }
        // Nothing was written in either mode.
        QCOMPARE(storedNotices(), QStringList{"1|原|正文|协会|Y"});
    }

    void clearEmptiesTheBoxes()
    {
        NoticeEditDialog dialog(NoticeEditDialog::Publish, QString());
        fillDialog(&dialog, QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("c"));
        // The second button empties all three boxes.
        dialog.findChild<QPushButton*>(QStringLiteral("按钮2"))->click();
        QVERIFY(dialog.findChild<QLineEdit*>(QStringLiteral("编辑框1"))->text().isEmpty());
        QVERIFY(dialog.findChild<QPlainTextEdit*>(QStringLiteral("编辑框2"))->toPlainText().isEmpty());
        QVERIFY(dialog.findChild<QLineEdit*>(QStringLiteral("编辑框3"))->text().isEmpty());
    }

    void modifyingKeepsTheListUntilItIsRefilled()
    {
        addNotice(1, QStringLiteral("一"));
        addNotice(2, QStringLiteral("二"), QStringLiteral("旧正文"), QStringLiteral("旧日期"));
        ui::DialogScript script;
        NoticeAdminPage page;
        page.load();
        auto* list = page.findChild<QListWidget*>(QStringLiteral("通知管理_列表框2"));
        auto* box = page.findChild<QPlainTextEdit*>(QStringLiteral("编辑框2"));
        list->setCurrentRow(0);
        // Row 0 holds the highest number, notice 2.
        QCOMPARE(page.selectedNoticeNumber(), QStringLiteral("2"));
        // The admin box has 100 cells: the title takes 2, (100 − 2) / 2 = 49 blanks; the closing
        // line gets 100 − 15 = 85.
        QCOMPARE(box->toPlainText(), blanks(49) + QStringLiteral("二\n旧正文\n") + blanks(85) + QStringLiteral("旧日期"));

        QString caption, buttonText, loadedTitle, loadedBody, loadedClosing;
        whenModalOpens([&](QWidget* dialog) {
            caption = dialog->windowTitle();
            buttonText = dialog->findChild<QPushButton*>(QStringLiteral("按钮1"))->text();
            loadedTitle = dialog->findChild<QLineEdit*>(QStringLiteral("编辑框1"))->text();
            loadedBody = dialog->findChild<QPlainTextEdit*>(QStringLiteral("编辑框2"))->toPlainText();
            loadedClosing = dialog->findChild<QLineEdit*>(QStringLiteral("编辑框3"))->text();
            fillDialog(dialog, QStringLiteral("二改"), QStringLiteral("新正文"), QStringLiteral("新日期"));
            pressSubmit(dialog);
        });
        page.findChild<QPushButton*>(QStringLiteral("修改通知"))->click();
        QCOMPARE(caption, QStringLiteral("修改通知"));
        QCOMPARE(buttonText, QStringLiteral("修改"));
        QCOMPARE(loadedTitle, QStringLiteral("二"));
        QCOMPARE(loadedBody, QStringLiteral("旧正文"));
        QCOMPARE(loadedClosing, QStringLiteral("旧日期"));
        QCOMPARE(script.messages(), QStringList{"修改通知成功!"});
        QCOMPARE(storedNotices(), (QStringList{"1|一|正文|协会|Y", "2|二改|新正文|新日期|Y"}));
        // The list is not refilled after a modification; it still shows the old title.
        QCOMPARE(entries(list), (QStringList{"2.二", "1.一"}));
        page.load();
        QCOMPARE(entries(list), (QStringList{"2.二改", "1.一"}));
        QCOMPARE(page.selectedNoticeNumber(), QStringLiteral("2"));  // kept across refills
    }

    void modifyOrDeleteWithoutSelectionAsksForOne()
    {
        addNotice(1, QStringLiteral("一"));
        ui::DialogScript script;
        NoticeAdminPage page;
        page.load();
        page.findChild<QPushButton*>(QStringLiteral("修改通知"))->click();
        page.findChild<QPushButton*>(QStringLiteral("删除通知"))->click();
        // Each button asks for a selection, and neither asks a question.
        QCOMPARE(script.messages(), (QStringList{"请选择需要修改的通知！", "请选择需要删除的通知！"}));
        QVERIFY(script.questions().isEmpty());
        QCOMPARE(storedNotices().size(), 1);
    }

    void deletingAsksFirst()
    {
        addNotice(1, QStringLiteral("一"));
        addNotice(2, QStringLiteral("二"));
        ui::DialogScript script;
        NoticeAdminPage page;
        page.load();
        auto* list = page.findChild<QListWidget*>(QStringLiteral("通知管理_列表框2"));
        auto* box = page.findChild<QPlainTextEdit*>(QStringLiteral("编辑框2"));
        list->setCurrentRow(0);

        // Declined first: nothing is deleted and the list stays as it was.
        script.answerConfirm(false);
        page.findChild<QPushButton*>(QStringLiteral("删除通知"))->click();
        // The question quotes the list entry as shown.
        QCOMPARE(script.questions(), QStringList{"是否要删除‘2.二’吗？"});
        QCOMPARE(storedNotices().size(), 2);
        QCOMPARE(list->count(), 2);

        script.answerConfirm(true);
        page.findChild<QPushButton*>(QStringLiteral("删除通知"))->click();
        QCOMPARE(storedNotices(), QStringList{"1|一|正文|协会|Y"});
        QCOMPARE(entries(list), QStringList{"1.一"});
        // After the delete the box is emptied, the list refilled and the selection cleared.
        QVERIFY(box->toPlainText().isEmpty());
        QVERIFY(script.messages().isEmpty());
        QVERIFY(page.selectedNoticeNumber().isEmpty());
    }

    // Another client deleted the notice: neither the dialog nor the page
    // writes anything, both say why, and the page lists what is left.
    void writesOverANoticeDeletedMeanwhileAreRefused()
    {
        addNotice(1, QStringLiteral("一"));
        ui::DialogScript script;
        NoticeAdminPage page;
        page.load();
        page.findChild<QListWidget*>(QStringLiteral("通知管理_列表框2"))->setCurrentRow(0);
        // The dialog reads the notice when it is made, before the other client deletes it.
        NoticeEditDialog dialog(NoticeEditDialog::Modify, page.selectedNoticeNumber());
        QVERIFY(root_->exec(QStringLiteral("delete from zvk_xxb")).ok);  // another client
        fillDialog(&dialog, QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("c"));
        pressSubmit(&dialog);
        QCOMPARE(script.messages(), QStringList{ui::kChangedByAnotherUser});
        // The refused modification does not bring the notice back.
        QVERIFY(storedNotices().isEmpty());

        script.answerConfirm(true);
        page.findChild<QPushButton*>(QStringLiteral("删除通知"))->click();
        // The page's delete, confirmed, is refused with the same message.
        QCOMPARE(script.messages(), (QStringList{ui::kChangedByAnotherUser, ui::kChangedByAnotherUser}));
        QVERIFY(storedNotices().isEmpty());
        // The page is refilled and now lists nothing.
        QCOMPARE(page.findChild<QListWidget*>(QStringLiteral("通知管理_列表框2"))->count(), 0);
    }

    // A deleted top number goes to the next notice published. The page chose
    // "3.三" and the dialog opened on it; meanwhile another super user
    // deleted it and published "紧急通知", which took number 3. Neither the
    // deletion (asked about "3.三") nor the dialog's save touches the new
    // notice: both say another user changed it, the page lists the notices
    // as they are and the dialog shows the notice now under number 3.
    void aNumberTakenByAnotherNoticeIsNotDeletedOrOverwritten()
    {
        addNotice(1, QStringLiteral("一"));
        addNotice(2, QStringLiteral("二"));
        addNotice(3, QStringLiteral("三"), QStringLiteral("三的正文"), QStringLiteral("三月"));
        ui::DialogScript script;
        NoticeAdminPage page;
        page.load();
        auto* list = page.findChild<QListWidget*>(QStringLiteral("通知管理_列表框2"));
        auto* box = page.findChild<QPlainTextEdit*>(QStringLiteral("编辑框2"));
        list->setCurrentRow(0);
        QCOMPARE(list->currentItem()->text(), QStringLiteral("3.三"));
        NoticeEditDialog dialog(NoticeEditDialog::Modify, page.selectedNoticeNumber());
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("编辑框1"))->text(), QStringLiteral("三"));

        // A second connection makes the other user's changes.
        db::ConnectionPtr other = db::connectDatabase(config_.connectionParams());
        QVERIFY(other);
        QVERIFY(other->exec(QStringLiteral("delete from zvk_xxb where xh=3")).ok);
        // With 3 deleted the highest number is 2, so the new notice takes 3.
        QVERIFY(admin::notices::publishNotice(other.get(), {QStringLiteral("紧急通知"), QStringLiteral("停赛"),
                                                            QStringLiteral("四月")})
                    .ok);
        const QStringList theirs{"1|一|正文|协会|Y", "2|二|正文|协会|Y", "3|紧急通知|停赛|四月|Y"};
        QCOMPARE(storedNotices(), theirs);

        fillDialog(&dialog, QStringLiteral("三（改）"), QStringLiteral("三的新正文"), QStringLiteral("三月"));
        // The dialog checks the stored notice against what it read, not only the number, so the
        // new notice under 3 is left alone.
        pressSubmit(&dialog);
        QCOMPARE(script.messages(), QStringList{ui::kChangedByAnotherUser});
        QCOMPARE(storedNotices(), theirs);
        // After the refusal the dialog reloads and shows the notice now stored under 3.
        QCOMPARE(dialog.findChild<QLineEdit*>(QStringLiteral("编辑框1"))->text(), QStringLiteral("紧急通知"));
        QCOMPARE(dialog.findChild<QPlainTextEdit*>(QStringLiteral("编辑框2"))->toPlainText(), QStringLiteral("停赛"));

        script.answerConfirm(true);
        page.findChild<QPushButton*>(QStringLiteral("删除通知"))->click();
        // The question still quotes the entry the page had chosen.
        QCOMPARE(script.questions(), QStringList{"是否要删除‘3.三’吗？"});
        QCOMPARE(script.messages(), (QStringList{ui::kChangedByAnotherUser, ui::kChangedByAnotherUser}));
        QCOMPARE(storedNotices(), theirs);
        // Refilled with the notices as they are stored.
        QCOMPARE(entries(list), (QStringList{"3.紧急通知", "2.二", "1.一"}));
        QVERIFY(box->toPlainText().isEmpty());
        QVERIFY(page.selectedNoticeNumber().isEmpty());
    }

    // The same notice changed in its body only: its number and title are
    // the same, but the edit would undo the other user's text.
    void aBodyChangedMeanwhileIsNotOverwritten()
    {
        addNotice(1, QStringLiteral("一"), QStringLiteral("旧正文"));
        ui::DialogScript script;
        // Opened on notice 1 before the other change is made.
        NoticeEditDialog dialog(NoticeEditDialog::Modify, QStringLiteral("1"));
        db::ConnectionPtr other = db::connectDatabase(config_.connectionParams());
        QVERIFY(other);
        // Only the body changes; number, title and closing line stay the same.
        QVERIFY(other->exec(QStringLiteral("update zvk_xxb set nr='改过的正文' where xh=1")).ok);
        fillDialog(&dialog, QStringLiteral("一"), QStringLiteral("我的正文"), QStringLiteral("协会"));
        pressSubmit(&dialog);
        QCOMPARE(script.messages(), QStringList{ui::kChangedByAnotherUser});
        QCOMPARE(storedNotices(), QStringList{"1|一|改过的正文|协会|Y"});
        // Saved again over what it now shows, it goes through.
        QCOMPARE(dialog.findChild<QPlainTextEdit*>(QStringLiteral("编辑框2"))->toPlainText(), QStringLiteral("改过的正文"));
        dialog.findChild<QPlainTextEdit*>(QStringLiteral("编辑框2"))->setPlainText(QStringLiteral("我的正文"));
        // The dialog's last read now matches the table, so this save is accepted.
        pressSubmit(&dialog);
        QCOMPARE(script.lastMessage(), QStringLiteral("修改通知成功!"));
        QCOMPARE(storedNotices(), QStringList{"1|一|我的正文|协会|Y"});
    }

    // The user's own changes are no other user's: saving twice in the
    // dialog, then deleting the notice from the page, all go through.
    void ownChangesThenDeleting()
    {
        addNotice(1, QStringLiteral("一"));
        ui::DialogScript script;
        NoticeAdminPage page;
        page.load();
        page.findChild<QListWidget*>(QStringLiteral("通知管理_列表框2"))->setCurrentRow(0);
        whenModalOpens([&](QWidget* dialog) {
            fillDialog(dialog, QStringLiteral("一改"), QStringLiteral("新正文"), QStringLiteral("新日期"));
            // After its own save the dialog compares against what it wrote, so the second save is
            // not taken for another user's change.
            pressSubmit(dialog);
            dialog->findChild<QPlainTextEdit*>(QStringLiteral("编辑框2"))->setPlainText(QStringLiteral("再改"));
            pressSubmit(dialog);
        });
        page.findChild<QPushButton*>(QStringLiteral("修改通知"))->click();
        QCOMPARE(script.messages(), (QStringList{"修改通知成功!", "修改通知成功!"}));
        QCOMPARE(storedNotices(), QStringList{"1|一改|再改|新日期|Y"});
        script.answerConfirm(true);
        page.findChild<QPushButton*>(QStringLiteral("删除通知"))->click();
        // The delete adds no message; the page also accepts the notice as the dialog left it.
        QCOMPARE(script.messages().size(), 2);
        QVERIFY(storedNotices().isEmpty());
    }

    // A notice whose read failed (here the table gone for a moment) is
    // neither overwritten from the empty dialog nor deleted from the page.
    void notReadIsNotWritten()
    {
        addNotice(1, QStringLiteral("一"));
        ui::DialogScript script;
        NoticeAdminPage page;
        page.load();
        // The page already lists notice 1; with the table renamed, the read on selecting it and
        // the dialog's read both fail.
        QVERIFY(root_->exec(QStringLiteral("RENAME TABLE zvk_xxb TO zvk_xxb_away")).ok);
        page.findChild<QListWidget*>(QStringLiteral("通知管理_列表框2"))->setCurrentRow(0);
        NoticeEditDialog dialog(NoticeEditDialog::Modify, page.selectedNoticeNumber());
        QVERIFY(root_->exec(QStringLiteral("RENAME TABLE zvk_xxb_away TO zvk_xxb")).ok);
        // The failed read left the dialog's boxes empty.
        QVERIFY(dialog.findChild<QLineEdit*>(QStringLiteral("编辑框1"))->text().isEmpty());
        fillDialog(&dialog, QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("c"));
        pressSubmit(&dialog);
        // Even with the table back, the dialog refuses because it never read the notice.
        QCOMPARE(script.messages(), QStringList{ui::kFormNotRead});
        script.answerConfirm(true);
        page.findChild<QPushButton*>(QStringLiteral("删除通知"))->click();
        QCOMPARE(script.messages(), (QStringList{ui::kFormNotRead, ui::kFormNotRead}));
        // The page refuses before asking for confirmation.
        QVERIFY(script.questions().isEmpty());
        QCOMPARE(storedNotices(), QStringList{"1|一|正文|协会|Y"});
    }

    void onlySuperUsersWrite()
    {
        addNotice(1, QStringLiteral("一"));
        // Switches the session to a unit user; the notice added before stays.
        testdb::setLoggedIn(QStringLiteral("u1"), db::UserRole::Unit);
        ui::DialogScript script;
        for (int mode : {NoticeEditDialog::Publish, NoticeEditDialog::Modify}) {
            NoticeEditDialog dialog(mode, QStringLiteral("1"));
            fillDialog(&dialog, QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("c"));
            pressSubmit(&dialog);
        }
        NoticeAdminPage page;
        page.load();
        page.findChild<QListWidget*>(QStringLiteral("通知管理_列表框2"))->setCurrentRow(0);
        script.answerConfirm(true);
        page.findChild<QPushButton*>(QStringLiteral("删除通知"))->click();
        const QString refused = QStringLiteral("只有超级用户才能进行此操作！");
        // Publish, modify and delete are each refused once with the same message.
        QCOMPARE(script.messages(), (QStringList{refused, refused, refused}));
        QCOMPARE(storedNotices(), QStringList{"1|一|正文|协会|Y"});
    }

    void textGbkCannotHoldIsRefusedAndKept()
    {
        ui::DialogScript script;
        NoticeEditDialog dialog(NoticeEditDialog::Publish, QString());
        // The body ends with a character the test expects GBK cannot hold.
        const QString body = QStringLiteral("奖品") + QString::fromUtf8("\xF0\x9F\x8F\x86");
        fillDialog(&dialog, QStringLiteral("t"), body, QStringLiteral("c"));
        pressSubmit(&dialog);
        QCOMPARE(script.messages().size(), 1);
        // The failure text first, then which character.
        QCOMPARE(script.lastMessage().section('\n', 0, 0), QStringLiteral("发布失败！"));
        QVERIFY(script.lastMessage().section('\n', 1).contains(QString::fromUtf8("\xF0\x9F\x8F\x86")));
        // The dialog keeps the body so the user can change it.
        QCOMPARE(dialog.findChild<QPlainTextEdit*>(QStringLiteral("编辑框2"))->toPlainText(), body);
        QVERIFY(storedNotices().isEmpty());
    }

    void lostConnectionFailsThePublication()
    {
        ui::DialogScript script;
        NoticeEditDialog dialog(NoticeEditDialog::Publish, QString());
        // The connection is dropped after the dialog was made, so the failure only shows at
        // submit.
        app::loginState().dbConnection.reset();
        fillDialog(&dialog, QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("c"));
        pressSubmit(&dialog);
        QCOMPARE(script.messages().size(), 1);
        // The failure text, then on a second line the reason.
        QCOMPARE(script.lastMessage(), QStringLiteral("发布失败！\n与数据库服务器的连接已断开，请稍后再试。"));
        QVERIFY(storedNotices().isEmpty());
    }

    // Two super users publishing at the same moment: both notices are
    // stored, under numbers of their own.
    void simultaneousPublishesBothSucceed()
    {
        // Each thread publishes 25 notices on its own connection.
        constexpr int kEach = 25;
        db::ConnectionPtr left = db::connectDatabase(config_.connectionParams());
        db::ConnectionPtr right = db::connectDatabase(config_.connectionParams());
        QVERIFY(left && right);
        std::atomic<int> failures{0};
        QString failure;
        std::mutex failureMutex;
        // Both threads wait here so their publishes overlap.
        std::latch start(2);
        auto publish = [&](db::Connection* c, const QString& who) {
            start.arrive_and_wait();
            for (int i = 0; i < kEach; ++i) {
                const db::SqlStatus st =
                    admin::notices::publishNotice(c, {who + QString::number(i), QStringLiteral("正文"), QString()});
                if (!st.ok) {
                    // Counted atomically; the text of the last failure is kept under the mutex for
                    // the test message.
                    ++failures;
                    std::lock_guard<std::mutex> lock(failureMutex);
                    failure = QString::number(st.error.code) + QLatin1Char(' ') + st.error.message;
                }
            }
        };
        std::thread a(publish, left.get(), QStringLiteral("甲"));
        std::thread b(publish, right.get(), QStringLiteral("乙"));
        a.join();
        b.join();
        QVERIFY2(failures.load() == 0, qPrintable(failure));
        db::ResultSet r = root_->query(
            QStringLiteral("select count(*) as n, count(distinct xh) as d, min(xh) as lo, max(xh) as hi from zvk_xxb"));
        // 50 rows with 50 distinct numbers running from 1 to 50: no duplicate and no gap.
        QCOMPARE(r.readInt("n"), 2 * kEach);
        QCOMPARE(r.readInt("d"), 2 * kEach);
        QCOMPARE(r.readInt("lo"), 1);
        QCOMPARE(r.readInt("hi"), 2 * kEach);
    }
};

QTEST_MAIN(NoticesTest)
#include "notices_test.moc"

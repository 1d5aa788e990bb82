// Score entry's plain rules: score texts, sort modes, rounds, the stopwatch
// and the score note. No database.
#include "exchange/XlsReader.h"
#include "scoring/EntryFilters.h"
#include "scoring/EntrySortOrder.h"
#include "scoring/RawScoreImport.h"
#include "scoring/ScoreNote.h"
#include "scoring/ScoreText.h"
#include "scoring/Stopwatch.h"
#include "scoring/TimingRounds.h"

#include <QtTest>
#include <limits>

using scoring::RoundPlan;

class ScoringLogicTest : public QObject {
    Q_OBJECT

private slots:
    // parseScore trims blanks and takes a sign, an exponent or a leading point. It rejects commas,
    // units, full-width digits, hexadecimal, inf, nan and inner blanks. 3.4e38 passes while 3.5e38
    // fails, so accepted values stay within the 4-byte float range, and 1e400 fails as well.
    void parsesTypedScores_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("isNumber");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "75.23" << true << "75.23";
        QTest::newRow("blanks around") << "  12.5 " << true << "12.5";
        QTest::newRow("integer") << "10" << true << "10";
        QTest::newRow("zero") << "0" << true << "0";
        // typedScoreText writes minus zero as "0", and 1e3 as "1000".
        QTest::newRow("minus zero") << "-0" << true << "0";
        QTest::newRow("negative") << "-3.5" << true << "-3.5";
        QTest::newRow("plus sign") << "+4" << true << "4";
        QTest::newRow("exponent") << "1e3" << true << "1000";
        QTest::newRow("leading point") << ".5" << true << "0.5";
        QTest::newRow("decimal comma") << "7,5" << false << "";
        QTest::newRow("unit after it") << "3分" << false << "";
        QTest::newRow("full-width digits") << "７５" << false << "";
        QTest::newRow("empty") << "" << false << "";
        QTest::newRow("blank") << "   " << false << "";
        QTest::newRow("two signs") << "+-1" << false << "";
        QTest::newRow("infinity") << "inf" << false << "";
        QTest::newRow("not a number") << "nan" << false << "";
        QTest::newRow("hexadecimal") << "0x10" << false << "";
        QTest::newRow("inner blank") << "1 2" << false << "";
        QTest::newRow("beyond a 4-byte real") << "3.5e38" << false << "";
        QTest::newRow("largest 4-byte real") << "3.4e38" << true << "3.4e+38";
        QTest::newRow("beyond a double") << "1e400" << false << "";
    }
    // The display text is compared only for input accepted as a number.
    void parsesTypedScores()
    {
        QFETCH(QString, typed);
        QFETCH(bool, isNumber);
        QFETCH(QString, shown);
        const std::optional<double> value = scoring::parseScore(typed);
        QCOMPARE(value.has_value(), isNumber);
        if (value)
            QCOMPARE(scoring::typedScoreText(*value), shown);
    }

    // A score stored with a float's full digits is shown rounded the way the server prints it:
    // 75.2300033569336 becomes 75.23 and 3723.449951171875 becomes 3723.45. The exponent form
    // 1e-05 is expanded to 0.00001.
    void showsStoredScoresAsTheServer_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("full float digits") << "75.2300033569336" << "75.23";
        QTest::newRow("already short") << "75.23" << "75.23";
        QTest::newRow("whole") << "12" << "12";
        QTest::newRow("zero") << "0" << "0";
        QTest::newRow("small") << "0.1" << "0.1";
        QTest::newRow("hundredths of a second") << "3723.449951171875" << "3723.45";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("exponent form") << "1e-05" << "0.00001";
    }
    void showsStoredScoresAsTheServer()
    {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        QCOMPARE(scoring::storedScoreText(stored), shown);
    }

    // There are six sort modes. Each clause starts with category and item before the fields its
    // caption names, and mode 6 sorts by zvk_xsbm.user4 alone.
    void sortModes()
    {
        const QStringList captions = scoring::entrySortCaptions();
        QCOMPARE(captions, (QStringList{"1、组别/单位/性别/参赛编号", "2、单位/性别/参赛编号", "3、性别/单位/参赛编号",
                                        "4、单位/参赛编号", "5、参赛编号", "6、自定义"}));
        QCOMPARE(scoring::entrySortOrderClause(1),
                 QStringLiteral("order by zvk_bmxxb.mxlb,zvk_xsbm.mxxm,zvk_xsbm.zb,zvk_bmxxb.xx,zvk_xsbm.xb,zvk_xsbm.sfzh"));
        QCOMPARE(scoring::entrySortOrderClause(4),
                 QStringLiteral("order by zvk_bmxxb.mxlb,zvk_xsbm.mxxm,zvk_bmxxb.xx,zvk_xsbm.sfzh"));
        QCOMPARE(scoring::entrySortOrderClause(6), QStringLiteral("order by zvk_xsbm.user4"));
        // A number outside the table never reaches the statement.
        QCOMPARE(scoring::entrySortOrderClause(7), scoring::entrySortOrderClause(1));
        QCOMPARE(scoring::entrySortOrderClause(-1), scoring::entrySortOrderClause(1));
    }

    void filterSlotsBindTheirValues()
    {
        scoring::EntryFilters f;
        // All five slots start unset, each as " 1=1 ", so the joined condition is always valid SQL
        // with nothing bound.
        QCOMPARE(f.condition().text, QStringLiteral(" 1=1  and  1=1  and  1=1  and  1=1  and  1=1 "));
        QVERIFY(f.condition().values.isEmpty());
        // The quoted text ends up only in the bound values, and the condition holds just ?
        // placeholders, in slot order school then sex.
        f.school = scoring::FilterSlot::equals(scoring::FilterColumn::FormSchool, QStringLiteral("a' or '1'='1"));
        f.sex = scoring::FilterSlot::equals(scoring::FilterColumn::EntrySex, QStringLiteral("男"));
        const scoring::SqlCondition c = f.condition();
        QVERIFY(c.text.contains(QStringLiteral("zvk_bmxxb.xx=?")));
        QVERIFY(c.text.contains(QStringLiteral("zvk_xsbm.xb=?")));
        QVERIFY(!c.text.contains(QStringLiteral("'1'")));
        QCOMPARE(c.values, (QVariantList{QStringLiteral("a' or '1'='1"), QStringLiteral("男")}));
        f.reset();
        QVERIFY(!f.school.isSet());
    }

    void currentRound_data()
    {
        // cjs is the item's score count and lc its round count, giving perRound = cjs / lc. The
        // round is open while its first score is empty, and firstScore is its 1-based index.
        // Worked example, ten in five: perRound 2, scores 1 to 4 are filled, so round 3 starts at
        // score 5.
        QTest::addColumn<int>("cjs");
        QTest::addColumn<int>("lc");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("round");
        QTest::addColumn<int>("perRound");
        QTest::addColumn<int>("firstScore");
        const int open = int(RoundPlan::Status::Open), done = int(RoundPlan::Status::Finished),
                  bad = int(RoundPlan::Status::BadRules);
        QTest::newRow("no record") << 4 << 2 << QStringList() << open << 1 << 2 << 1;
        QTest::newRow("round 1 stored") << 4 << 2 << QStringList{"12", "75.23"} << open << 2 << 2 << 3;
        // A filled first score marks the round as done even when its partner is empty, and a
        // stored "0" counts as filled.
        QTest::newRow("first score alone counts") << 4 << 2 << QStringList{"12", ""} << open << 2 << 2 << 3;
        QTest::newRow("stored 0 counts") << 4 << 2 << QStringList{"0", "0"} << open << 2 << 2 << 3;
        QTest::newRow("all rounds") << 4 << 2 << QStringList{"1", "2", "3", "4"} << done << 0 << 2 << 0;
        QTest::newRow("one score per round") << 3 << 3 << QStringList{"1", "", ""} << open << 2 << 1 << 2;
        QTest::newRow("ten in five") << 10 << 5 << QStringList{"1", "2", "3", "4", "", ""} << open << 3 << 2 << 5;
        QTest::newRow("single round done") << 1 << 1 << QStringList{"9"} << done << 0 << 1 << 0;
        // Zero rounds is treated as finished with perRound 0. Negative rounds, 3 not dividing by
        // 2, fewer scores than rounds, 11 scores and 0 scores all give BadRules.
        QTest::newRow("no rounds") << 2 << 0 << QStringList() << done << 0 << 0 << 0;
        QTest::newRow("rounds below 0") << 2 << -1 << QStringList() << bad << 0 << 0 << 0;
        QTest::newRow("not a multiple") << 3 << 2 << QStringList() << bad << 0 << 0 << 0;
        QTest::newRow("fewer scores than rounds") << 2 << 4 << QStringList() << bad << 0 << 0 << 0;
        QTest::newRow("eleven scores") << 11 << 1 << QStringList() << bad << 0 << 0 << 0;
        QTest::newRow("no scores") << 0 << 1 << QStringList() << bad << 0 << 0 << 0;
    }
    void currentRound()
    {
        QFETCH(int, cjs);
        QFETCH(int, lc);
        QFETCH(QStringList, stored);
        QFETCH(int, status);
        QFETCH(int, round);
        QFETCH(int, perRound);
        QFETCH(int, firstScore);
        // Stored scores are padded to ten, as a record always holds ten score fields. perRound is
        // not compared for BadRules.
        while (stored.size() < 10)
            stored << QString();
        const RoundPlan plan = scoring::currentRound(stored, cjs, lc);
        QCOMPARE(int(plan.status), status);
        QCOMPARE(plan.round, round);
        if (plan.status != RoundPlan::Status::BadRules)
            QCOMPARE(plan.perRound, perRound);
        QCOMPARE(plan.firstScore, firstScore);
        QCOMPARE(scoring::roundTitle(2), QStringLiteral("第2轮"));
    }

    void elapsedClock_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << "00:00:00";
        QTest::newRow("one second") << qint64(1) << "00:00:01";
        QTest::newRow("75 s") << qint64(75) << "00:01:15";
        QTest::newRow("1 h 2 min 3 s") << qint64(3723) << "01:02:03";
        // Hours do not wrap at 24 and grow past two digits when needed.
        QTest::newRow("25 h does not wrap") << qint64(25 * 3600) << "25:00:00";
        QTest::newRow("100 h") << qint64(100 * 3600) << "100:00:00";
    }
    void elapsedClock()
    {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(scoring::formatElapsedClock(seconds), text);
    }

    // Readings on an injected uptime counter, also across its 32-bit wrap.
    void stopwatchReadings_data()
    {
        QTest::addColumn<qint32>("startAt");
        QTest::addColumn<qint32>("elapsed");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("centi");
        QTest::addColumn<QString>("reading");
        // The start lies 20 ms below qint32's maximum, so 75230 ms of elapsed time carries the
        // counter across the wrap.
        const qint32 nearWrap = std::numeric_limits<qint32>::max() - 20;
        // Hundredths are cut, not rounded: 9 ms gives "00", 95 ms gives "09" and 999 ms gives
        // "99". The stop reading is seconds with two decimals, so 25 h reads 90000.00.
        QTest::newRow("9 ms") << 1000 << 9 << "00:00:00" << "00" << "0.00";
        QTest::newRow("95 ms") << 1000 << 95 << "00:00:00" << "09" << "0.09";
        QTest::newRow("999 ms") << 1000 << 999 << "00:00:00" << "99" << "0.99";
        QTest::newRow("1000 ms") << 1000 << 1000 << "00:00:01" << "00" << "1.00";
        QTest::newRow("75.23 s") << 1000 << 75230 << "00:01:15" << "23" << "75.23";
        QTest::newRow("3723.45 s") << 1000 << 3723450 << "01:02:03" << "45" << "3723.45";
        QTest::newRow("25 h") << 1000 << 25 * 3600 * 1000 << "25:00:00" << "00" << "90000.00";
        QTest::newRow("across the wrap") << nearWrap << 75230 << "00:01:15" << "23" << "75.23";
        QTest::newRow("negative start") << -5000 << 1000 << "00:00:01" << "00" << "1.00";
    }
    void stopwatchReadings()
    {
        QFETCH(qint32, startAt);
        QFETCH(qint32, elapsed);
        QFETCH(QString, clock);
        QFETCH(QString, centi);
        QFETCH(QString, reading);
        scoring::Stopwatch w;
        w.start(startAt);
        // The sum is done in unsigned arithmetic, so it wraps without signed overflow, the way the
        // real counter does.
        const qint32 now = static_cast<qint32>(static_cast<quint32>(startAt) + static_cast<quint32>(elapsed));
        w.tick(now);
        QCOMPARE(w.clockText(), clock);
        QCOMPARE(w.centiText(), centi);
        // stop returns the reading, then sets the elapsed time to 0 and leaves the watch stopped.
        QCOMPARE(w.stop(), reading);
        QCOMPARE(w.elapsedMs(), 0);
        QVERIFY(!w.isRunning());
    }

    void stopwatchStates()
    {
        scoring::Stopwatch w;
        // Stop before any start gives the idle reading; twice the same.
        QCOMPARE(w.stop(), QStringLiteral("0.00"));
        QCOMPARE(w.stop(), QStringLiteral("0.00"));
        w.start(100);
        w.tick(2100);
        // Start while running runs on from the elapsed time.
        w.start(5000);
        w.tick(5500);
        QCOMPARE(w.elapsedMs(), 2500);
        QCOMPARE(w.stop(), QStringLiteral("2.50"));
        QCOMPARE(w.stop(), QStringLiteral("2.50"));
        // A new start after a stop counts from zero.
        w.start(10000);
        w.tick(10300);
        QCOMPARE(w.clockText(), QStringLiteral("00:00:00"));
        QCOMPARE(w.centiText(), QStringLiteral("30"));
        // Clearing the display leaves a running clock running.
        w.clearDisplay();
        QCOMPARE(w.centiText(), QStringLiteral("00"));
        QVERIFY(w.isRunning());
        w.tick(11300);
        QCOMPARE(w.clockText(), QStringLiteral("00:00:01"));
        // Ticks after a stop change nothing.
        w.stop();
        // A stopped watch ignores ticks, so the display keeps the last reading.
        w.tick(99999);
        QCOMPARE(w.clockText(), QStringLiteral("00:00:01"));
    }

    void scoreNote()
    {
        scoring::ScoreNote note;
        note.categoryName = QStringLiteral("航空模型");
        note.itemCode = QStringLiteral("01");
        note.itemName = QStringLiteral("橡筋动力");
        note.entryNumber = QStringLiteral("A001");
        note.name = QStringLiteral("张三");
        note.sex = QStringLiteral("男");
        note.school = QStringLiteral("实验小学");
        note.roundText = QStringLiteral("第2轮");
        note.scores = {{QStringLiteral("成绩2"), QStringLiteral("12")}, {QStringLiteral("时间2"), QStringLiteral("75.23")}};
        note.printedAt = QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3));
        const QString text = scoring::composeScoreNote(note);
        QVERIFY(!text.endsWith(QStringLiteral("\r\n")));
        const QStringList lines = text.split(QStringLiteral("\r\n"));
        // Lines are joined by CRLF with none at the end. The rules are 29 '=' at the top, 55 '-'
        // under the round and 31 '=' at the bottom. The round is indented by 23 blanks, each score
        // is written as label, full-width colon, blank, value, and the print time has no zero
        // padding.
        QCOMPARE(lines, (QStringList{QString(29, '='), "航空模型", "项目：01.橡筋动力", "参赛编号：A001",
                                     "姓名:张三   性别:男", "单位：实验小学", QString(23, ' ') + "第2轮", QString(55, '-'),
                                     "成绩2： 12", "时间2： 75.23", "", "签名：", "", "打印时间：2026/3/5 9:7:3",
                                     QString(31, '=')}));
        QCOMPARE(text.count(QStringLiteral("\r\n")), lines.size() - 1);
        const QFont font = scoring::scoreNoteFont();
        // The note prints in bold 9-point Arial.
        QCOMPARE(font.family(), QStringLiteral("Arial"));
        QCOMPARE(font.pointSize(), 9);
        QVERIFY(font.bold());
    }

    void importedCells_data()
    {
        using Kind = exchange::CellValue::Kind;
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("number");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("shown");
        // An empty cell and a blank text both give an empty score and count as success. A number
        // is shown at float precision, so 75.2300033569336 becomes 75.23, while 1e-8 stays in
        // exponent form as "1e-08".
        QTest::newRow("empty cell") << int(Kind::Empty) << "" << 0.0 << true << "";
        QTest::newRow("a real 0") << int(Kind::Number) << "0" << 0.0 << true << "0";
        QTest::newRow("tiny number") << int(Kind::Number) << "" << 1e-8 << true << "1e-08";
        QTest::newRow("number") << int(Kind::Number) << "12.5" << 12.5 << true << "12.5";
        QTest::newRow("number beyond float precision") << int(Kind::Number) << "" << 75.2300033569336 << true << "75.23";
        QTest::newRow("numeric text") << int(Kind::Text) << "75.23" << 0.0 << true << "75.23";
        QTest::newRow("numeric text with blanks") << int(Kind::Text) << " 8 " << 0.0 << true << "8";
        QTest::newRow("blank text") << int(Kind::Text) << "  " << 0.0 << true << "";
        QTest::newRow("text") << int(Kind::Text) << "缺考" << 0.0 << false << "";
        QTest::newRow("decimal comma") << int(Kind::Text) << "7,5" << 0.0 << false << "";
        // A number beyond the float range fails like a non-numeric text, and so does a cell of the
        // Invalid kind.
        QTest::newRow("number too large") << int(Kind::Number) << "" << 1e39 << false << "";
        QTest::newRow("unreadable number") << int(Kind::Invalid) << "" << 0.0 << false << "";
    }
    void importedCells()
    {
        QFETCH(int, kind);
        QFETCH(QString, text);
        QFETCH(double, number);
        QFETCH(bool, ok);
        QFETCH(QString, shown);
        exchange::CellValue cell;
        cell.kind = static_cast<exchange::CellValue::Kind>(kind);
        cell.text = text;
        cell.number = number;
        // The sentinel is compared only on success, so what a failure leaves in out is not
        // checked.
        QString out = QStringLiteral("unchanged");
        QCOMPARE(scoring::importedScoreText(cell, &out), ok);
        if (ok)
            QCOMPARE(out, shown);
        // Row and score number appear in the message as given: row 5, 成绩2.
        QCOMPARE(scoring::importNotNumberText(5, 2), QStringLiteral("第5行成绩2不是数字！"));
    }
};

// No application window is needed; these rules are checked without a GUI event loop.
QTEST_GUILESS_MAIN(ScoringLogicTest)
#include "scoring_logic_test.moc"

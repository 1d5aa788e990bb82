// Boxes whose text is stored as a whole number: what they take from the
// keyboard, and how a save reads their text.
#include "support/Typing.h"
#include "ui/NumberBox.h"

#include <QLineEdit>
#include <QtTest>

namespace {
// Refused rows expect -1; every accepted value in these tables is zero or more and "-1" itself is
// refused, so the marker never matches a real result.
constexpr int kRefused = -1;
}

class NumberBoxTest : public QObject {
    Q_OBJECT
private slots:
    // Only plain ASCII digits are accepted, with blanks allowed only at the ends; separators,
    // signs, points and full-width digits refuse the whole text.
    void wholeNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");  // kRefused: no whole number
        QTest::newRow("digits") << "12" << 12;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("leading zeros") << "007" << 7;
        QTest::newRow("blanks around") << " 12 " << 12;
        QTest::newRow("group separator") << "1,000" << kRefused;
        QTest::newRow("decimal comma") << "1,5" << kRefused;
        QTest::newRow("decimal point") << "12.7" << kRefused;
        QTest::newRow("full-width digits") << "１２" << kRefused;
        QTest::newRow("letter after") << "12a" << kRefused;
        QTest::newRow("blank inside") << "1 2" << kRefused;
        QTest::newRow("sign") << "+12" << kRefused;
        QTest::newRow("negative") << "-1" << kRefused;
        QTest::newRow("empty") << "" << kRefused;
        QTest::newRow("blanks only") << "  " << kRefused;
        // 2147483647 is the largest int. One more, or a far longer digit string, is refused, so
        // the default upper limit sits at the int maximum.
        QTest::newRow("largest of the column") << "2147483647" << 2147483647;
        QTest::newRow("past the column") << "2147483648" << kRefused;
        QTest::newRow("far past the column") << "99999999999" << kRefused;
        // Twelve characters still give 12, so the limit is on the value and not on the number of
        // typed characters.
        QTest::newRow("many leading zeros") << "000000000012" << 12;
    }
    void wholeNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        // value_or turns an empty result into kRefused, so accepted and refused rows share one int
        // column.
        QCOMPARE(ui::wholeNumber(text).value_or(kRefused), number);
    }

    // The second argument lowers the upper limit: with 99999, "99999" passes and "100000" is
    // refused.
    void aBoxsOwnRangeHolds()
    {
        QCOMPARE(ui::wholeNumber(QStringLiteral("99999"), 99999).value_or(kRefused), 99999);
        QCOMPARE(ui::wholeNumber(QStringLiteral("100000"), 99999).value_or(kRefused), kRefused);
    }

    // wholeNumberCut drops the fraction after a single point instead of rounding: "12.7" gives 12
    // and ".5" gives 0. A lone point, a second point, an exponent or a sign still refuse the text.
    void wholeNumbersCut_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("number");  // kRefused: no number
        QTest::newRow("digits") << "30" << 30;
        QTest::newRow("fraction dropped") << "12.7" << 12;
        QTest::newRow("point at the end") << "5." << 5;
        QTest::newRow("fraction alone") << ".5" << 0;
        QTest::newRow("blanks around") << " 12 " << 12;
        QTest::newRow("point alone") << "." << kRefused;
        QTest::newRow("two points") << "1.2.3" << kRefused;
        QTest::newRow("group separator") << "1,000" << kRefused;
        QTest::newRow("decimal comma") << "1,5" << kRefused;
        QTest::newRow("full-width digits") << "１２" << kRefused;
        QTest::newRow("letter after") << "12a" << kRefused;
        QTest::newRow("exponent") << "1e3" << kRefused;
        QTest::newRow("negative") << "-3.7" << kRefused;
        QTest::newRow("no number") << "abc" << kRefused;
        QTest::newRow("empty") << "" << kRefused;
        // The part before the point is checked against the int range, so a dropped fraction does
        // not rescue "99999999999.5".
        QTest::newRow("past the column") << "99999999999.5" << kRefused;
    }
    void wholeNumbersCut()
    {
        QFETCH(QString, text);
        QFETCH(int, number);
        QCOMPARE(ui::wholeNumberCut(text).value_or(kRefused), number);
    }

    // What the keyboard leaves in a box: only what a save stores as shown.
    void typingKeepsDigitsOnly_data()
    {
        // With acceptDigits each unwanted character is dropped and the rest kept: "1,000" becomes
        // "1000", "12a" becomes "12", and a limit of 5 cuts "1234567" to "12345". With a fraction
        // the first point stays and later ones go, so "1.2.3" becomes "1.23".
        QTest::addColumn<bool>("withFraction");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("digits") << false << "12" << "12";
        QTest::newRow("group separator") << false << "1,000" << "1000";
        QTest::newRow("decimal comma") << false << "1,5" << "15";
        QTest::newRow("blanks") << false << " 12 " << "12";
        QTest::newRow("full-width digits") << false << "１２" << "";
        QTest::newRow("letter") << false << "12a" << "12";
        QTest::newRow("sign") << false << "-3" << "3";
        QTest::newRow("past the box") << false << "1234567" << "12345";
        QTest::newRow("decimal point, digits only") << false << "12.7" << "127";
        QTest::newRow("decimal point") << true << "12.7" << "12.7";
        QTest::newRow("second point") << true << "1.2.3" << "1.23";
        QTest::newRow("comma beside a point") << true << "1,000" << "1000";
        QTest::newRow("full-width beside a point") << true << "１２" << "";
    }
    void typingKeepsDigitsOnly()
    {
        QFETCH(bool, withFraction);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QLineEdit box;
        // acceptDigitsWithFraction gets a limit of 12 and acceptDigits 5. The "past the box" row
        // depends on the 5.
        if (withFraction)
            ui::acceptDigitsWithFraction(&box, 12);
        else
            ui::acceptDigits(&box, 5);
        testui::typeText(&box, typed);
        QCOMPARE(box.text(), shown);
    }

    // Pasted text that is no number is not taken at all.
    void pastingTakesNumbersOnly()
    {
        QLineEdit box;
        ui::acceptDigits(&box, 5);
        // Inserted text is judged as a whole. "1,000" is not taken at all, although typing it
        // would leave "1000", while "1000" goes in unchanged.
        box.insert(QStringLiteral("1,000"));
        QCOMPARE(box.text(), QString());
        box.insert(QStringLiteral("1000"));
        QCOMPARE(box.text(), QStringLiteral("1000"));
    }

    void refusalNamesTheBox()
    {
        // The box's name is placed before a fixed sentence, so the same message serves every
        // number box.
        QCOMPARE(ui::notWholeNumberMessage(QStringLiteral("预计参赛人数")), QStringLiteral("预计参赛人数须填写整数！"));
    }
};

QTEST_MAIN(NumberBoxTest)
#include "number_box_test.moc"

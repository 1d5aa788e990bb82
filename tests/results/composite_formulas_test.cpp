// The statement built from a formula's parse against the formula text run as
// it stands, both on the real server over the same scratch records: what
// the parse accepts stores what the text stores, and what the server
// refuses the parse refuses too.
#include "results/CompositeScores.h"
#include "support/FormulaCases.h"
#include "support/TestDatabase.h"

#include <QtTest>

// Each data row from formulacases::addFormulaCases runs one formula twice over identical scratch
// rows, once as its raw text and once as compositeAssignments builds it, and the stored composites
// must match.
class CompositeFormulasTest : public QObject {
    Q_OBJECT
    db::ConnectionPtr root_;

    // Raw scores with a missing value, zeros, negatives and fractions.
    void resetScratch()
    {
        // Deleting first makes every run start from the same six rows; cj11..cj16 are not
        // inserted, so they take their DEFAULT of -99.
        QVERIFY(root_->exec(QStringLiteral("DELETE FROM formula_scratch")).ok);
        QVERIFY(root_->exec(QStringLiteral("INSERT INTO formula_scratch (id, cj1, cj2, cj3, cj4, cj10) VALUES "
                                           "(1, 3, 2, NULL, 0, 1.5), (2, -1, 0, 5, 2.25, NULL), (3, 0, 0, 0, 0, 0), "
                                           "(4, NULL, NULL, NULL, NULL, NULL), (5, 12.5, 7, 3, -4, 100), "
                                           "(6, 0.1, 0.25, -2.5, 9, -7)"))
                    .ok);
    }

    // Every record's composite columns, as the server reads them back.
    QStringList composites()
    {
        QStringList out;
        // IFNULL turns NULL into the text NULL because CONCAT_WS skips NULL arguments, which would
        // shift the remaining values.
        db::ResultSet r = root_->query(QStringLiteral(
            "SELECT CONCAT_WS(' ', id, IFNULL(cj11,'NULL'), IFNULL(cj12,'NULL'), IFNULL(cj13,'NULL'), "
            "IFNULL(cj14,'NULL'), IFNULL(cj15,'NULL'), IFNULL(cj16,'NULL')) AS v FROM formula_scratch ORDER BY id"));
        for (r.seekRow(0); !r.atEnd(); r.nextRow())
            out << r.readText(QStringLiteral("v"));
        return out;
    }

    // "cj11=e1,cj12=e2": the expressions as they stand between the bars.
    static QString textAssignments(const QString& formula)
    {
        // "cj1+cj3|cj2*2" becomes "cj11=cj1+cj3,cj12=cj2*2"; an empty piece gives "cj11=", which
        // the server refuses.
        const QStringList expressions = formula.split(QLatin1Char('|'));
        QStringList assignments;
        for (int i = 0; i < expressions.size(); ++i)
            assignments << QStringLiteral("cj%1=").arg(11 + i) + expressions.at(i);
        return assignments.join(QLatin1Char(','));
    }

private slots:
    void initTestCase()
    {
        const app::ClientConfiguration config = testdb::freshDatabase();
        root_ = testdb::rootConnection(config.databaseName);
        // Ten raw and six composite columns; the -99 default lets a written 0 or NULL stand apart
        // from an untouched value.
        QVERIFY(root_->exec(QStringLiteral("CREATE TABLE formula_scratch (id INT PRIMARY KEY, "
                                           "cj1 FLOAT NULL, cj2 FLOAT NULL, cj3 FLOAT NULL, cj4 FLOAT NULL, "
                                           "cj5 FLOAT NULL, cj6 FLOAT NULL, cj7 FLOAT NULL, cj8 FLOAT NULL, "
                                           "cj9 FLOAT NULL, cj10 FLOAT NULL, cj11 FLOAT NULL DEFAULT -99, "
                                           "cj12 FLOAT NULL DEFAULT -99, cj13 FLOAT NULL DEFAULT -99, "
                                           "cj14 FLOAT NULL DEFAULT -99, cj15 FLOAT NULL DEFAULT -99, "
                                           "cj16 FLOAT NULL DEFAULT -99) "
                                           "ENGINE=InnoDB"))
                    .ok);
    }

    void builtAgainstText_data() { formulacases::addFormulaCases(); }
    void builtAgainstText()
    {
        QFETCH(QString, formula);
        QFETCH(int, server);
        // Rows marked NotRun are refused by the parse itself, so there is no text result to
        // compare them with.
        if (server == formulacases::NotRun)
            QSKIP("refused by the parse; the text is not run");
        QString error;
        // On refusal built is empty and error carries the reason, which the Refuses branch and the
        // QVERIFY2 message both use.
        const QString built = results::compositeAssignments(formula, &error);
        const QString update = QStringLiteral("UPDATE formula_scratch SET %1");

        resetScratch();
        const QStringList before = composites();
        // The text runs first, on freshly reset rows, and its result becomes the reference.
        const db::SqlStatus byText = root_->exec(update.arg(textAssignments(formula)));
        const QStringList fromText = composites();
        // Both must refuse, and the failed text statement must leave the -99 defaults exactly as
        // read before it.
        if (server == formulacases::Refuses) {
            QVERIFY(built.isEmpty());
            QVERIFY(!error.isEmpty());
            QVERIFY2(!byText.ok, qPrintable(formula));
            QCOMPARE(fromText, before);
            return;
        }
        QVERIFY2(byText.ok, qPrintable(byText.error.message));
        QVERIFY2(!built.isEmpty(), qPrintable(error));
        // Reset again so the built statement starts from the same rows as the text did, not from
        // the text's results.
        resetScratch();
        const db::SqlStatus byTree = root_->exec(update.arg(built));
        QVERIFY2(byTree.ok, qPrintable(byTree.error.message + QStringLiteral(" in ") + built));
        QCOMPARE(composites(), fromText);
        // Without this, a formula that wrote nothing would pass, since both runs would leave the
        // -99 defaults equal.
        QVERIFY(fromText != before);
    }
};

QTEST_GUILESS_MAIN(CompositeFormulasTest)
#include "composite_formulas_test.moc"

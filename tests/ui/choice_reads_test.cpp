// Lists whose chosen row reads the database (ui::connectReads): the memory
// of the chosen row must leave a list alone once the list is being
// destroyed, although its model still resets then.
#include "ui/ChoiceReads.h"
#include "ui/ReportList.h"

#include <QItemSelectionModel>
#include <QListWidget>
#include <QtTest>

namespace {

db::Connection* noConnection() { return nullptr; }

// A list that gives up its selection model as its destruction begins: from
// then on whoever asks the list for its selection finds none.
template <class List>
class ClosingList : public List {
public:
    ~ClosingList() override { delete this->selectionModel(); }
};

class ClosingListWidget : public ClosingList<QListWidget> {
public:
    ClosingListWidget()
    {
        addItems({QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")});
        setCurrentRow(1);
    }
};

class ClosingReportList : public ClosingList<ui::ReportList> {
public:
    ClosingReportList()
    {
        setColumns({{QStringLiteral("名称"), 80}});
        for (const QString& name : {QStringLiteral("甲"), QStringLiteral("乙"), QStringLiteral("丙")})
            addRow({name});
        selectRow(1);
    }
};

}  // namespace

class ChoiceReadsTest : public QObject {
    Q_OBJECT
private slots:
    void closingListIsLeftAlone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("list box") << "QListWidget";
        QTest::newRow("report list") << "ReportList";
    }
    // The list's model resets as the list's children go, after the list
    // itself has begun to go.
    void closingListIsLeftAlone()
    {
        QFETCH(QString, kind);
        QObject receiver;
        int handled = 0;
        auto handler = [&handled](int) { ++handled; };
        QWidget* list = nullptr;
        if (kind == QLatin1String("QListWidget")) {
            auto* box = new ClosingListWidget;
            ui::connectReads(box, &receiver, handler, &noConnection);
            list = box;
        } else {
            auto* report = new ClosingReportList;
            ui::connectReads(report, &receiver, handler, &noConnection);
            list = report;
        }
        QPointer<QAbstractItemModel> model = static_cast<QAbstractItemView*>(list)->model();
        bool reset = false;
        connect(model.data(), &QAbstractItemModel::modelReset, &receiver, [&reset] { reset = true; });
        delete list;
        QVERIFY(model.isNull());
        QVERIFY(reset);
        QCOMPARE(handled, 0);
    }
};

QTEST_MAIN(ChoiceReadsTest)
#include "choice_reads_test.moc"

// printTable: the print preview it shows, the failure it reports, and the
// capture through which tests take what a page prints.
#include "app/AppSetup.h"
#include "support/PdfText.h"
#include "support/PrintSamples.h"
#include "ui/Dialogs.h"
#include "ui/PrintCapture.h"
#include "ui/PrintTable.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace ui;
using namespace testprint;

class PrintPreviewTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir dir_;
    QString path(const QString& name) const { return dir_.filePath(name); }

private slots:
    void initTestCase()
    {
        app::setUpApplication(*qobject_cast<QApplication*>(QCoreApplication::instance()));
        QVERIFY(dir_.isValid());
    }

    void captureKeepsWhatWasPrinted()
    {
        PrintCapture capture;
        capture.setPdfFolder(dir_.path());
        PrintDataSource s = sampleForm();
        printTable(s, nullptr, QStringLiteral("报名表"));
        // The capture holds the table as it was printed, not as it is now.
        clearPrintData(s, 0, 0);
        QCOMPARE(capture.printed().size(), 1);
        QCOMPARE(capture.printed().first().cellText(5, 3), QStringLiteral("张三"));
        QCOMPARE(capture.documentNames(), QStringList{QStringLiteral("报名表")});
        QCOMPARE(capture.pdfFiles().size(), 1);
        QCOMPARE(capture.failedPdfCount(), 0);
        QCOMPARE(testpdf::foldedLines(capture.pdfFiles().first()), goldenLines(QStringLiteral("entry_form.txt")));
    }

    void previewShowsThePagesAndReturns()
    {
        ui::DialogScript script;
        const PrintDataSource s = numberedRows(6, 80, 3);
        int previewPages = -1;
        QString title;
        // Closes the preview once it is up, after reading how many pages it shows.
        std::function<void()> closePreview = [&]() {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(10, closePreview);
                return;
            }
            if (auto* widget = dialog->findChild<QPrintPreviewWidget*>())
                previewPages = widget->pageCount();
            title = dialog->windowTitle();
            dialog->reject();
        };
        QTimer::singleShot(0, closePreview);
        printTable(s, nullptr, QStringLiteral("检录单"));
        QCOMPARE(previewPages, 2);
        QVERIFY(title.contains(QStringLiteral("检录单")));
        QVERIFY(script.messages().isEmpty());
    }

    void failedPrintIsReported()
    {
        // The user prints from the preview on a printer that cannot be painted
        // on: the preview closes and the user is told.
        ui::DialogScript script;
        QPrinter broken(QPrinter::HighResolution);
        broken.setOutputFormat(QPrinter::PdfFormat);
        broken.setOutputFileName(path(QStringLiteral("no/such/folder/y.pdf")));
        std::function<void()> printOnBrokenPrinter = [&]() {
            auto* dialog = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget());
            if (!dialog) {
                QTimer::singleShot(10, printOnBrokenPrinter);
                return;
            }
            emit dialog->paintRequested(&broken);
            dialog->accept();
        };
        QTimer::singleShot(0, printOnBrokenPrinter);
        printTable(sampleForm(), nullptr);
        QCOMPARE(script.messages(), QStringList{QStringLiteral("打印失败！请检查打印机是否可用。")});
    }
};

QTEST_MAIN(PrintPreviewTest)
#include "printpreview_test.moc"

/*
 * Shows one notice read-only in a dialog, laid out for the reader's fixed 72-cell width, with the
 * text box fitted to the window when it is built and again on each resize.
 */
#include "admin/NoticeReaderWindow.h"

#include "admin/NoticeTextBox.h"

#include <QPlainTextEdit>

namespace admin {

NoticeReaderWindow::NoticeReaderWindow(const notices::NoticeText& notice, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NoticeReaderWindow"));
    resize(813, 450);
    setWindowTitle(notice.title);
    textBox_ = notices::makeNoticeTextBox(this, QStringLiteral("编辑框1"), true);
    textBox_->setGeometry(3, 3, width() - 15, height() - 30);
    notices::showNoticeText(textBox_, notices::layOutForReader(notice));
}

QString NoticeReaderWindow::shownText() const { return textBox_->toPlainText(); }

void NoticeReaderWindow::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The same margins as in the constructor, so the box follows the window.
    textBox_->setGeometry(3, 3, width() - 15, height() - 30);
}

}  // namespace admin
